#pragma once

#include <QDateTime>
#include <QString>

// "text hh:mm:ss mm-dd-yyyy": the form of the posting status lines, the action log
// and the print heading.
QString timeStamped(const QString& text, const QDateTime& when = QDateTime::currentDateTime());

// timeStamped with the current time, for many lines in a row: the clock is read as
// seconds since the epoch, and the local time is worked out and written only when
// that second changes (a posting run stamps two lines for every article).
class LineStamper {
public:
    QString operator()(const QString& text);

private:
    qint64 m_second = -1;
    QString m_stamp; // " hh:mm:ss mm-dd-yyyy" of m_second
};
