#include "TimeStamp.h"

QString timeStamped(const QString& text, const QDateTime& when) {
    return text + QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
           when.toString(QStringLiteral("MM-dd-yyyy"));
}
