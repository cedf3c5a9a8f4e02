#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// One newsgroup of the server's list, as the master list keeps it.
struct GroupLine {
    QString name;
    std::int32_t count = 0;
};

// The whole-number value of a text: the decimal number (optional sign, digits,
// optional fraction) it begins with after leading blanks, 0 when it begins with
// none; rounded to the nearest whole number with halves to the even one, and
// clamped to the signed 32-bit range.
std::int32_t wholeNumberValue(QStringView text);

// The value of a text before rounding: the same number, 0 when there is none.
double textValue(QStringView text);

// A list line "name high low flag": exactly three blanks, a name before the first,
// and no control character (NUL included), or the line is rejected. The count is high + 1 - low,
// worked out in 64 bits and then clamped to 32; zero and negative counts stand.
std::optional<GroupLine> ParseGroupLine(QStringView line);

// A line of LIST COUNTS, "name high low count flag": the same rules with exactly
// four blanks; the count is the server's own (the fourth field), clamped to 32 bits.
std::optional<GroupLine> ParseCountsLine(QStringView line);

// "name <count>", the text of a master list item.
QString FormatMasterItem(const QString& name, std::int32_t count);

// The newsgroup name of a master list item: the text before its first "<" less
// the blank before it. An item without "<", or starting with it, gives the whole
// item trimmed (such items come only from a hand-edited file). May be empty.
QString GroupNameOf(const QString& item);
