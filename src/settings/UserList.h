#pragma once

#include <QString>
#include <QStringList>

// What the address and organization windows make of a text offered to their list.
enum class ListEntryVerdict {
    Accepted,
    Empty,       // nothing typed
    Duplicate,   // an entry holds the same text when both are compared in upper case
    ListFull,    // the list is at the project file's 16-bit limit
    Unencodable, // the project file would turn some of its characters into "?"
};

// Blanks count as text; nothing is trimmed.
ListEntryVerdict checkListEntry(const QStringList& entries, const QString& text);

// The position of the entry that equals the text in upper case, or -1.
qsizetype duplicateIndex(const QStringList& entries, const QString& text);

// Whether an address has the form name@domain that the sender's domain is taken
// from: one at sign, a name and a domain without blanks, brackets, quotes or
// separators, and a domain whose dot-separated labels are none of them empty.
bool looksLikeAddress(const QString& address);
