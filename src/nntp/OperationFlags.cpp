#include "OperationFlags.h"

#include <utility>

void OperationFlags::setState(OperationState state) {
    if (state == OperationState::Pending)
        m_stopped = false;
    else if (m_stopped)
        return;
    m_state = state;
    // Resumed from the event loop: the sequence's next request must not start inside
    // the client's signal that ended this one.
    if (state != OperationState::Pending && m_waiting)
        QMetaObject::invokeMethod(this, &OperationFlags::resumeWaiting, Qt::QueuedConnection);
}

void OperationFlags::stop(OperationState state) {
    setState(state);
    m_stopped = true;
}

void OperationFlags::begin(OperationKind operation) {
    PendingOperation = operation;
    LastReplyText.clear();
    setState(OperationState::Pending);
}

void OperationFlags::resumeWaiting() {
    // A second end of the same request (a "Stop", then the client's own answer) finds
    // the sequence already waiting for its next request, or gone on.
    if (m_state == OperationState::Pending || !m_waiting)
        return;
    std::exchange(m_waiting, {}).resume();
}
