#pragma once

#include <QElapsedTimer>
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

// Tells a long loop when to hand control back to the event loop (every ~15 ms).
class TimeSlice {
public:
    TimeSlice() { m_clock.start(); }
    bool due() {
        if (m_clock.elapsed() < 15)
            return false;
        m_clock.restart();
        return true;
    }

private:
    QElapsedTimer m_clock;
};

} // namespace listwindow
