#include "DialogHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace DialogHelper {

void answerNextModal(const std::function<void(QWidget*)>& answer, int timeoutMs)
{
    QWidget* before = QApplication::activeModalWidget();
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != before && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("DialogHelper: no modal window appeared within %d ms", timeoutMs);
        }
    });
    timer->start(10);
}

void answerNextMessageBox(QMessageBox::StandardButton button, QString* text, QString* title)
{
    answerNextModal([=](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            qWarning("DialogHelper: the modal window is no message box");
            return;
        }
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        if (QAbstractButton* b = box->button(button))
            b->click();
        else
            qWarning("DialogHelper: the message box has no such button");
    });
}

} // namespace DialogHelper
