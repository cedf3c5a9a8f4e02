/*
 * Sizes and places windows within the screen, and sets up how secondary windows look and close.
 * Two event filters, each a child of the window it watches, do what must wait for an event: one
 * fits the window when it is first shown, the other turns Escape into a click. fitOnScreen resizes
 * before it calls centreOnScreen, which works from the outer size.
 */
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

// The room the window manager's frame takes around the window's contents.
QSize frameExtra(const QWidget& window) {
    return window.frameGeometry().size() - window.geometry().size();
}

// Acts once: it stops filtering before it fits the window, so later shows keep whatever size the
// window has by then. deleteLater() is needed because the object's own eventFilter is still
// running.
class FirstShowFit : public QObject {
public:
    FirstShowFit(QWidget& window, QSize preferred)
        : QObject(&window)
        , m_preferred(preferred) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            window->removeEventFilter(this);
            fitOnScreen(*window, m_preferred);
            deleteLater();
        }
        return false;
    }

private:
    QSize m_preferred;
};

// A plain Escape is swallowed even when the button is gone, disabled or hidden, so it does not
// reach the window's own handling, such as QDialog's reject(). Escape with a modifier passes
// through.
class EscapeClicks : public QObject {
public:
    EscapeClicks(QWidget& window, QAbstractButton* button)
        : QObject(&window)
        , m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        if (m_button && m_button->isEnabled() && m_button->isVisible())
            m_button->click();
        return true;
    }

private:
    // Becomes null if the button is destroyed before the window.
    QPointer<QAbstractButton> m_button;
};

} // namespace

QRect availableArea(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void centreOnScreen(QWidget& window) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    const QSize outer = window.frameGeometry().size();
    // Half the spare room goes on each side: an area 1920 wide and a window 800 wide give 560. A
    // window larger than the area starts at the area's top left corner.
    const int x = area.x() + qMax(0, (area.width() - outer.width()) / 2);
    const int y = area.y() + qMax(0, (area.height() - outer.height()) / 2);
    window.move(x, y);
}

void fitOnScreen(QWidget& window, QSize preferred) {
    // Brings the layout up to date, so that the size hint and minimum size read below match the
    // current contents.
    if (QLayout* layout = window.layout())
        layout->activate();
    if (preferred.isEmpty())
        preferred = window.sizeHint();
    const QRect area = availableArea(window);
    if (!area.isEmpty())
        preferred = preferred.boundedTo(area.size() - frameExtra(window));
    // The minimum size is applied last and so wins over the screen's limit.
    window.resize(preferred.expandedTo(window.minimumSize()));
    centreOnScreen(window);
}

// Measures the window as if part had partSize, then restores the part's limits; the window itself
// is not resized here.
QSize naturalSizeWith(QWidget& window, QWidget& part, QSize partSize) {
    const QSize least = part.minimumSize();
    const QSize most = part.maximumSize();
    part.setFixedSize(partSize);
    QSize natural = window.sizeHint();
    if (QLayout* layout = window.layout()) {
        // Drops hints cached before the part's size changed.
        layout->invalidate();
        natural = layout->totalSizeHint();
    }
    part.setMinimumSize(least);
    part.setMaximumSize(most);
    return natural;
}

void fitOnFirstShow(QWidget& window, QSize preferred) {
    window.installEventFilter(new FirstShowFit(window, preferred));
}

void makeSecondaryWindow(QWidget* window) {
    window->setWindowModality(Qt::ApplicationModal);
    // These flags leave a title bar without a close button. setWindowFlags() hides a visible
    // widget, so call this before showing the window.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void leaveOnEscape(QWidget& window, QAbstractButton* leavingButton) {
    window.installEventFilter(new EscapeClicks(window, leavingButton));
}

QPushButton* namedButton(const QString& caption, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press this
    // one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
