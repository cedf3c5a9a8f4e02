/*
 * Joins picked groups to the newsgroups line and keeps the work group list in order. Sorting and
 * inserting share one comparison that ignores case.
 */
#include "PickerRules.h"

#include <algorithm>

namespace {

bool lessIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString joinNewsgroup(const QString& line, const QString& group) {
    return line.isEmpty() ? group : line + QLatin1Char(',') + group;
}

QStringList sortedWorkGroups(QStringList groups) {
    std::stable_sort(groups.begin(), groups.end(), lessIgnoringCase);
    return groups;
}

bool canAddWorkGroup(const QStringList& shown, const QString& name) {
    return !name.isEmpty() && !shown.contains(name, Qt::CaseSensitive);
}

int workGroupInsertRow(const QStringList& shown, const QString& name) {
    // Needs shown sorted by the same comparison. For b, B, c and the name b the row is 2.
    const auto at = std::upper_bound(shown.begin(), shown.end(), name, lessIgnoringCase);
    return int(at - shown.begin());
}
