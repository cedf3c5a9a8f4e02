#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;
class QDialog;
class QListView;
class QPushButton;
class QWidget;

// What the newsgroup window and its two search windows share.
namespace listwindow {

// A modal secondary window: title bar without a close box, left only through its buttons.
void makeSecondaryWindow(QDialog* window, const QString& caption, const QString& objectName);

// A list box over a sorted model with extended multiple selection.
QListView* sortedListBox(QAbstractItemModel* model, const QString& objectName,
                         const QString& accessibleName, QWidget* parent);

// Says that a copy has nothing to copy until newsgroups are selected.
void tellNothingSelected(QWidget* window);

// The selected rows, ascending and without repeats.
QList<int> selectedRows(const QListView* list);

} // namespace listwindow
