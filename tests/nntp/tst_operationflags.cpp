// A sequence awaits a news request without holding its thread: it goes on from the
// event loop once the request has ended, never inside the call that ended it.

#include "common/Task.h"
#include "nntp/OperationFlags.h"

#include <QTest>

// Sets its flag when the frame that holds it is destroyed.
struct FrameGuard {
    bool& gone;
    ~FrameGuard() { gone = true; }
};

Task<int> answer(OperationFlags& flags, int value) {
    if (!flags.begin(OperationKind::Post))
        co_return 0; // cancelled: the request never started
    co_await flags.settled();
    co_return flags.state() == OperationState::Done ? value : -1;
}

Task<> sequence(OperationFlags& flags, QList<int>& seen, bool& gone) {
    FrameGuard guard{gone};
    seen << co_await answer(flags, 1);
    seen << co_await answer(flags, 2);
}

Task<> connectToNothing(OperationFlags& flags, bool& resumed) {
    if (!flags.begin(OperationKind::Connect))
        co_return;
    flags.setState(OperationState::Failed); // nothing to connect to
    co_await flags.settled();
    resumed = true;
}

class TestOperationFlags : public QObject {
    Q_OBJECT
private slots:
    void goesOnFromTheLoopOnly() {
        OperationFlags flags;
        QList<int> seen;
        bool gone = false;
        Task<> task = sequence(flags, seen, gone);
        task.start();
        QVERIFY(seen.isEmpty()); // waiting for the first answer

        flags.setState(OperationState::Done);
        QVERIFY(seen.isEmpty()); // not resumed inside setState
        QTRY_COMPARE(seen, QList<int>{1});
        QCOMPARE(flags.state(), OperationState::Pending); // the second request

        // Two ends of one request (a "Stop", then the client's answer): the sequence
        // goes on once.
        flags.setState(OperationState::Failed);
        flags.setState(OperationState::Done);
        QTRY_VERIFY(task.done());
        QCOMPARE(seen, (QList<int>{1, 2}));
        QVERIFY(gone);
    }

    // "Stop" ends a request for good: the client's answer that comes before the
    // sequence goes on changes nothing, and the next request is the client's again.
    void aStopOutlastsTheClientsAnswer() {
        OperationFlags flags;
        QList<int> seen;
        bool gone = false;
        Task<> task = sequence(flags, seen, gone);
        task.start();

        flags.stop(OperationState::Failed);
        flags.setState(OperationState::Done);
        QTRY_COMPARE(seen, QList<int>{-1});
        QCOMPARE(flags.state(), OperationState::Pending); // the second request

        flags.setState(OperationState::Done);
        QTRY_VERIFY(task.done());
        QCOMPARE(seen, (QList<int>{-1, 2}));
    }

    void anEndedRequestDoesNotWait() {
        OperationFlags flags;
        bool resumed = false;
        Task<> task = connectToNothing(flags, resumed);
        task.start();
        QVERIFY(resumed);
        QVERIFY(task.done());
    }

    // The cancel ends the waiting request as failed and the sequence goes on inside
    // the call, up to its end: every later request fails at its start, and nothing
    // the client still answers changes that.
    void aCancelEndsEveryRequestAtOnce() {
        OperationFlags flags;
        QList<int> seen;
        bool gone = false;
        Task<> task = sequence(flags, seen, gone);
        task.start();
        flags.cancel();
        QVERIFY(task.done());
        QCOMPARE(seen, (QList<int>{-1, 0}));
        QVERIFY(flags.isCancelled());
        flags.setState(OperationState::Done); // the client's late answer
        QCOMPARE(flags.state(), OperationState::Failed);
        QVERIFY(!flags.begin(OperationKind::Post));
        QCOMPARE(flags.state(), OperationState::Failed);
    }

    // A request that ended before the cancel keeps its end: an article the server took
    // stays taken. Its sequence, due to go on from the event loop, goes on in the call.
    void aCancelKeepsAnEndedRequest() {
        OperationFlags flags;
        QList<int> seen;
        bool gone = false;
        Task<> task = sequence(flags, seen, gone);
        task.start();
        flags.setState(OperationState::Done);
        flags.cancel();
        QVERIFY(task.done());
        QCOMPARE(seen, (QList<int>{1, 0}));
        QCoreApplication::sendPostedEvents(); // the queued resumption finds nothing to do
        QCOMPARE(seen, (QList<int>{1, 0}));
    }

    void destroyingAWaitingSequenceEndsIt() {
        OperationFlags flags;
        QList<int> seen;
        bool gone = false;
        {
            Task<> task = sequence(flags, seen, gone);
            task.start();
        }
        QVERIFY(gone);
        flags.setState(OperationState::Done); // nothing left to resume
        QCoreApplication::sendPostedEvents();
        QVERIFY(seen.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOperationFlags)
#include "tst_operationflags.moc"
