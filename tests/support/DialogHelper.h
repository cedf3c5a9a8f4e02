#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

// Modal windows block the test that opens them; these answer them from the event
// loop instead. Call before the action that opens the window.
namespace DialogHelper {

// Long enough for a sanitizer build on one busy core; a window that never comes
// fails the test after it instead of hanging it.
constexpr int DefaultTimeoutMs = 30000;

// Runs answer on the next modal window named expected (its object name, or for
// windows without one the name of its class: "QMessageBox", "QFileDialog") that
// becomes active and differs from the one active now. Other modal windows are left
// to other answers. Fails the running test, naming expected, when none comes within
// timeoutMs or the test function ends first; then closes every modal window, so that
// a test waiting in one goes on to its end.
void answerNextModal(const QString& expected, const std::function<void(QWidget*)>& answer,
                     int timeoutMs = DefaultTimeoutMs);

// Answers the next message box with the given button and hands its text and
// title back through the optional pointers.
void answerNextMessageBox(QMessageBox::StandardButton button, QString* text = nullptr,
                          QString* title = nullptr);

// Picks path in Qt's file dialog and accepts it, as a user who types the path in
// the name box and presses Return: the dialog's list fills on a thread of its own,
// so what it selects in it at a given moment is not to be relied on. Fails the
// running test when the dialog does not take the file.
void chooseFile(QFileDialog* dialog, const QString& path);

// The modal window open now, with its text when it is a message box: for the
// message of a test that waited for something that never came.
QString openModalWindow();

// Closes every modal window that becomes active while it lives (beside the one
// active when it starts) and notes its name: for checking that an action opens none.
class ModalWatch {
public:
    ModalWatch();
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    QStringList seen() const { return *m_seen; }

private:
    std::shared_ptr<QStringList> m_seen = std::make_shared<QStringList>();
    QPointer<QTimer> m_timer;
};

// Waits until no modal window is open any more: windows and questions open without
// waiting, so a test that answers them goes on once they have closed.
inline bool modalsClosed(int timeoutMs = DefaultTimeoutMs) {
    return QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, timeoutMs);
}

// Starts a question that answers through a callback and waits for the answer, while
// the answers set up beforehand (answerNextModal) click through its windows. A
// question that never answers fails the running test.
template <typename T> T answerOf(const std::function<void(std::function<void(T)>)>& question) {
    std::optional<T> answer;
    question([&answer](T given) { answer = std::move(given); });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, DefaultTimeoutMs)) {
        QTest::qFail("the question was never answered", __FILE__, __LINE__);
        return T{};
    }
    return *answer;
}

// Fails the running test with a text naming the missing control, and ends the test
// program: the caller cannot go on without it.
[[noreturn]] void failMissingChild(const QObject* parent, const char* typeName,
                                   const QString& objectName);

// Finds a control by object name; a missing one fails the test, naming it, in every
// build type.
template <typename T> T* find(QObject* parent, const QString& objectName) {
    T* child = parent ? parent->findChild<T*>(objectName) : nullptr;
    if (!child)
        failMissingChild(parent, T::staticMetaObject.className(), objectName);
    return child;
}

} // namespace DialogHelper
