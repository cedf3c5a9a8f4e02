#pragma once

#include "project/Project.h"

#include <QString>
#include <QStringList>

// The rules by which master list items become work groups.

// The work groups hold at most this many names, as every list of the project file.
inline constexpr qsizetype WorkGroupLimit = MaxListCount;

// The names of every item, in item order, for a copy of the whole master list:
// no duplicate test, since that copy starts from empty work groups. Items that
// give an empty name are left out.
QStringList workGroupNamesOf(const QStringList& masterItems);

// The work groups after a copy of the whole master list: those there stay, and
// every name not yet among them is added (in item order) while there is room;
// notCopied counts the names left out for want of room. The result is unsorted.
struct WorkGroupsAdded {
    QStringList names;
    qsizetype notCopied = 0;
};
WorkGroupsAdded addAllToWorkGroups(const QStringList& workGroups, const QStringList& masterItems);

// The duplicate test of a partial copy: walk the work groups from the first; an
// entry equal to name (case counts) is a duplicate, and an entry greater than it
// by character codes ends the walk without one.
bool isDuplicateByWalk(const QStringList& workGroups, const QString& name);

// What the user is told when a copy stopped at the limit; notCopied names were left out.
QString WorkGroupsFullText(qsizetype notCopied);
