#include "SecondaryWindow.h"

#include "common/ui/WindowFrame.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_action)
                    m_action();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

SecondaryWindow::SecondaryWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setModal(true);
}

void SecondaryWindow::finishLayout(QAbstractButton* leavingButton, QSize preferred,
                                   QAbstractButton* escapeButton) {
    m_leavingButton = leavingButton;
    fitOnFirstShow(*this, preferred);
    leaveOnEscape(*this, escapeButton ? escapeButton : leavingButton);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void SecondaryWindow::keepEditsAndClose() {
    if (m_leavingButton && isVisible())
        m_leavingButton->click(); // a disabled button does nothing, as for the user
    if (isVisible())
        done(QDialog::Rejected);
}

void onEnterKey(QLineEdit* box, std::function<void()> action) {
    box->installEventFilter(new EnterFilter(box, std::move(action)));
}
