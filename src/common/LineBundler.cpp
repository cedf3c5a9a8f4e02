/*
 * Sends a line at once while the timer is idle, and otherwise holds it for the next timeout or
 * flush().
 */
#include "LineBundler.h"

#include <utility>

LineBundler::LineBundler(int intervalMs, QObject* parent)
    : QObject(parent) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(intervalMs);
    connect(&m_quiet, &QTimer::timeout, this, &LineBundler::flush);
}

void LineBundler::add(const QString& line) {
    if (m_quiet.isActive()) {
        m_held.append(line);
        return;
    }
    emit lines({line});
    m_quiet.start();
}

void LineBundler::flush() {
    // A timeout with nothing held leaves the timer stopped, ending the run of bundles.
    if (m_held.isEmpty())
        return;
    emit lines(std::exchange(m_held, {}));
    m_quiet.start();
}
