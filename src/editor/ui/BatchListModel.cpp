/*
 * Presents one day's batch to the views without a copy of its own: reads go straight to the
 * project, and changes go through the day rules between the model's begin and end calls. The
 * project must outlive the model, which holds a reference to it.
 */
#include "BatchListModel.h"

#include "editor/DayRules.h"

BatchListModel::BatchListModel(Project& project, int day, QObject* parent)
    : QAbstractListModel(parent)
    , m_project(project)
    , m_day(day) {}

int BatchListModel::rowCount(const QModelIndex& parent) const {
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(slot().Batch.size());
}

QVariant BatchListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return slot().Batch.at(index.row());
    return {};
}

bool BatchListModel::addToBatch(int p, const QString& subject, const QString& newsgroups) {
    DaySlot& day = slot();
    // Checked before the insertion is announced, because a begun insertion must be followed by a
    // real one.
    if (!canAddToBatch(day, p))
        return false;
    const int row = int(day.Batch.size());
    beginInsertRows({}, row, row);
    AddToBatch(day, p, subject, newsgroups);
    endInsertRows();
    return true;
}

void BatchListModel::removeEntry(int row) {
    if (row < 0 || row >= slot().Batch.size())
        return;
    beginRemoveRows({}, row, row);
    slot().Batch.removeAt(row);
    endRemoveRows();
}

void BatchListModel::refreshEntries(int p, const QString& subject, const QString& newsgroups) {
    if (slot().Batch.isEmpty())
        return;
    // Entries are replaced at their places, so these rows are still right when the signals go out.
    const QList<int> rows = RefreshBatchEntries(slot(), p, subject, newsgroups);
    for (int row : rows)
        emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

void BatchListModel::deleteMessage(int p) {
    // A deletion can remove and renumber entries anywhere in the list, so the whole model is
    // reset, which also clears a view's selection.
    beginResetModel();
    DeleteMessage(slot(), p);
    endResetModel();
}

// Changes no data itself; it makes the views read the batch again after it was replaced elsewhere.
void BatchListModel::reload() {
    beginResetModel();
    endResetModel();
}
