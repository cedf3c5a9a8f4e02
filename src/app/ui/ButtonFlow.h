#pragma once

#include <QLayout>
#include <QList>

// A row of buttons that wraps onto further rows when the window is too narrow
// for one: one row on a wide screen, never narrower than rowLength buttons side
// by side (so never more rows than the buttons need at that length).
class ButtonFlow : public QLayout {
public:
    explicit ButtonFlow(int rowLength, QWidget* parent = nullptr);
    ~ButtonFlow() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out left to right within width, wrapping as needed; places
    // them only when place is set. Returns the height used.
    int layOut(const QRect& rect, bool place) const;

    int m_rowLength;
    QList<QLayoutItem*> m_items;
};
