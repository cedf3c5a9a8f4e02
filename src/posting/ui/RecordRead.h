#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent>

#include <functional>

// A read of the post record off the window's thread: a record of a million rows, or
// one that the first open brings up to date, must not freeze the window. The work
// opens a PostRecord of its own (a connection belongs to the thread that opened it)
// over copies of what it needs; its result reaches done on the window's thread. A
// read started again replaces the one before, whose result is dropped; the reads
// that have not begun are cancelled, and those under way waited for, when this goes.
template <typename T> class RecordRead {
public:
    // The reads run on pool: one of the window's own, with one thread, keeps its
    // reads in order and away from each other.
    explicit RecordRead(QThreadPool* pool = QThreadPool::globalInstance())
        : m_pool(pool) {
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, &m_watcher, [this] {
            // A copy: done may start the next read, which replaces m_done.
            if (const auto done = m_done; done && !m_watcher.isCanceled())
                done(m_watcher.result());
        });
    }
    ~RecordRead() {
        for (QFuture<T>& future : m_futures)
            future.cancel();
        for (QFuture<T>& future : m_futures)
            future.waitForFinished();
    }
    RecordRead(const RecordRead&) = delete;
    RecordRead& operator=(const RecordRead&) = delete;

    template <typename Work> void start(Work work, std::function<void(const T&)> done) {
        m_futures.removeIf([](const QFuture<T>& future) { return future.isFinished(); });
        m_watcher.future().cancel(); // not begun: it never will
        m_done = std::move(done);
        const QFuture<T> future = QtConcurrent::run(m_pool, std::move(work));
        m_futures.append(future);
        m_watcher.setFuture(future);
    }
    // Drops the result of the read under way.
    void drop() {
        m_watcher.future().cancel();
        m_done = nullptr;
    }
    bool isRunning() const { return m_watcher.isRunning(); }

private:
    QThreadPool* m_pool;
    QFutureWatcher<T> m_watcher;
    std::function<void(const T&)> m_done;
    QList<QFuture<T>> m_futures; // every read not known to have ended
};
