#pragma once

#include <QString>

class QWidget;

// The characters as a message names them: "Ж" (U+0416), "λ" (U+03BB).
QString namedCharacters(const QString& characters);

// The message that refuses a text because the files cannot hold some of its
// characters.
QString UnencodableText(const QString& characters);

// True when every character of the text has a code in the files' single-byte code
// page; otherwise says which characters it lacks, in a message box over parent
// titled title, and returns false.
bool acceptSingleByteText(QWidget* parent, const QString& title, const QString& text);
