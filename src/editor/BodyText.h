#pragma once

#include <QString>

// The project keeps CR LF line breaks in bodies; the body box shows plain lines.
QString BodyForEditor(const QString& stored);
QString BodyForProject(const QString& shown);

// Laying out one very long wrapped line takes the text box seconds; bodies with
// such a line are shown unwrapped.
inline constexpr qsizetype LongestWrappedLine = 10000;
bool HasOversizedLine(QStringView text, qsizetype limit = LongestWrappedLine);
