#include "OperationFlags.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

void OperationFlags::setState(OperationState state) {
    m_state = state;
    emit stateChanged(state);
}

void OperationFlags::begin(OperationKind operation) {
    PendingOperation = operation;
    LastReplyText.clear();
    setState(OperationState::Pending);
}

void OperationFlags::waitWhilePending() {
    // The loop below is the run's own thread turning its client's socket; on the
    // window's thread it would let input and signals re-enter the work that waits.
    const bool windowThread = QCoreApplication::instance() &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
    if (windowThread && m_state == OperationState::Pending) {
        qWarning("Tarnwell: a news request was waited for on the window's thread; ended as failed");
        LastReplyText = QStringLiteral("Interrupted: a request cannot be waited for here.");
        setState(OperationState::Failed);
        return;
    }
    if (m_state == OperationState::Pending &&
        !QThread::currentThread()->isInterruptionRequested()) {
        QEventLoop loop;
        connect(this, &OperationFlags::stateChanged, &loop, [&loop](OperationState s) {
            if (s != OperationState::Pending)
                loop.quit();
        });
        loop.exec();
    }
    // The thread is ending: the loop returned without an answer.
    if (m_state == OperationState::Pending) {
        LastReplyText = QStringLiteral("Interrupted: the program is closing.");
        setState(OperationState::Failed);
    }
}
