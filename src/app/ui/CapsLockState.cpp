/*
 * Reports Caps Lock from the LED files when one can be read, otherwise from a flag flipped by key
 * presses. The flag follows only while this object is installed as an event filter.
 */
#include "CapsLockState.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>

std::optional<bool> readCapsLockLeds(const QString& ledsFolder) {
    const QStringList leds =
        QDir(ledsFolder).entryList({QStringLiteral("*capslock*")}, QDir::Dirs | QDir::System);
    std::optional<bool> state;
    for (const QString& led : leds) {
        QFile brightness(ledsFolder + QLatin1Char('/') + led + QStringLiteral("/brightness"));
        if (!brightness.open(QIODevice::ReadOnly))
            continue;
        const bool on = brightness.readAll().trimmed().toInt() > 0;
        // One lit LED is enough; if none could be opened, state stays empty and isOn falls back.
        state = state.value_or(false) || on;
    }
    return state;
}

CapsLockState::CapsLockState(QObject* parent)
    : QObject(parent) {}

bool CapsLockState::isOn() const {
    return readCapsLockLeds().value_or(m_toggled);
}

bool CapsLockState::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats its press event, which would flip the flag again and again.
        if (key->key() == Qt::Key_CapsLock && !key->isAutoRepeat())
            m_toggled = !m_toggled;
    }
    return QObject::eventFilter(watched, event);
}
