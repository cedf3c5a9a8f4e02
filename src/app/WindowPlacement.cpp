/*
 * Sets a window's size and frame; the layout is activated first so that sizeHint reflects its
 * current widgets.
 */
#include "WindowPlacement.h"

#include <QLayout>
#include <QWidget>

void FixSizeToContents(QWidget* window) {
    if (QLayout* layout = window->layout())
        layout->activate();
    window->setFixedSize(window->sizeHint());
}

void MakeSecondaryWindow(QWidget* window) {
    window->setWindowModality(Qt::ApplicationModal);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}
