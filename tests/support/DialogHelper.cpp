/*
 * Drives modal windows from timers, since the code that opened one may be stuck in its event loop
 * until it closes. answerNextModal polls for the expected window and hands it to a callback;
 * answerNextMessageBox builds on it, and chooseFile fills in a file dialog that is already open.
 * When something goes wrong, fail records a test failure and closeModalWindows releases whatever
 * is still waiting. ModalWatch polls in the same way to dismiss and note windows during its
 * lifetime.
 */
#include "DialogHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace DialogHelper {

namespace {

constexpr int PollMs = 10;

// The test function and data row running now: a watch that outlives it has missed
// its window.
QString currentTest() {
    // Both pointers can be null, outside a test function or in a test without data rows, hence the
    // empty strings.
    const char* function = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    return QString::fromUtf8(function ? function : "") + QLatin1Char('(') +
           QString::fromUtf8(tag ? tag : "") + QLatin1Char(')');
}

QString describe(const QWidget* widget) {
    const QString name = widget->objectName();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()),
             name.isEmpty() ? QStringLiteral("<no name>") : name, widget->windowTitle());
}

// Either test is enough, and inherits also accepts a subclass of the named class.
bool matches(const QWidget* widget, const QString& expected) {
    return widget->objectName() == expected || widget->inherits(expected.toLatin1().constData());
}

void fail(const QString& message) {
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
}

// Ends every modal window, so that a test waiting in one returns and reports.
void closeModalWindows() {
    // Modal windows can be stacked, so closing one may uncover the next. The limit of 20 keeps
    // windows that stay or reopen from holding the loop for ever.
    for (int left = 20; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected); // past any reject() that refuses to close
        else
            modal->close();
        // close() can be refused; hiding takes the window off the modal stack all the same.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

} // namespace

void answerNextModal(const QString& expected, const std::function<void(QWidget*)>& answer,
                     int timeoutMs) {
    // A QPointer turns null when the window is destroyed, so a new window that happens to get the
    // same address still counts as new.
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    const QString test = currentTest();
    const QDeadlineTimer deadline(timeoutMs);
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data() && modal->isVisible() && matches(modal, expected)) {
            // Stopped before answer runs: answer may enter an event loop of its own, and a tick
            // there could answer the same window twice.
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        const bool testEnded = currentTest() != test;
        if (!testEnded && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        const QString open = modal ? describe(modal) : QStringLiteral("none");
        fail(testEnded ? QStringLiteral("DialogHelper: no modal window %1 appeared before %2 "
                                        "ended; open: %3")
                             .arg(expected, test, open)
                       : QStringLiteral("DialogHelper: no modal window %1 appeared within %2 ms; "
                                        "open: %3")
                             .arg(expected)
                             .arg(timeoutMs)
                             .arg(open));
        closeModalWindows();
    });
    timer->start(PollMs);
}

void answerNextMessageBox(QMessageBox::StandardButton button, QString* text, QString* title) {
    // The callback runs after this function has returned, so the strings behind text and title
    // must live until then. Both are filled before the click, which may close and destroy the box.
    answerNextModal(QStringLiteral("QMessageBox"), [=](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        QAbstractButton* b = box->button(button);
        if (!b) {
            fail(QStringLiteral("DialogHelper: the message box %1 has no button %2")
                     .arg(describe(box))
                     .arg(button));
            closeModalWindows();
            return;
        }
        b->click();
    });
}

void chooseFile(QFileDialog* dialog, const QString& path) {
    if (!dialog) {
        fail(QStringLiteral("DialogHelper: no file dialog to choose %1 in").arg(path));
        return;
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
        fail(QStringLiteral("DialogHelper: the file dialog has no name box"));
        closeModalWindows();
        return;
    }
    // A path typed in full stands for itself, whichever folder the list shows.
    name->setText(QDir::toNativeSeparators(path));
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own checks still run, and they can leave it open without the Accepted result.
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->result() != QDialog::Accepted) {
        fail(QStringLiteral("DialogHelper: the file dialog did not take %1 (it has %2)")
                 .arg(path, dialog->selectedFiles().join(QStringLiteral(", "))));
        closeModalWindows();
    }
}

QString openModalWindow() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return QStringLiteral("no modal window is open");
    QString text = describe(modal);
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        text += QStringLiteral(": ") + box->text();
    return QStringLiteral("open: ") + text;
}

ModalWatch::ModalWatch() {
    const QPointer<QWidget> before = QApplication::activeModalWidget();
    m_timer = new QTimer(qApp);
    // The lambda holds its own share of the list and a copy of before, so it does not reach back
    // into this object.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [seen = m_seen, before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before.data()) {
            *seen << (modal->objectName().isEmpty()
                          ? QString::fromLatin1(modal->metaObject()->className())
                          : modal->objectName());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
    });
    m_timer->start(PollMs);
}

ModalWatch::~ModalWatch() {
    // The pointer is null when the application object, the timer's parent, went first; deleting
    // null does nothing.
    delete m_timer.data();
}

void failMissingChild(const QObject* parent, const char* typeName, const QString& objectName) {
    const QString where = !parent ? QStringLiteral("<null parent>")
                          : parent->objectName().isEmpty()
                              ? QString::fromLatin1(parent->metaObject()->className())
                              : parent->objectName();
    const QString message = QStringLiteral("DialogHelper::find: no %1 named \"%2\" in %3")
                                .arg(QString::fromLatin1(typeName), objectName, where);
    fail(message);
    // fail records the failure and returns, but callers rely on this function not returning, so
    // qFatal ends the program.
    qFatal("%s: the test cannot go on without it", qPrintable(message));
}

} // namespace DialogHelper
