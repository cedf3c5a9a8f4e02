#pragma once

class QWidget;

// Every window opens centred on its screen: left edge at half the screen width
// less half its own width, top edge likewise.
void CentreOnScreen(QWidget* window);

// Fixed size at the layout's natural size.
void FixSizeToContents(QWidget* window);

// A secondary window: modal, fixed size, title bar without a close box.
void MakeSecondaryWindow(QWidget* window);
