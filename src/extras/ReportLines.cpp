/*
 * Builds the text of a printed report as a list of lines. buildReportLines writes the heading,
 * picks the range of days and lets one of two helpers, chosen by kind, append a section for each
 * day to the same list. The helpers read the day's slot and change nothing but that list, so the
 * order of calls is the order on paper.
 */
#include "ReportLines.h"

#include "editor/BatchEntry.h"

#include "common/TimeStamp.h"

#include <QRegularExpression>

namespace {

void addBatchSection(QStringList& lines, const DaySlot& slot, const QString& dayName) {
    lines << QStringLiteral("Batch information for ") + dayName + QLatin1Char(':');
    if (slot.Batch.isEmpty()) {
        // A day without entries ends here and gets no total line.
        lines << QStringLiteral("No batch data available for ") + dayName + QLatin1Char('!')
              << QStringLiteral(" ") << QStringLiteral(" ");
        return;
    }
    for (const QString& entry : slot.Batch) {
        const int number = batchEntryNumber(entry);
        // An entry that names no message of its day (only a hand-made file holds
        // one) still gets its line, with the number and empty fields.
        const bool named = number >= 1 && number <= slot.LastIndex() + 1;
        // Lends its empty fields when the number lies outside the day's messages, so Messages is
        // not read out of range.
        const Message empty;
        const Message& message = named ? slot.Messages[number - 1] : empty;
        lines << QString::number(number) + QLatin1Char(' ') + message.Subject +
                     QStringLiteral("  <") + message.Newsgroups + QLatin1Char('>');
    }
    lines << QStringLiteral("Total messages=") + QString::number(slot.Batch.size()) << QString();
}

void addMessageSection(QStringList& lines, const DaySlot& slot, const QString& dayName) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    lines << QStringLiteral("Messages made for ") + dayName + QLatin1Char(':');
    // LastIndex is the last valid index, not a count, hence the <= here and the + 1 in the total.
    for (int i = 0; i <= slot.LastIndex(); ++i) {
        const Message& message = slot.Messages[i];
        lines << QStringLiteral("Message #") + QString::number(i + 1)
              << QStringLiteral("Newsgroup(s): ") + message.Newsgroups
              << QStringLiteral("Subject: ") + message.Subject;
        // The cut comes before the split, so line breaks count towards the limit. The pattern
        // tries CR LF first; otherwise the pair would count as two breaks and add an empty line.
        lines << message.Body.left(ReportBodyLimit).split(lineBreak);
        lines << QStringLiteral(" ") << QString();
    }
    lines << QStringLiteral("Total messages=") + QString::number(slot.LastIndex() + 1) << QString();
}

} // namespace

QStringList buildReportLines(const Project& project, const QStringList& dayNames,
                             std::optional<int> day, ReportKind kind, const QDateTime& now) {
    QStringList lines;
    lines << QString() << timeStamped(ReportTitle, now) << QString();
    const int first = day.value_or(0);
    const int last = day.value_or(DayCount - 1);
    // Without a day this runs from 0 to DayCount - 1, and with day 3 just once. A day out of range
    // fails the test at once and leaves the heading alone.
    for (int d = first; d <= last && d >= 0 && d < DayCount; ++d) {
        const QString name = dayNames.value(d);
        if (kind == ReportKind::Batch)
            addBatchSection(lines, project.Days[d], name);
        else
            addMessageSection(lines, project.Days[d], name);
    }
    return lines;
}
