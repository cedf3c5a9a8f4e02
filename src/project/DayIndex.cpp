/*
 * Matches the locale's short weekday name, in capitals, against a fixed Monday-first list: "Sun"
 * becomes "SUN" and gives 6, while German "So" gives 0.
 */
#include "DayIndex.h"

#include <QStringList>

int ComputeTodayIndex(const QDate& today, const QLocale& locale) {
    static const QStringList codes{
        QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"), QStringLiteral("THU"),
        QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN")};
    const QString name = locale.dayName(today.dayOfWeek(), QLocale::ShortFormat).toUpper();
    const int index = codes.indexOf(name);
    return index < 0 ? 0 : index;
}
