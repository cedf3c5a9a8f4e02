#pragma once

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QWidget>

#include <functional>

// Modal windows block the test that opens them; these answer them from the event
// loop instead. Call before the action that opens the window.
namespace DialogHelper {

// Runs answer on the next modal widget that becomes active (and differs from the
// one active now). Fails the running test after timeoutMs without one.
void answerNextModal(const std::function<void(QWidget*)>& answer, int timeoutMs = 10000);

// Answers the next message box with the given button and hands its text and
// title back through the optional pointers.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr,
                          QString* title = nullptr);

// Finds a control by object name, failing loudly when it is missing.
template <typename T> T* find(QObject* parent, const QString& objectName)
{
    T* child = parent->findChild<T*>(objectName);
    Q_ASSERT_X(child, "DialogHelper::find", qPrintable(objectName));
    return child;
}

} // namespace DialogHelper
