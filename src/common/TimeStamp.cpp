#include "TimeStamp.h"

#include <cstdio>

QString timeStamped(const QString& text, const QDateTime& when) {
    if (!when.isValid())
        return text + QLatin1String("  ");
    // Written out by hand: a posting run stamps two lines for every article.
    const QDate date = when.date();
    const QTime time = when.time();
    char stamp[48];
    const int length =
        std::snprintf(stamp, sizeof stamp, " %02d:%02d:%02d %02d-%02d-%04d", time.hour(),
                      time.minute(), time.second(), date.month(), date.day(), date.year());
    return text + QLatin1StringView(stamp, qMax(0, length));
}
