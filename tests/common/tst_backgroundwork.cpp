// Background work belongs to the object that waits for it: its result comes to that
// object's thread, never after the object is gone, and the object's end stops and
// joins it.

#include "common/BackgroundWork.h"

#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

struct Owner : QObject {
    explicit Owner(QThreadPool* pool = QThreadPool::globalInstance())
        : work(this, pool) {}
    BackgroundWork work;
};

// Holds the work up until it is cancelled.
int untilCancelled(const std::atomic<bool>& cancelled, std::atomic<bool>& started) {
    started = true;
    while (!cancelled)
        QThread::yieldCurrentThread();
    return 1;
}

// Says on which thread it was let go.
struct Freed {
    std::atomic<QThread*>* on = nullptr;
    Freed() = default;
    explicit Freed(std::atomic<QThread*>* where)
        : on(where) {}
    Freed(Freed&& other) noexcept
        : on(std::exchange(other.on, nullptr)) {}
    Freed& operator=(Freed&& other) noexcept {
        std::swap(on, other.on);
        return *this;
    }
    ~Freed() {
        if (on)
            *on = QThread::currentThread();
    }
};

} // namespace

class TestBackgroundWork : public QObject {
    Q_OBJECT
private slots:
    // A result that only moves, as a document does, handed over in one step from
    // the event loop of the owner's thread.
    void handsTheResultToTheOwnersThread() {
        Owner owner;
        std::atomic<QThread*> workedOn = nullptr;
        QThread* doneOn = nullptr;
        std::unique_ptr<QString> result;
        owner.work.run(
            [&workedOn] {
                workedOn = QThread::currentThread();
                return std::make_unique<QString>(QStringLiteral("made"));
            },
            [&](std::unique_ptr<QString> made) {
                doneOn = QThread::currentThread();
                result = std::move(made);
            });
        QVERIFY(owner.work.isBusy());
        QTRY_VERIFY(result);
        QCOMPARE(*result, QStringLiteral("made"));
        QCOMPARE(doneOn, owner.thread());
        QVERIFY(workedOn.load() != owner.thread());
        QVERIFY(!owner.work.isBusy());
    }

    // The owner's end stops the work through its flag and joins it, whether it runs
    // or still waits for a thread; nothing is handed over.
    void endingTheOwnerCancelsAndJoins_data() {
        QTest::addColumn<bool>("queued");
        QTest::newRow("running") << false;
        QTest::newRow("waiting for a thread") << true;
    }
    void endingTheOwnerCancelsAndJoins() {
        QFETCH(bool, queued);
        QThreadPool pool;
        pool.setMaxThreadCount(1);
        std::atomic<bool> firstStarted = false;
        std::atomic<bool> secondStarted = false;
        std::atomic<int> ended = 0;
        int delivered = 0;
        {
            Owner owner(&pool);
            const auto work = [&ended](std::atomic<bool>& started) {
                return [&ended, &started](const std::atomic<bool>& cancelled) {
                    const int value = untilCancelled(cancelled, started);
                    ++ended;
                    return value;
                };
            };
            owner.work.run(work(firstStarted), [&delivered](int) { ++delivered; });
            if (queued)
                owner.work.run(work(secondStarted), [&delivered](int) { ++delivered; });
            QTRY_VERIFY(firstStarted.load());
        }
        QCOMPARE(ended.load(), 1); // joined; the queued one never ran
        QVERIFY(!secondStarted.load());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, 0);
    }

    // The work has ended and its result waits in the owner's event queue when the
    // owner goes: it is dropped with the owner.
    void nothingArrivesAfterTheOwnerIsGone() {
        QThreadPool pool;
        bool delivered = false;
        auto owner = std::make_unique<Owner>(&pool);
        owner->work.run([] { return 7; }, [&delivered](int) { delivered = true; });
        pool.waitForDone(); // ended, without a turn of the event loop
        owner.reset();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    // A cancel drops even a result already made and on its way, and holds: nothing
    // starts after it, as nothing may once the program is ending.
    void aCancelDropsMadeResultsAndHolds() {
        QThreadPool pool;
        Owner owner(&pool);
        QList<int> delivered;
        QVERIFY(owner.work.run([] { return 1; }, [&delivered](int value) { delivered << value; }));
        pool.waitForDone(); // made, and on its way
        owner.work.cancel();
        std::atomic<bool> ran = false;
        QVERIFY(!owner.work.run(
            [&ran] {
                ran = true;
                return 2;
            },
            [&delivered](int value) { delivered << value; }));
        QTRY_VERIFY(!owner.work.isBusy());
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        QVERIFY(delivered.isEmpty());
        QVERIFY(!ran.load());
    }

    // Work with nothing to hand back: freeing a large value away from the owner's
    // thread, as a window does with a list it replaces.
    void letsGoOfAValueOffTheOwnersThread() {
        Owner owner;
        std::atomic<QThread*> freedOn = nullptr;
        owner.work.run([value = Freed(&freedOn)]() mutable { value = Freed(); });
        QTRY_VERIFY(!owner.work.isBusy());
        QVERIFY(freedOn.load() != nullptr);
        QVERIFY(freedOn.load() != owner.thread());
    }
};

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
