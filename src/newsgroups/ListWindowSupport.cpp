/*
 * Sets up the parts that list windows share: a modal frame of fixed size centred on its screen,
 * buttons, and list boxes on a model the caller supplies. Selections come back as plain row
 * numbers, in the form that SortedTextModel::removeRowList asks for.
 */
#include "ListWindowSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QScreen>

#include <vector>

namespace listwindow {

void makeSecondaryWindow(QDialog* window, const QString& caption, const QString& objectName) {
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    // With CustomizeWindowHint only the hints named here apply, so the title bar shows a caption
    // but no close button.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window->setModal(true);
}

// Call this once the window's contents are in place, since the size is frozen at the current size
// hint.
void fixAndCentre(QWidget* window) {
    window->adjustSize();
    window->setFixedSize(window->sizeHint());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}

QPushButton* button(const QString& caption, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QListView* sortedListBox(QAbstractItemModel* model, const QString& objectName,
                         const QString& accessibleName, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMinimumSize(300, 320);
    return list;
}

QList<int> selectedRows(const QListView* list) {
    const int count = list->model()->rowCount();
    // Selection ranges come in no promised order. Marking rows first gives them ascending and
    // without repeats: ranges 5-6 and 2-3 become 2, 3, 5, 6.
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
