#pragma once

class QPushButton;
class QString;
class QWidget;

// The frame every window of the program shares.

// Places a window in the middle of the screen it is on: its left edge at half the
// screen width less half its own width, its top edge likewise.
void CentreOnScreen(QWidget& window);

// Fixed size at the layout's natural size.
void FixSizeToContents(QWidget* window);

// A secondary window: modal, title bar without a close box.
void MakeSecondaryWindow(QWidget* window);

// A button with its documented object name that Enter never presses: only a
// click, or Space while it has the focus, does.
QPushButton* NamedButton(const QString& caption, const QString& objectName, QWidget* parent);
