/*
 * Converts message bodies between the stored CR LF breaks and the box's LF breaks, and prepares
 * large ones for display. Text with no break to convert comes back as it is. A lone LF in a stored
 * body reaches the editor unchanged and returns as CR LF.
 */
#include "BodyText.h"

#include <algorithm>

// Both directions copy the text once, span by span between line breaks: a body
// can hold a pasted file of hundreds of thousands of lines.
QString bodyForEditor(const QString& stored) {
    qsizetype at = stored.indexOf(QStringLiteral("\r\n"));
    if (at < 0)
        return stored;
    // Dropping each CR can only shorten the text, so the stored size is room enough; the truncate
    // below cuts the unused rest.
    QString shown(stored.size(), Qt::Uninitialized);
    QChar* out = shown.data();
    qsizetype from = 0;
    for (; at >= 0; at = stored.indexOf(QStringLiteral("\r\n"), at + 2)) {
        out = std::copy(stored.constData() + from, stored.constData() + at, out);
        *out++ = QLatin1Char('\n');
        from = at + 2;
    }
    out = std::copy(stored.constData() + from, stored.constData() + stored.size(), out);
    shown.truncate(out - shown.constData());
    return shown;
}

QString bodyForProject(const QString& shown) {
    const qsizetype breaks = shown.count(QLatin1Char('\n'));
    if (breaks == 0)
        return shown;
    // Each LF becomes two characters, so this size is exact and needs no truncate.
    QString stored(shown.size() + breaks, Qt::Uninitialized);
    QChar* out = stored.data();
    qsizetype from = 0;
    for (qsizetype at = shown.indexOf(QLatin1Char('\n')); at >= 0;
         at = shown.indexOf(QLatin1Char('\n'), at + 1)) {
        out = std::copy(shown.constData() + from, shown.constData() + at, out);
        *out++ = QLatin1Char('\r');
        *out++ = QLatin1Char('\n');
        from = at + 1;
    }
    std::copy(shown.constData() + from, shown.constData() + shown.size(), out);
    return stored;
}

QString bodyForBox(QString shown) {
    if (shown.size() <= BodyGroupingChars)
        return shown;
    const QChar separator(QChar::LineSeparator);
    int lines = 0;
    for (qsizetype at = shown.indexOf(QLatin1Char('\n')); at >= 0;
         at = shown.indexOf(QLatin1Char('\n'), at + 1)) {
        // Breaks 32, 64 and so on stay real. One character replaces another, so the positions
        // still to be searched do not shift.
        if (++lines % BodyParagraphLines != 0)
            shown[at] = separator;
    }
    return shown;
}

bool hasOversizedLine(QStringView text, qsizetype limit) {
    qsizetype start = 0;
    // Once no more than limit characters remain, no line among them can exceed it.
    while (start + limit < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            return text.size() - start > limit;
        if (end - start > limit)
            return true;
        start = end + 1;
    }
    return false;
}
