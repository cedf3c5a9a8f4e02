#pragma once

class QWidget;

// Fixed size at the layout's natural size.
void FixSizeToContents(QWidget* window);

// A secondary window: modal, fixed size, title bar without a close box.
void MakeSecondaryWindow(QWidget* window);
