#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

// Runs work on a thread of its own and hands its result to done on receiver's
// thread, through a queued call, once the work has ended. When receiver is gone by
// then, the result is dropped. The thread cleans up after itself.
template <typename Result>
void runInBackground(QObject* receiver, std::function<Result()> work,
                     std::function<void(Result&&)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    QThread* thread =
        QThread::create([result, work = std::move(work)] { result->emplace(work()); });
    QObject::connect(thread, &QThread::finished, receiver,
                     [result, done = std::move(done)] { done(std::move(**result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
