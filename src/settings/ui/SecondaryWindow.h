#pragma once

#include "common/ui/KeepsEdits.h"

#include <QDialog>

class QAbstractButton;
class QLineEdit;

#include <functional>

// The frame every secondary window shares: modal, centred on the screen and fitted
// to it when shown, no close box, and left only through its own buttons (Escape
// does what the leaving button does; the window manager's close does nothing), so
// no edit is ever left unstored.
class SecondaryWindow : public QDialog, public KeepsEdits {
    Q_OBJECT
public:
    explicit SecondaryWindow(QWidget* parent = nullptr);

    void reject() override {}
    // The program ends: the window leaves through its leaving button, storing what
    // it holds; should that fail, it closes all the same.
    void keepEditsAndClose() override;

protected:
    // Call once the layout is set: fits the window to the screen when shown (at
    // preferred, or the layout's natural size), lets Escape press the leaving
    // button (or escapeButton, when given: a window with Cancel), and keeps Enter
    // from pressing a button the user did not pick.
    void finishLayout(QAbstractButton* leavingButton, QSize preferred = {},
                      QAbstractButton* escapeButton = nullptr);

private:
    QAbstractButton* m_leavingButton = nullptr;
};

// An Enter typed into the box is swallowed; action (when given) runs instead.
void onEnterKey(QLineEdit* box, std::function<void()> action = {});
