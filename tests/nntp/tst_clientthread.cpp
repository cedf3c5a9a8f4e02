// The client's thread runs its own event loop, which does not wake itself for what is
// posted from that thread: every posted call must still arrive, wherever it was posted
// from, with nothing else (no socket, no timer) left to wake the thread.

#include "nntp/ClientThread.h"
#include "nntp/NewsClient.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QTimer>

#include <atomic>

class TestClientThread : public QObject {
    Q_OBJECT
private slots:
    void postedCallsArrive_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("another thread") << "another thread";
        QTest::newRow("a posted call") << "a posted call";
        QTest::newRow("a timer") << "a timer";
        // The loop has decided to wait when it announces it.
        QTest::newRow("aboutToBlock") << "aboutToBlock";
    }

    void postedCallsArrive() {
        QFETCH(QString, from);
        ClientThread thread;
        std::atomic<bool> idle{false};
        std::atomic<bool> arrived{false};
        thread.post([&](NewsClient& client) {
            const auto postTheCall = [&] {
                QMetaObject::invokeMethod(
                    &client, [&] { arrived = true; }, Qt::QueuedConnection);
            };
            if (from == QLatin1String("a posted call")) {
                QMetaObject::invokeMethod(&client, postTheCall, Qt::QueuedConnection);
            } else if (from == QLatin1String("a timer")) {
                QTimer::singleShot(1, &client, postTheCall);
            } else if (from == QLatin1String("aboutToBlock")) {
                // Armed from a timer, once the wake-up that brought this job is spent.
                QTimer::singleShot(1, &client, [&client, postTheCall] {
                    auto* once = new QObject(&client);
                    connect(QAbstractEventDispatcher::instance(),
                            &QAbstractEventDispatcher::aboutToBlock, once, [once, postTheCall] {
                                disconnect(QAbstractEventDispatcher::instance(), nullptr, once,
                                           nullptr);
                                once->deleteLater();
                                postTheCall();
                            });
                });
            }
            idle = true;
        });
        QTRY_VERIFY(idle.load());
        if (from == QLatin1String("another thread")) {
            thread.post([&](NewsClient&) { arrived = true; });
        }
        QTRY_VERIFY(arrived.load());
    }
};

QTEST_GUILESS_MAIN(TestClientThread)
#include "tst_clientthread.moc"
