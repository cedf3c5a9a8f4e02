#pragma once

#include <QString>
#include <QStringList>

// "log.txt" in the data folder: Windows-1252 lines ended by CR LF, oldest first.
// Appended lines are quoted and time-stamped; lines the log window writes back
// stay as they are.

inline const QString LogFileName = QStringLiteral("log.txt");
inline const QString LogHeadingText = QStringLiteral("Brannock Newsgroup Poster Log ");

struct LogResult {
    bool ok = false;
    QString error;
};

// Appends one quoted, time-stamped line (the file is created when missing). Line
// breaks inside the text become blanks.
LogResult AppendLog(const QString& logPath, const QString& text);

// The file's lines, quotes kept; ok is false when it cannot be read.
struct LogLines {
    bool ok = false;
    QStringList lines;
};
LogLines ReadLog(const QString& logPath);

// Replaces the file with exactly these lines.
LogResult WriteLog(const QString& logPath, const QStringList& lines);

// Replaces the file with the quoted heading alone; gives the heading unquoted.
QString ResetLog(const QString& logPath, LogResult* result = nullptr);

// The log window never deletes its first entry: the heading, or the oldest line.
inline bool IsLogEntryDeletable(int row) {
    return row > 0;
}
