#include "ActionLog.h"

#include "common/Cp1252.h"
#include "common/SafeFile.h"
#include "common/TimeStamp.h"

#include <QDir>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/stat.h>
#endif

namespace {

QByteArray quotedLine(QString stampedText) {
    // One entry per line: a line break inside a status text (a server's reply, say)
    // would split it into a quoted half and a bare half.
    stampedText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    stampedText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray line = "\"";
    cp1252::appendEncoded(line, stampedText);
    line += "\"\r\n";
    return line;
}

QStringList splitLines(const QByteArray& content) {
    QStringList lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        QByteArrayView line(content.constData() + start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(cp1252::decode(line));
        start = end + 1;
    }
    return lines;
}

QByteArray joinLines(const QStringList& lines) {
    QByteArray content;
    for (const QString& line : lines) {
        cp1252::appendEncoded(content, line);
        content += "\r\n";
    }
    return content;
}

// The advisory lock that orders appends and rewrites between programs; held while
// the object lives. Without it (other systems) the rename still keeps every
// rewrite whole, and only the narrow window between a rewrite's read and its
// rename is open.
class FileLock {
public:
    enum Kind { Shared, Exclusive };
    FileLock(QFile& file, Kind kind)
        : m_file(file) {
#ifdef Q_OS_UNIX
        while (::flock(m_file.handle(), kind == Shared ? LOCK_SH : LOCK_EX) != 0 &&
               errno == EINTR) {
        }
#else
        Q_UNUSED(kind);
#endif
    }
    ~FileLock() {
#ifdef Q_OS_UNIX
        ::flock(m_file.handle(), LOCK_UN);
#endif
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    QFile& m_file;
};

// True when the open file is no longer the one at path: a rewrite replaced it (or
// it was removed), and appends must go to the file there now.
bool replacedSinceOpened(const QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    struct stat opened {};
    struct stat named {};
    if (::fstat(file.handle(), &opened) != 0)
        return true;
    if (::stat(QFile::encodeName(path).constData(), &named) != 0)
        return true;
    return opened.st_ino != named.st_ino || opened.st_dev != named.st_dev;
#else
    Q_UNUSED(file);
    Q_UNUSED(path);
    return true; // elsewhere: open the file anew for every line
#endif
}

} // namespace

QString LogFailureText(const QString& logPath, const QString& reason) {
    return QStringLiteral("Cannot write the log %1: %2")
        .arg(QDir::toNativeSeparators(logPath), reason);
}

LogAppender::LogAppender(QString logPath)
    : m_path(std::move(logPath))
    , m_file(m_path) {}

bool LogAppender::openIfNeeded() {
    if (m_file.isOpen())
        return true;
    // Unbuffered: each line leaves in the one write() call that append() makes. The
    // log names the user's groups, subjects and server: a new one is the user's alone.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

LogResult LogAppender::append(const QString& text) {
    return appendStamped(timeStamped(text));
}

LogResult LogAppender::appendStamped(const QString& stampedText) {
    return appendLines(quotedLine(stampedText));
}

LogResult LogAppender::appendStamped(const QStringList& stampedLines) {
    QByteArray lines;
    for (const QString& line : stampedLines)
        lines += quotedLine(line);
    return appendLines(lines);
}

LogResult LogAppender::appendLines(const QByteArray& lines) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!openIfNeeded())
            return {false, m_file.errorString()};
        FileLock lock(m_file, FileLock::Exclusive);
        if (replacedSinceOpened(m_file, m_path)) {
            m_file.close();
            continue;
        }
        const qint64 before = m_file.size();
        if (!writeWhole(m_file, lines)) {
            // Of a line the disk had no room for, nothing stays: the next line, this
            // program's or the other's, must not continue it.
            const QString reason = m_file.errorString();
            m_file.resize(before);
            return {false, reason};
        }
        return {true, {}};
    }
    return {false, QStringLiteral("the file keeps being replaced")};
}

LogResult AppendLog(const QString& logPath, const QString& text) {
    return LogAppender(logPath).append(text);
}

LogLines readLog(const QString& logPath) {
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    FileLock lock(file, FileLock::Shared);
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return {true, splitLines(content)};
}

LogResult writeLog(const QString& logPath, const QStringList& lines) {
    return rewriteLog(logPath, [&lines](const QStringList&) { return lines; });
}

LogResult rewriteLog(const QString& logPath,
                     const std::function<QStringList(const QStringList& current)>& edit) {
    // Opened for writing so that a missing file exists to be locked; it is replaced
    // by the rename below in any case.
    QFile file(logPath);
    QStringList current;
    std::optional<FileLock> lock;
    if (file.open(QIODevice::ReadWrite, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        lock.emplace(file, FileLock::Exclusive);
        current = splitLines(file.readAll());
    }
    const SafeWriteResult r =
        writeFileSafely(logPath, joinLines(edit(current)), FileAccess::OwnerOnlyIfNew);
    return {r.ok, r.error};
}

QString resetLog(const QString& logPath, LogResult* result) {
    const QString heading = timeStamped(LogHeadingText);
    QByteArray quoted = quotedLine(heading);
    quoted.chop(2);
    const LogResult r = rewriteLog(
        logPath, [&quoted](const QStringList&) { return QStringList{cp1252::decode(quoted)}; });
    if (result)
        *result = r;
    return heading;
}

QStringList mergeLogEdits(const QStringList& base, const QList<LogRow>& rows,
                          const QStringList& current) {
    const bool onlyAppended =
        current.size() >= base.size() && std::equal(base.cbegin(), base.cend(), current.cbegin());
    QStringList merged;
    if (onlyAppended) {
        const QStringList appended = current.mid(base.size());
        qsizetype afterLastRead = -1;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].baseLine >= 0)
                afterLastRead = i + 1;
        }
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (i == afterLastRead)
                merged += appended;
            merged.append(rows[i].text);
        }
        if (afterLastRead < 0 || afterLastRead == rows.size())
            merged += appended;
        return merged;
    }

    std::vector<bool> kept(size_t(base.size()), false);
    for (const LogRow& row : rows) {
        if (row.baseLine >= 0 && row.baseLine < base.size())
            kept[size_t(row.baseLine)] = true;
    }
    merged = current;
    for (qsizetype i = 0; i < base.size(); ++i) {
        if (!kept[size_t(i)])
            merged.removeOne(base[i]);
    }
    for (const LogRow& row : rows) {
        if (row.baseLine < 0)
            merged.append(row.text);
    }
    return merged;
}
