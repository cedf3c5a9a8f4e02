#pragma once

#include <QDialog>

class QLineEdit;

#include <functional>

// The frame every secondary window shares: modal, fixed size, centred on the
// screen when shown, no close box, and left only through its own buttons (Escape
// and the window manager's close do nothing), so no edit is ever left unstored.
class SecondaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SecondaryWindow(QWidget* parent = nullptr);

    void reject() override {}

protected:
    // Call once the layout is set: fixes the size and keeps Enter from pressing
    // a button the user did not pick.
    void finishLayout();
    void showEvent(QShowEvent* event) override;
};

// An Enter typed into the box is swallowed; action (when given) runs instead.
void OnEnterKey(QLineEdit* box, std::function<void()> action = {});
