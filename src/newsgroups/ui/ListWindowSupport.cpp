/*
 * Sets up the caption, list boxes and selection reading that the newsgroup windows have in common,
 * so that a copy or a deletion in them works from the same kind of row list.
 */
#include "ListWindowSupport.h"

#include "common/ui/Ask.h"

#include "common/ui/WindowFrame.h"

#include <QCoreApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include <vector>

namespace listwindow {

void makeSecondaryWindow(QDialog* window, const QString& caption, const QString& objectName) {
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    makeSecondaryWindow(window);
}

QListView* sortedListBox(QAbstractItemModel* model, const QString& objectName,
                         const QString& accessibleName, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    // With equal row heights the view need not measure each row, which matters for a list of very
    // many groups.
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMinimumSize(160, 80);
    return list;
}

void tellNothingSelected(QWidget* window) {
    tell(window, QMessageBox::Information, window->windowTitle(),
         QCoreApplication::translate(
             "ListWindowSupport", "No newsgroup is selected. Select the newsgroups to copy first."))
        ->setObjectName(QStringLiteral("nothingSelectedBox"));
}

// The selection comes as ranges in no promised order, so each row is first marked in a flag per
// row and the flags are then read from the top. Ranges 5-6 and 2-3 give 2, 3, 5, 6. An empty model
// gives an empty list.
QList<int> selectedRows(const QListView* list) {
    const int count = list->model()->rowCount();
    std::vector<bool> marked(size_t(count), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom() && row < count; ++row)
            marked[size_t(row)] = true;
    }
    QList<int> rows;
    for (int row = 0; row < count; ++row) {
        if (marked[size_t(row)])
            rows.append(row);
    }
    return rows;
}

} // namespace listwindow
