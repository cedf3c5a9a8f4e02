#include "SortedTextModel.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Sorts items and keys together, stably, by key.
void sortByKey(QStringList& items, QStringList& keys) {
    const auto less = [&](qsizetype a, qsizetype b) { return keys[a] < keys[b]; };
    std::vector<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    QStringList sortedItems, sortedKeys;
    sortedItems.reserve(items.size());
    sortedKeys.reserve(items.size());
    for (qsizetype i : order) {
        sortedItems.append(std::move(items[i]));
        sortedKeys.append(std::move(keys[i]));
    }
    items = std::move(sortedItems);
    keys = std::move(sortedKeys);
}

QStringList keysOf(const QStringList& items) {
    QStringList keys;
    keys.reserve(items.size());
    for (const QString& item : items)
        keys.append(item.toCaseFolded());
    return keys;
}

} // namespace

int SortedTextModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SortedTextModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_items[index.row()];
    return {};
}

void SortedTextModel::setItems(QStringList items) {
    setSortedItems(sortedItems(std::move(items)));
}

SortedTextModel::SortedItems SortedTextModel::sortedItems(QStringList items) {
    QStringList keys = keysOf(items);
    if (!std::is_sorted(keys.cbegin(), keys.cend()))
        sortByKey(items, keys);
    return {std::move(items), std::move(keys)};
}

void SortedTextModel::setSortedItems(SortedItems sorted) {
    beginResetModel();
    m_items = std::move(sorted.items);
    m_keys = std::move(sorted.keys);
    endResetModel();
}

int SortedTextModel::insertSorted(const QString& item) {
    QString key = item.toCaseFolded();
    const int row = int(std::upper_bound(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin());
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    m_keys.insert(row, std::move(key));
    endInsertRows();
    return row;
}

void SortedTextModel::mergeSorted(SortedItems sorted) {
    QStringList& batch = sorted.items;
    QStringList& keys = sorted.keys;
    if (batch.isEmpty())
        return;

    // The usual case while a sorted list streams in: everything goes after the end.
    if (m_keys.isEmpty() || !(keys.first() < m_keys.last())) {
        const int first = int(m_items.size());
        beginInsertRows({}, first, first + int(batch.size()) - 1);
        m_items.append(std::move(batch));
        m_keys.append(std::move(keys));
        endInsertRows();
        return;
    }

    // Merged from the back into the list's own storage, grown in place: only the
    // items after the first one that moves are touched, and no second list of a
    // hundred thousand is allocated. A change of layout, not a reset: a view keeps
    // its selection, current item and scrolling when a few groups land mid-list.
    const QModelIndexList persistent = persistentIndexList();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    qsizetype a = m_items.size();
    qsizetype b = batch.size();
    // Where each listed item goes, kept only while something points at one.
    QList<int> newRow;
    if (!persistent.isEmpty()) {
        newRow.resize(a);
        std::iota(newRow.begin(), newRow.end(), 0);
    }
    m_items.resize(a + b);
    m_keys.resize(a + b);
    QString* items = m_items.data();
    QString* itemKeys = m_keys.data();
    for (qsizetype out = a + b; b > 0;) {
        --out;
        // On equal keys the items already listed stay first.
        if (a > 0 && keys[b - 1] < itemKeys[a - 1]) {
            --a;
            items[out] = std::move(items[a]);
            itemKeys[out] = std::move(itemKeys[a]);
            if (!newRow.isEmpty())
                newRow[a] = int(out);
        } else {
            --b;
            items[out] = std::move(batch[b]);
            itemKeys[out] = std::move(keys[b]);
        }
    }
    if (!persistent.isEmpty()) {
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& from : persistent)
            moved.append(index(newRow.at(from.row()), from.column()));
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void SortedTextModel::removeRowList(const QList<int>& rows) {
    // From the last row to the first, a run of neighbouring rows at a time.
    qsizetype i = rows.size() - 1;
    while (i >= 0) {
        const int last = rows[i];
        int first = last;
        while (i > 0 && rows[i - 1] == first - 1)
            first = rows[--i];
        --i;
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        m_keys.remove(first, last - first + 1);
        endRemoveRows();
    }
}

SortedTextModel::SortedItems SortedTextModel::takeItems() {
    if (m_items.isEmpty())
        return {};
    beginResetModel();
    SortedItems taken{std::exchange(m_items, {}), std::exchange(m_keys, {})};
    endResetModel();
    return taken;
}

void SortedTextModel::clear() {
    takeItems();
}
