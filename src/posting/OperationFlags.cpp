#include "OperationFlags.h"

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
