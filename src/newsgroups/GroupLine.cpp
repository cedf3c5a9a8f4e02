#include "GroupLine.h"

#include <limits>

namespace {

constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
// Article numbers go up to 2^63 - 1; beyond 10^18 every value is clamped anyway,
// and stopping there keeps sums and differences of two of them in 64 bits.
constexpr std::int64_t Saturated = 1'000'000'000'000'000'000;

std::int32_t clampTo32(std::int64_t value) {
    return std::int32_t(value < Int32Min ? Int32Min : value > Int32Max ? Int32Max : value);
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The whole-number value before it is clamped to 32 bits.
std::int64_t wholeNumberValue64(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n || !isDigit(text[i]))
        return 0;
    std::int64_t whole = 0;
    for (; i < n && isDigit(text[i]); ++i)
        whole = whole < Saturated / 10 ? whole * 10 + (text[i].unicode() - u'0') : Saturated;
    // Rounding only needs to know whether the fraction is below, at or above one half.
    if (i < n && text[i] == u'.') {
        ++i;
        if (i < n && isDigit(text[i])) {
            const int first = text[i].unicode() - u'0';
            bool restNonZero = false;
            for (++i; i < n && isDigit(text[i]); ++i)
                restNonZero = restNonZero || text[i] != u'0';
            const bool above = first > 5 || (first == 5 && restNonZero);
            const bool half = first == 5 && !restNonZero;
            if (above || (half && whole % 2 == 1))
                ++whole;
        }
    }
    return negative ? -whole : whole;
}

// Servers send names and numbers in printable text; a NUL or other control
// character means a broken or hostile line.
bool hasControlCharacter(QStringView line) {
    for (QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

std::int32_t wholeNumberValue(QStringView text) {
    return clampTo32(wholeNumberValue64(text));
}

double textValue(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i >= text.size() || !isDigit(text[i]))
        return 0;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    return text.mid(start, i - start).toDouble();
}

namespace {

// The places of the line's blanks, when it has exactly N of them, a name before
// the first and no control character; otherwise false.
template <int N> bool findBlanks(QStringView line, qsizetype (&blanks)[N]) {
    int found = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u' ')
            continue;
        if (found == N)
            return false;
        blanks[found++] = i;
    }
    // A line that starts with a blank names no group: an item without a name could
    // only be posted to as nothing.
    return found == N && blanks[0] != 0 && !hasControlCharacter(line);
}

} // namespace

std::optional<GroupLine> ParseGroupLine(QStringView line) {
    qsizetype blanks[3];
    if (!findBlanks(line, blanks))
        return std::nullopt;
    const std::int64_t high =
        wholeNumberValue64(line.mid(blanks[0] + 1, blanks[1] - blanks[0] - 1));
    const std::int64_t low = wholeNumberValue64(line.mid(blanks[1] + 1));
    return GroupLine{line.left(blanks[0]).toString(), clampTo32(high + 1 - low)};
}

std::optional<GroupLine> ParseCountsLine(QStringView line) {
    qsizetype blanks[4];
    if (!findBlanks(line, blanks))
        return std::nullopt;
    const std::int64_t count =
        wholeNumberValue64(line.mid(blanks[2] + 1, blanks[3] - blanks[2] - 1));
    return GroupLine{line.left(blanks[0]).toString(), clampTo32(count)};
}

QString FormatMasterItem(const QString& name, std::int32_t count) {
    return name + QStringLiteral(" <") + QString::number(count) + u'>';
}

QString GroupNameOf(const QString& item) {
    const qsizetype open = item.indexOf(u'<');
    if (open <= 0)
        return item.trimmed();
    return item.left(open - 1);
}
