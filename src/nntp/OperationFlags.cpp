#include "OperationFlags.h"

#include <utility>

void OperationFlags::setState(OperationState state) {
    if (m_cancelled)
        return;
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

bool OperationFlags::begin(OperationKind operation) {
    PendingOperation = operation;
    if (m_cancelled)
        return false;
    LastReplyText.clear();
    setState(OperationState::Pending);
    return true;
}

void OperationFlags::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    // A request that has ended already keeps its end (an article the server took
    // stays taken); its sequence, due to go on from the event loop, goes on now.
    if (m_state == OperationState::Pending) {
        m_state = OperationState::Failed;
        m_stopped = true;
    }
    if (m_waiting)
        std::exchange(m_waiting, {}).resume();
}

void OperationFlags::resumeWaiting() {
    // A second end of the same request (a "Stop", then the client's own answer) finds
    // the sequence already waiting for its next request, or gone on.
    if (m_state == OperationState::Pending || !m_waiting)
        return;
    std::exchange(m_waiting, {}).resume();
}
