#pragma once

#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN // moc cannot read the standard library's concepts
#include <coroutine>
#endif

// The shared flags through which the news client's events reach the sequence that
// waits for them (posting run, newsgroup download). One set per sequence.
enum class OperationState { Pending = 0, Done = 1, Failed = 2 };
// Date is ours: the server's time before a newsgroup list.
enum class OperationKind {
    None = 0,
    Connect = 1,
    Disconnect = 2,
    Post = 3,
    ListGroups = 4,
    Date = 5
};

class OperationFlags : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    OperationState state() const { return m_state; }
    // Pending starts a request; any other state ends it, unless the user's "Stop" has
    // ended it already.
    void setState(OperationState state);
    // A "Stop" of the running request alone: ends it in the given state, and that end
    // stands, whatever the client still answers to the request (it handles a reply as
    // soon as it arrives, which can be before the waiting sequence goes on).
    void stop(OperationState state);

    // The sequence's one cancel (Stop, a termination signal, a closing window): ends
    // the running request as failed, and every later request fails at its begin()
    // without starting. Nothing clears it. The waiting sequence goes on at once,
    // inside this call: never call it from a slot of the client's signals.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    OperationKind PendingOperation = OperationKind::None;
    QString LastReplyText;

    // Starts a request: state pending, the operation named, the reply text emptied.
    // False once cancelled: the state is then Failed and the request must not start.
    [[nodiscard]] bool begin(OperationKind operation);

    // The wait for the current request, to co_await in a sequence (Task): it goes on at
    // once when the state is no longer Pending; otherwise it is resumed from this
    // object's thread's event loop once the client's events or the user's "Stop" have
    // ended it, never from inside the call that ended it. No time-out: the client has
    // its own.
    class Settled {
    public:
        explicit Settled(OperationFlags& flags)
            : m_flags(flags) {}
        Settled(const Settled&) = delete;
        Settled& operator=(const Settled&) = delete;
        // A sequence destroyed while it waits leaves nothing behind to resume.
        ~Settled() {
            if (m_waiting && m_flags.m_waiting == m_waiting)
                m_flags.m_waiting = {};
        }
        bool await_ready() const noexcept { return m_flags.m_state != OperationState::Pending; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            m_waiting = waiting;
            m_flags.m_waiting = waiting;
        }
        void await_resume() const noexcept {}

    private:
        OperationFlags& m_flags;
        std::coroutine_handle<> m_waiting;
    };
    Settled settled() { return Settled(*this); }

private:
    void resumeWaiting();

    OperationState m_state = OperationState::Done;
    bool m_stopped = false;   // the running request was ended by "Stop"
    bool m_cancelled = false; // every request from now on
    std::coroutine_handle<> m_waiting;
};
