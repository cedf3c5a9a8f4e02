#pragma once

#include <QString>

// The project keeps CR LF line breaks in bodies; the body box shows plain lines.
QString bodyForEditor(const QString& stored);
QString bodyForProject(const QString& shown);

// The text a large body is put into the box as. The box keeps one block for every
// paragraph, and a pasted file makes hundreds of thousands of short lines: filling
// the box with them takes seconds. So above BodyGroupingChars, lines are joined in
// paragraphs of BodyParagraphLines by line separators (U+2028), which the box shows
// as line breaks and gives back as "\n" in its plain text.
inline constexpr qsizetype BodyGroupingChars = 64 * 1024;
inline constexpr int BodyParagraphLines = 32;
QString bodyForBox(QString shown);

// Laying out one very long wrapped line takes the text box seconds; bodies with
// such a line are shown unwrapped.
inline constexpr qsizetype LongestWrappedLine = 10000;
bool hasOversizedLine(QStringView text, qsizetype limit = LongestWrappedLine);
