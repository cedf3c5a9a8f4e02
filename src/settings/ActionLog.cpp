/*
 * Keeps a text log on disk, by appending single entries or by replacing the whole file. New
 * entries and the heading pass through quotedLine(), while lines given to WriteLog() are stored
 * without added quotes. Appending goes straight to the file; replacement goes through
 * WriteFileSafely(). Failures come back as results with the error text.
 */
#include "ActionLog.h"

#include "common/Cp1252.h"
#include "common/SafeFile.h"
#include "common/TimeStamp.h"

#include <QFile>

namespace {

QByteArray quotedLine(QString stampedText) {
    // One entry per line: a line break inside a status text (a server's reply, say)
    // would split it into a quoted half and a bare half.
    stampedText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // A CR LF pair turns into two blanks, so "a\r\nb" is stored as "a  b".
    stampedText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray line = "\"";
    cp1252::appendEncoded(line, stampedText);
    line += "\"\r\n";
    return line;
}

} // namespace

LogResult AppendLog(const QString& logPath, const QString& text) {
    QFile file(logPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {false, file.errorString()};
    const QByteArray line = quotedLine(TimeStamped(text));
    // The write is buffered: a full disk only shows when the bytes leave the buffer.
    if (file.write(line) != line.size() || !file.flush())
        return {false, file.errorString()};
    file.close();
    // Closing can fail too, so the error is looked at once more before success is reported.
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString()};
    return {true, {}};
}

LogLines ReadLog(const QString& logPath) {
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    LogLines result{true, {}};
    qsizetype start = 0;
    // Content "a\r\nb" gives "a" from bytes 0 to 1, with the CR chopped, then "b" from byte 3 to
    // the end. A final line break adds no empty entry, because start then equals the size.
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        QByteArrayView line(content.constData() + start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        result.lines.append(cp1252::decode(line));
        start = end + 1;
    }
    return result;
}

LogResult WriteLog(const QString& logPath, const QStringList& lines) {
    QByteArray content;
    for (const QString& line : lines) {
        cp1252::appendEncoded(content, line);
        content += "\r\n";
    }
    const SafeWriteResult r = WriteFileSafely(logPath, content);
    return {r.ok, r.error};
}

QString ResetLog(const QString& logPath, LogResult* result) {
    const QString heading = TimeStamped(LogHeadingText);
    const SafeWriteResult r = WriteFileSafely(logPath, quotedLine(heading));
    // The outcome is optional: the heading is returned even when writing failed, and a caller that
    // passes no result does not learn of it.
    if (result)
        *result = {r.ok, r.error};
    return heading;
}
