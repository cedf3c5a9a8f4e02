/*
 * Builds batch entries and takes them apart, such as 12<Hello>alt.test. The number and the tail
 * are both cut by the same count of leading digits, so together they cover the whole entry. The
 * parts and the tail are views into the entry passed in, which must outlive them.
 */
#include "BatchEntry.h"

#include "project/Project.h"

namespace {

qsizetype leadingDigits(QStringView entry) {
    qsizetype i = 0;
    // Only ASCII digits count, because batchEntryNumber subtracts u'0' from each one.
    while (i < entry.size() && entry[i] >= u'0' && entry[i] <= u'9')
        ++i;
    return i;
}

} // namespace

QString makeBatchEntry(int number, const QString& subject, const QString& newsgroups) {
    QString entry;
    entry.reserve(8 + subject.size() + newsgroups.size());
    entry += QString::number(number);
    entry += QLatin1Char('<');
    entry += subject;
    entry += QLatin1Char('>');
    entry += newsgroups;
    return entry;
}

int batchEntryNumber(QStringView entry) {
    const qsizetype digits = leadingDigits(entry);
    // Anything above the largest message number names no message; stop reading
    // before the value could overflow.
    constexpr int beyond = MaxLastIndex + 2;
    int value = 0;
    for (qsizetype i = 0; i < digits; ++i) {
        value = value * 10 + (entry[i].unicode() - u'0');
        if (value >= beyond)
            return 0;
    }
    return value;
}

std::optional<BatchEntryParts> readBatchEntryParts(QStringView entry) {
    const qsizetype open = entry.indexOf(u'<');
    const qsizetype close = entry.indexOf(u'>');
    if (open < 0 || close < 0 || close < open)
        return std::nullopt;
    // In 3<a>b, open is 1 and close is 3, which gives subject a and newsgroups b.
    return BatchEntryParts{entry.mid(open + 1, close - open - 1), entry.mid(close + 1)};
}

QStringView batchEntryTail(QStringView entry) {
    return entry.mid(leadingDigits(entry));
}
