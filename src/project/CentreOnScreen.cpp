/*
 * Centres a window, frame included, on its own screen or else the primary one.
 */
#include "CentreOnScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // On a screen that starts at x 1920 and is 1920 wide, an 800-wide frame goes to 1920 + 960 -
    // 400 = 2480.
    window.move(area.x() + area.width() / 2 - window.frameGeometry().width() / 2,
                area.y() + area.height() / 2 - window.frameGeometry().height() / 2);
}
