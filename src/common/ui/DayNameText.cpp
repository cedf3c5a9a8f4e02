/*
 * Gives translated day names by index; the translation is looked up at each call, so a change of
 * language shows the next time.
 */
#include "DayNameText.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// The macro only marks the texts for extraction. Its context must match the one passed to
// translate() below, or no translation is found.
const char* const DayNameSources[] = {
    QT_TRANSLATE_NOOP("DayName", "Monday"),    QT_TRANSLATE_NOOP("DayName", "Tuesday"),
    QT_TRANSLATE_NOOP("DayName", "Wednesday"), QT_TRANSLATE_NOOP("DayName", "Thursday"),
    QT_TRANSLATE_NOOP("DayName", "Friday"),    QT_TRANSLATE_NOOP("DayName", "Saturday"),
    QT_TRANSLATE_NOOP("DayName", "Sunday")};

} // namespace

QString DayNameText(int day) {
    // A day outside 0 to 6 comes back as a number: 7 gives "7".
    if (day < 0 || day >= int(std::size(DayNameSources)))
        return QString::number(day);
    return QCoreApplication::translate("DayName", DayNameSources[day]);
}

QStringList DayNameTexts() {
    QStringList names;
    for (int day = 0; day < int(std::size(DayNameSources)); ++day)
        names << DayNameText(day);
    return names;
}
