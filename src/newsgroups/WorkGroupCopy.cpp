/*
 * Turns master list items into work group names and adds the new ones up to a limit. Existing work
 * groups keep their places and new names follow in master list order; a set of the names present
 * spares a search of the list for each one.
 */
#include "WorkGroupCopy.h"

#include "newsgroups/GroupLine.h"

#include <QCoreApplication>
#include <QSet>

QStringList workGroupNamesOf(const QStringList& masterItems) {
    QStringList names;
    names.reserve(masterItems.size());
    for (const QString& item : masterItems) {
        QString name = GroupNameOf(item);
        if (!name.isEmpty())
            names.append(std::move(name));
    }
    return names;
}

WorkGroupsAdded addAllToWorkGroups(const QStringList& workGroups, const QStringList& masterItems) {
    WorkGroupsAdded added{workGroups, 0};
    QSet<QString> present(workGroups.cbegin(), workGroups.cend());
    for (QString& name : workGroupNamesOf(masterItems)) {
        if (present.contains(name))
            continue;
        // The loop goes on when the list is full, to count what is left out: with 2 places free
        // and 5 new names, 2 are added and notCopied is 3.
        if (added.names.size() >= WorkGroupLimit) {
            ++added.notCopied;
            continue;
        }
        present.insert(name);
        added.names.append(std::move(name));
    }
    return added;
}

bool isDuplicateByWalk(const QStringList& workGroups, const QString& name) {
    for (const QString& entry : workGroups) {
        const int order = QString::compare(entry, name, Qt::CaseSensitive);
        if (order == 0)
            return true;
        // The walk ends at the first entry that sorts after the name, so the answer depends on the
        // order: in a, c, b a search for b stops at c and gives false.
        if (order > 0)
            return false;
    }
    return false;
}

QString WorkGroupsFullText(qsizetype notCopied) {
    return QCoreApplication::translate("WorkGroupCopy",
                                       "The work groups are full: they hold at most %1 "
                                       "newsgroups.\n\n%2 newsgroup(s) were not copied.")
        .arg(WorkGroupLimit)
        .arg(notCopied);
}
