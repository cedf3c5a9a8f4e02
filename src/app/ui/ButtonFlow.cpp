/*
 * Lays items out from left to right and starts a new row when the next one would not fit. One
 * walk, layOut, serves both heightForWidth, which only measures, and setGeometry, which places, so
 * the height promised to Qt matches the height used.
 */
#include "ButtonFlow.h"

#include <QWidget>

// At least 1, because minimumSize steps by this value and a step of 0 would never end.
ButtonFlow::ButtonFlow(int rowLength, QWidget* parent)
    : QLayout(parent)
    , m_rowLength(qMax(1, rowLength)) {}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
ButtonFlow::~ButtonFlow() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ButtonFlow::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int ButtonFlow::count() const {
    return int(m_items.size());
}

QLayoutItem* ButtonFlow::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem* ButtonFlow::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations ButtonFlow::expandingDirections() const {
    return {};
}

bool ButtonFlow::hasHeightForWidth() const {
    return true;
}

int ButtonFlow::heightForWidth(int width) const {
    return layOut(QRect(0, 0, width, 0), false);
}

QSize ButtonFlow::minimumSize() const {
    // The widest run of rowLength buttons sets the least width; the height is
    // what the buttons take at that width.
    int widest = 0;
    for (qsizetype start = 0; start < m_items.size(); start += m_rowLength) {
        int row = 0;
        for (qsizetype i = start; i < qMin(m_items.size(), start + m_rowLength); ++i)
            row += m_items[i]->sizeHint().width() + (i > start ? spacing() : 0);
        widest = qMax(widest, row);
    }
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// The preferred size is a single row with no wrapping.
QSize ButtonFlow::sizeHint() const {
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        width += item->sizeHint().width() + (width > 0 ? spacing() : 0);
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void ButtonFlow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    layOut(rect, true);
}

// With width 200, no margins, spacing 4 and three 80 by 30 buttons, the third would end at 248, so
// it wraps to y 34 and the result is 64.
int ButtonFlow::layOut(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize size = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1. The first item of a row
        // never wraps, even if too wide.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        rowHeight = qMax(rowHeight, size.height());
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}
