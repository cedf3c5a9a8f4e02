// The wait of a news request turns an event loop only on the run's own thread.

#include "posting/OperationFlags.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

class TestOperationFlags : public QObject {
    Q_OBJECT
private slots:
    void theWindowThreadNeverWaits() {
        OperationFlags flags;
        flags.begin(OperationKind::Connect);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window's thread"));
        flags.waitWhilePending(); // would never return if it turned the loop here
        QCOMPARE(flags.state(), OperationState::Failed);
        QVERIFY(!flags.LastReplyText.isEmpty());
    }

    void aRunThreadWaitsForTheAnswer() {
        OperationState seen = OperationState::Pending;
        QThread* run = QThread::create([&] {
            OperationFlags local;
            local.begin(OperationKind::Post);
            // The answer arrives through this thread's own loop, as the client's does.
            QMetaObject::invokeMethod(
                &local, [&local] { local.setState(OperationState::Done); }, Qt::QueuedConnection);
            local.waitWhilePending();
            seen = local.state();
        });
        run->start();
        QVERIFY(run->wait(30000));
        delete run;
        QCOMPARE(seen, OperationState::Done);
    }
};

QTEST_GUILESS_MAIN(TestOperationFlags)
#include "tst_operationflags.moc"
