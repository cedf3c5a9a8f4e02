#pragma once

#include <QObject>
#include <QString>

// The shared flags through which the news client's events reach the code that
// waits for them (posting run, newsgroup download). One set per window that owns
// a client.
enum class OperationState { Pending = 0, Done = 1, Failed = 2 };
enum class OperationKind { None = 0, Connect = 1, Disconnect = 2, Post = 3, ListGroups = 4 };

class OperationFlags : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    OperationState state() const { return m_state; }
    void setState(OperationState state);

    OperationKind PendingOperation = OperationKind::None;
    QString LastReplyText;

    // Starts a request: state pending, the operation named, the reply text emptied.
    void begin(OperationKind operation);
    // Turns the run thread's event loop, which drives the client that lives there,
    // until the state leaves Pending. No time-out: only the client's events or the
    // user's "Stop" end a wait, or an interruption of the thread (see ClientThread),
    // which ends it as failed. On the application's main thread it refuses to wait
    // and ends the request as failed at once.
    void waitWhilePending();

signals:
    void stateChanged(OperationState state);

private:
    OperationState m_state = OperationState::Done;
};
