#pragma once

#include <QObject>

#include <optional>

// The Caps Lock state for the status bar. Qt offers no portable query, so the
// keyboard LEDs that Linux exposes are read; where there are none (remote or
// virtual displays) the state follows the Caps Lock presses the program sees.
class CapsLockState : public QObject {
    Q_OBJECT
public:
    explicit CapsLockState(QObject* parent = nullptr);

    bool isOn() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_toggled = false;
};

// Some keyboard LED says Caps Lock is on or all say off; nothing when no LED is known.
std::optional<bool> readCapsLockLeds(const QString& ledsFolder = QStringLiteral("/sys/class/leds"));
