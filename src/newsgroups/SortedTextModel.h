#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

// The items of a sorted list box: ascending without regard to case, an added item
// taking its sorted place after the items that equal it. Built for lists of a
// hundred thousand items: whole lists and batches go in at once, and the order is
// kept by comparing case-folded keys.
class SortedTextModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& items() const { return m_items; }
    // The case-folded items the order follows, row for row.
    const QStringList& keys() const { return m_keys; }
    qsizetype size() const { return m_items.size(); }

    void setItems(QStringList items);

    // Items in the model's order with their sort keys: the costly part of setItems,
    // which a worker thread can do for a long list.
    struct SortedItems {
        QStringList items;
        QStringList keys;
    };
    static SortedItems sortedItems(QStringList items);
    void setSortedItems(SortedItems sorted);
    // Returns the row the item went to.
    int insertSorted(const QString& item);
    // A batch in the model's order (see sortedItems): only the merge is left to the
    // model's thread.
    void mergeSorted(SortedItems batch);
    // rows ascending, without repeats.
    void removeRowList(const QList<int>& rows);
    void clear();
    // Empties the model and hands its items over, to be let go elsewhere: freeing a
    // hundred thousand strings takes the thread that does it tens of milliseconds.
    SortedItems takeItems();

private:
    QStringList m_items;
    QStringList m_keys; // case-folded items, in the same order
};
