#pragma once

#include <QString>
#include <QStringList>

// The rule of the address and organization windows: an empty text is not added,
// nor one that an entry already holds when both are compared in upper case.
// Blanks count as text. A list at the project file's 16-bit limit takes no more.
bool ListAcceptsEntry(const QStringList& entries, const QString& text);
