/*
 * Appends a time and date to a line of text, for a given moment or for the current second.
 */
#include "TimeStamp.h"

#include <cstdio>

namespace {

// The stamp brings its own leading space: 9:05:03 on 7 March 2024 gives " 09:05:03 03-07-2024". An
// invalid time gives two spaces.
QString stampText(const QDateTime& when) {
    if (!when.isValid())
        return QStringLiteral("  ");
    const QDate date = when.date();
    const QTime time = when.time();
    char stamp[48];
    const int length =
        std::snprintf(stamp, sizeof stamp, " %02d:%02d:%02d %02d-%02d-%04d", time.hour(),
                      time.minute(), time.second(), date.month(), date.day(), date.year());
    return QLatin1StringView(stamp, qMax(0, length)).toString();
}

} // namespace

QString timeStamped(const QString& text, const QDateTime& when) {
    return text + stampText(when);
}

QString LineStamper::operator()(const QString& text) {
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    // m_second starts at -1, so the first call builds the stamp.
    if (second != m_second) {
        m_second = second;
        m_stamp = stampText(QDateTime::fromSecsSinceEpoch(second));
    }
    return text + m_stamp;
}
