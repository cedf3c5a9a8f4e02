#pragma once

#include <QDateTime>
#include <QString>

// "text hh:mm:ss mm-dd-yyyy": the form of the posting status lines, the action log
// and the print heading.
QString timeStamped(const QString& text, const QDateTime& when = QDateTime::currentDateTime());
