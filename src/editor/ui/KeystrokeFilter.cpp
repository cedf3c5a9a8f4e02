/*
 * Swallows chosen key presses before the watched widget sees them: returning true from eventFilter
 * ends the event there, and everything else goes on to the base class.
 */
#include "KeystrokeFilter.h"

#include <QKeyEvent>

KeystrokeFilter::KeystrokeFilter(QString rejected, QObject* parent)
    : QObject(parent)
    , m_rejected(std::move(rejected)) {}

bool KeystrokeFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        emit enterPressed();
        return true;
    }
    const QString text = key->text();
    // Keys without text, such as the arrows, give an empty string here and pass.
    if (text.size() == 1 && m_rejected.contains(text.at(0)))
        return true;
    return QObject::eventFilter(watched, event);
}
