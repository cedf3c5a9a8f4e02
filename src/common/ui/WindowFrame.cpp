#include "WindowFrame.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window.move(area.x() + area.width() / 2 - window.frameGeometry().width() / 2,
                area.y() + area.height() / 2 - window.frameGeometry().height() / 2);
}

void FixSizeToContents(QWidget* window) {
    if (QLayout* layout = window->layout())
        layout->activate();
    window->setFixedSize(window->sizeHint());
}

void MakeSecondaryWindow(QWidget* window) {
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

QPushButton* NamedButton(const QString& caption, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
