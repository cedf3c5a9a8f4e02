#pragma once

#include <QRect>
#include <QSize>

class QAbstractButton;
class QPushButton;
class QString;
class QWidget;

// The frame every window of the program shares.

// The part of the window's screen that windows may take: the screen less its
// panels and docks.
QRect availableArea(const QWidget& window);

// Places a window in the middle of its screen's available area. A window larger
// than the area keeps its top-left corner inside it, so its title bar stays
// reachable.
void centreOnScreen(QWidget& window);

// Gives the window its preferred size (the layout's natural size when none is
// given) where the available area allows, otherwise the largest size that fits
// it, and centres it there. The window stays resizable.
void fitOnScreen(QWidget& window, QSize preferred = {});

// The window's natural size when part, a list or text box that grows and shrinks
// with the window, has the given size.
QSize naturalSizeWith(QWidget& window, QWidget& part, QSize partSize);

// fitOnScreen when the window is first shown, on the screen it is shown on.
void fitOnFirstShow(QWidget& window, QSize preferred = {});

// A secondary window: modal, title bar without a close box.
void makeSecondaryWindow(QWidget* window);

// Escape does exactly what a click on the window's leaving button does ("Exit"
// stores, "Cancel" cancels); while that button is disabled, Escape does nothing.
void leaveOnEscape(QWidget& window, QAbstractButton* leavingButton);

// A button with its documented object name that Enter never presses: only a
// click, Space while it has the focus, or its mnemonic does.
QPushButton* namedButton(const QString& caption, const QString& objectName, QWidget* parent);
