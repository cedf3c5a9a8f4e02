/*
 * Opens dialogs without blocking and reports through callbacks. tell() is ask() with a lone OK
 * button, and both go through openDialog(), which connects the callback before it opens the
 * dialog. The dialog deletes itself after closing, so a caller must not keep the returned pointer
 * beyond that.
 */
#include "Ask.h"

#include <QDialog>

void openDialog(QDialog* dialog, std::function<void(int result)> done) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (done)
        QObject::connect(dialog, &QDialog::finished, dialog, std::move(done));
    dialog->open();
}

QMessageBox* ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                 std::function<void(QMessageBox::StandardButton)> answer) {
    auto* box = new QMessageBox(icon, title, text, buttons, parent);
    box->setDefaultButton(defaultButton);
    // The box can be captured as a plain pointer: it sends the finished signal itself, and
    // deletion on close waits for the event loop.
    openDialog(box, [box, answer = std::move(answer)](int) {
        QAbstractButton* pressed = box->clickedButton();
        if (!pressed)
            pressed = box->escapeButton();
        if (answer)
            answer(pressed ? box->standardButton(pressed) : QMessageBox::NoButton);
    });
    return box;
}

QMessageBox* tell(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text, std::function<void()> done) {
    return ask(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok,
               [done = std::move(done)](QMessageBox::StandardButton) {
                   if (done)
                       done();
               });
}
