#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

// The one way to run long CPU or file work (a load, a save, a file read, freeing a
// large value) off the thread of the object that waits for it, the owner:
//
//     class Window : public QWidget {
//         BackgroundWork m_work{this};   // a member of the owner
//         ...
//         m_work.run([path] { return readList(path); },       // on a worker thread
//                    [this](List list) { show(std::move(list)); });  // on the owner's thread
//     };
//
// - The work runs on Qt's thread pool (or the pool given) over what it captured: give
//   it its own copy of the input (Qt's containers share theirs cheaply), never a
//   reference to something the owner may change meanwhile. It may take a
//   `const std::atomic<bool>&` and return early once that is true.
// - done gets the work's result on the owner's thread, from its event loop, in one
//   step; never after the owner is gone, and never for work that was cancelled.
//   done must not destroy the owner itself (deleteLater() it instead).
// - cancel() and the destructor set every running job's flag and drop its result;
//   the destructor then waits for the jobs, so nothing outlives the owner. Work that
//   takes long must therefore watch its flag. The cancel is for good, like a posting
//   run's: nothing clears it, and run() starts nothing after it. Work that one user
//   action may stop and another start afresh (a paste) keeps a flag of its own.
// - run() without done: work whose result nobody needs, such as freeing a large
//   value: capture it by move and let it go in the work.
// - Work that waits for other work (a pipeline) needs a pool of its own with a
//   thread for each (see the constructor): the shared pool may have one thread only.
//
// Call everything on the owner's thread. The news client's thread (ClientThread) is
// not work of this kind: see its header.
class BackgroundWork {
public:
    explicit BackgroundWork(QObject* owner, QThreadPool* pool = QThreadPool::globalInstance())
        : m_owner(owner)
        , m_pool(pool) {}
    ~BackgroundWork() {
        cancel();
        wait();
        // Results already on their way are dropped with their watchers.
        for (const Job& job : std::as_const(m_jobs))
            delete job.watcher;
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // False, and nothing runs, once cancelled.
    template <typename Work, typename Done> bool run(Work work, Done done) {
        if (m_cancelled)
            return false;
        using Result = decltype(invoke(work, std::declval<const std::atomic<bool>&>()));
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto* watcher = new QFutureWatcher<Result>(m_owner);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [this, watcher, cancelled, done = std::move(done)]() mutable {
                             forget(watcher);
                             watcher->deleteLater();
                             if (*cancelled || watcher->isCanceled())
                                 return;
                             if constexpr (std::is_void_v<Result>)
                                 done();
                             else
                                 done(watcher->future().takeResult());
                         });
        m_jobs.append({watcher, cancelled});
        watcher->setFuture(
            QtConcurrent::run(m_pool, [work = std::move(work), cancelled]() mutable -> Result {
                return invoke(work, *cancelled);
            }));
        return true;
    }

    template <typename Work> bool run(Work work) {
        return run(std::move(work), [](auto&&...) {});
    }

    // Work started and not yet handed over (or dropped).
    bool isBusy() const { return !m_jobs.isEmpty(); }
    bool isCancelled() const { return m_cancelled; }

    // Every job stops as soon as it looks at its flag, and hands nothing over; no
    // job starts from now on.
    void cancel() {
        m_cancelled = true;
        // Jobs still waiting for a thread are cancelled first, so that none starts
        // in the gap left when the flag of the job ahead of it lets that one end.
        for (const Job& job : std::as_const(m_jobs))
            if (job.watcher)
                job.watcher->cancel();
        for (const Job& job : std::as_const(m_jobs))
            *job.cancelled = true;
    }

    // Joins every job started so far, on this thread: for destructors, and for tests.
    void wait() {
        for (const Job& job : std::as_const(m_jobs))
            if (job.watcher)
                job.watcher->waitForFinished();
    }

private:
    struct Job {
        QPointer<QFutureWatcherBase> watcher; // a child of the owner, on its thread
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    template <typename Work> static auto invoke(Work& work, const std::atomic<bool>& cancelled) {
        if constexpr (std::is_invocable_v<Work&, const std::atomic<bool>&>)
            return work(cancelled);
        else
            return work();
    }

    void forget(QFutureWatcherBase* watcher) {
        m_jobs.removeIf([watcher](const Job& job) { return job.watcher == watcher; });
    }

    QObject* m_owner;
    QThreadPool* m_pool;
    QList<Job> m_jobs;
    bool m_cancelled = false;
};
