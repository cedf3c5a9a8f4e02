#pragma once

#ifndef Q_MOC_RUN // moc cannot read the standard library's concepts
#include <coroutine>
#endif
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// One step of a straight sequence that waits for events (a server's replies) without
// holding its thread and without a nested event loop: a coroutine. A task runs when
// it is awaited (a root task, when start() is called) up to its first wait, and hands
// its result to the task that awaits it. Whatever it waits for resumes it from the
// thread's event loop. Destroying a task destroys its suspended frame, and with it
// every task that frame is awaiting; nothing of it runs again.
template <typename T = void> class Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation; // the task that awaits this one, if any

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> ended) noexcept {
            if (std::coroutine_handle<> next = ended.promise().continuation)
                return next;
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() const noexcept { std::terminate(); }
};

template <typename T> struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    void return_value(T result) { value = std::move(result); }
};

template <> struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
};

} // namespace task_detail

template <typename T> class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;

    Task() = default;
    explicit Task(std::coroutine_handle<promise_type> handle)
        : m_handle(handle) {}
    Task(Task&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    // A root task: runs it up to its first wait (or to its end).
    void start() { m_handle.resume(); }
    bool done() const { return !m_handle || m_handle.done(); }

    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        m_handle.promise().continuation = awaiting;
        return m_handle;
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_handle.promise().value);
    }

private:
    void reset() {
        if (m_handle)
            m_handle.destroy();
        m_handle = {};
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace task_detail {

template <typename T> Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

} // namespace task_detail
