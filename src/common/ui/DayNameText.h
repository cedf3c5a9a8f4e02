#pragma once

#include <QString>
#include <QStringList>

// The name of a day of the week (0 Monday ... 6 Sunday) as the windows show it, in the
// user's language. The program's own DayNames keep the spelling that the project
// file, the log and the status lines use.
QString DayNameText(int day);
// All seven, Monday first.
QStringList DayNameTexts();
