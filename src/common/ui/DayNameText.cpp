#include "DayNameText.h"

#include <QCoreApplication>

#include <iterator>

namespace {

const char* const DayNameTexts[] = {
    QT_TRANSLATE_NOOP("DayName", "Monday"),    QT_TRANSLATE_NOOP("DayName", "Tuesday"),
    QT_TRANSLATE_NOOP("DayName", "Wednesday"), QT_TRANSLATE_NOOP("DayName", "Thursday"),
    QT_TRANSLATE_NOOP("DayName", "Friday"),    QT_TRANSLATE_NOOP("DayName", "Saturday"),
    QT_TRANSLATE_NOOP("DayName", "Sunday")};

} // namespace

QString DayNameText(int day) {
    if (day < 0 || day >= int(std::size(DayNameTexts)))
        return QString::number(day);
    return QCoreApplication::translate("DayName", DayNameTexts[day]);
}
