/*
 * Judges texts offered to a list, with checkListEntry returning the first verdict that applies and
 * using duplicateIndex for its repeat test, while looksLikeAddress separately checks the form of
 * an address.
 */
#include "UserList.h"

#include "common/Cp1252.h"
#include "project/Project.h"

ListEntryVerdict checkListEntry(const QStringList& entries, const QString& text) {
    if (text.isEmpty())
        return ListEntryVerdict::Empty;
    if (!cp1252::unencodable(text).isEmpty())
        return ListEntryVerdict::Unencodable;
    if (duplicateIndex(entries, text) >= 0)
        return ListEntryVerdict::Duplicate;
    // Tested last, so a repeat offered to a full list is reported as Duplicate, not as ListFull.
    if (entries.size() >= MaxListCount)
        return ListEntryVerdict::ListFull;
    return ListEntryVerdict::Accepted;
}

qsizetype duplicateIndex(const QStringList& entries, const QString& text) {
    const QString upper = text.toUpper();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].toUpper() == upper)
            return i;
    }
    return -1;
}

bool looksLikeAddress(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    // Covers a missing sign (-1), an empty name (0), a second sign and an empty domain.
    if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1)
        return false;
    static const QString forbidden = QStringLiteral("<>()[],;:\"\\");
    for (const QChar c : address) {
        if (c.isSpace() || c.category() == QChar::Other_Control || forbidden.contains(c))
            return false;
    }
    // "a@b" passes with its single label "b"; "a@b..c" fails on the empty middle label.
    const QStringList labels = address.mid(at + 1).split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty())
            return false;
    }
    return true;
}
