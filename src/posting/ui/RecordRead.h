#pragma once

#include "common/BackgroundWork.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// A read of the post record off the window's thread: a record of a million rows, or
// one that the first open brings up to date, must not freeze the window. The work
// opens a PostRecord of its own (a connection belongs to the thread that opened it)
// over copies of what it needs; its result reaches done on the window's thread. A
// read started again replaces the one before: its result is dropped, and if it has
// not begun it never does. What is under way is waited for when this goes.
template <typename T> class RecordRead {
public:
    // The reads run on pool: one of the window's own, with one thread, keeps its
    // reads in order and away from each other.
    explicit RecordRead(QThreadPool* pool = QThreadPool::globalInstance())
        : m_work(nullptr, pool) {}

    template <typename Work> void start(Work work, std::function<void(const T&)> done) {
        const quint64 read = ++*m_latest;
        m_work.run(
            [work = std::move(work), latest = m_latest, read]() mutable -> T {
                if (*latest != read)
                    return T{}; // replaced before it began
                return work();
            },
            [this, read, done = std::move(done)](T result) {
                if (*m_latest == read && done)
                    done(result);
            });
    }
    // Drops the result of the read under way.
    void drop() { ++*m_latest; }
    bool isRunning() const { return m_work.isBusy(); }

private:
    // The number of the latest read; shared with the reads, which may outlive a
    // dropped request on their thread.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    BackgroundWork m_work; // last: waited for before the rest goes
};
