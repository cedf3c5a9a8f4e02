#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Windows and questions that open without waiting: each opens modal to its parent's
// window, is deleted once it closes, and answers through a callback from the
// program's one event loop. Nothing here runs an event loop of its own, so nothing
// re-enters the code that opened it.

// Opens dialog and calls done with its result once it has closed.
void openDialog(QDialog* dialog, std::function<void(int result)> done = {});

// A question with standard buttons. answer gets the button pressed; a box closed
// otherwise (Escape, or the program ending) answers its escape button, or NoButton
// when it has none. The box is returned so that the caller may name it.
QMessageBox* ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                 std::function<void(QMessageBox::StandardButton)> answer);

// A message to read, with "OK"; done, when given, follows its closing.
QMessageBox* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text, std::function<void()> done = {});
