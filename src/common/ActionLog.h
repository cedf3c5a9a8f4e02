#pragma once

#include "common/Result.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// "log.txt" in the data folder: Windows-1252 lines ended by CR LF, oldest first.
// Appended lines are quoted and time-stamped; lines the log window writes back
// stay as they are.
//
// Two programs share the file (the window program and tarnwell-post), so every
// append is one whole line in a single write in append mode, and a rewrite of the
// whole file takes the file's lock, reads it as it is then and replaces it; an
// appender that finds the file replaced opens the new one.

inline const QString LogFileName = QStringLiteral("log.txt");
inline const QString LogHeadingText = QStringLiteral("Brannock Newsgroup Poster Log ");

using LogResult = Result<>;

// The reason a log write failed, naming the file: for status lines.
QString LogFailureText(const QString& logPath, const QString& reason);

// Keeps the log open for a run of appends (a posting run's status lines).
class LogAppender {
public:
    explicit LogAppender(QString logPath);

    // Appends one quoted, time-stamped line (the file is created when missing). Line
    // breaks inside the text become blanks.
    LogResult append(const QString& text);
    // The same for a text that carries its time stamp already.
    LogResult appendStamped(const QString& stampedText);
    // The same for several such lines, in one write.
    LogResult appendStamped(const QStringList& stampedLines);

    const QString& path() const { return m_path; }

private:
    bool openIfNeeded();
    LogResult appendLines(const QByteArray& lines);

    QString m_path;
    QFile m_file;
};

// One append, opening and closing the file.
LogResult AppendLog(const QString& logPath, const QString& text);

// The file's lines, quotes kept; ok is false when it cannot be read.
struct LogLines {
    bool ok = false;
    QStringList lines;
};
LogLines readLog(const QString& logPath);

// Replaces the file with exactly these lines.
LogResult writeLog(const QString& logPath, const QStringList& lines);

// Replaces the file with what edit makes of its lines as they are now (none when
// it is missing or unreadable), holding the file's lock from the read to the
// replacement, so no line another program appends meanwhile is lost.
LogResult rewriteLog(const QString& logPath,
                     const std::function<QStringList(const QStringList& current)>& edit);

// Replaces the file with the quoted heading alone; gives the heading unquoted.
QString resetLog(const QString& logPath, LogResult* result = nullptr);

// The log window never deletes its first entry: the heading, or the oldest line.
inline bool isLogEntryDeletable(int row) {
    return row > 0;
}

// One entry of the log window: its text, and the line of the file as the window
// read it (base) that it stands for; -1 for an entry the window made itself (added
// by hand, or the heading of a reset that could not be written).
struct LogRow {
    QString text;
    int baseLine = -1;
};

// What the log window writes back: its entries, with the user's deletions applied
// to the file as it is now (current). Lines appended to the file since the window
// read it (current begins with base) follow the last entry read from the file.
// When the file was rewritten meanwhile, the lines the user deleted are taken out
// of current, one occurrence each, and the window's own entries follow.
QStringList mergeLogEdits(const QStringList& base, const QList<LogRow>& rows,
                          const QStringList& current);
