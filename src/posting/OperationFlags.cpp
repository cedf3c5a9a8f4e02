#include "OperationFlags.h"

#include <QEventLoop>

void OperationFlags::setState(OperationState state)
{
    m_state = state;
    emit stateChanged(state);
}

void OperationFlags::begin(PendingOperation operation)
{
    pending = operation;
    LastReplyText.clear();
    setState(OperationState::Pending);
}

void OperationFlags::WaitWhilePending()
{
    if (m_state != OperationState::Pending)
        return;
    QEventLoop loop;
    connect(this, &OperationFlags::stateChanged, &loop, [&loop](OperationState s) {
        if (s != OperationState::Pending)
            loop.quit();
    });
    loop.exec();
}
