#pragma once

#include <QDate>
#include <QLocale>

// Today's day index, 0 Monday to 6 Sunday, from the locale's abbreviated weekday
// name; 0 when the locale's names are not the English ones.
int ComputeTodayIndex(const QDate& today = QDate::currentDate(),
                      const QLocale& locale = QLocale::system());
