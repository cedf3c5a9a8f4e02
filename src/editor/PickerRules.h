#pragma once

#include <QString>
#include <QStringList>

// The rules of the newsgroup picker: how a picked group joins the newsgroups
// line, and how the work groups list takes a new name.

// The newsgroups line with group added: the group alone on an empty line, else
// after a ",".
QString joinNewsgroup(const QString& line, const QString& group);

// The work groups as the picker's list shows them: sorted without regard to
// case, equal names in their former order.
QStringList sortedWorkGroups(QStringList groups);

// Whether name may be added to the list: not empty, and not there already with
// exactly that spelling.
bool canAddWorkGroup(const QStringList& shown, const QString& name);

// The row at which a sorted list box puts name: after every entry that sorts
// before or equal to it, without regard to case.
int workGroupInsertRow(const QStringList& shown, const QString& name);
