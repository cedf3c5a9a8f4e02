/*
 * Inspects the widget tree of a window and returns what it finds as lists of text, so that a test
 * can compare them with an empty list or read them in a failure message. The mnemonic and fit
 * checks share one choice of widgets, shownControls(), while shownTexts() walks the children
 * itself and also takes in the parts of composite controls. These only read the window, and the
 * fit check needs its layout done, as it compares real geometry. tabOrder() differs: it sends key
 * presses and leaves the focus where they took it.
 */
#include "KeyboardChecks.h"

#include "common/ui/WindowFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <map>

namespace KeyboardChecks {
namespace {

// Names a widget in a problem line by class, object name and raw caption: a button "ok" reads
// QPushButton ok "&OK". The marker stays in, so the reader sees which mnemonic was meant.
QString describe(const QWidget* widget) {
    QString name = widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        name += QStringLiteral(" \"") + button->text() + u'"';
    else if (const auto* label = qobject_cast<const QLabel*>(widget))
        name += QStringLiteral(" \"") + label->text() + u'"';
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// A container is a control to check in its own right, but lying inside one does not make a widget
// a part of it; shownControls() needs that distinction.
bool isContainer(const QWidget* widget) {
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget) ||
           qobject_cast<const QStatusBar*>(widget);
}

// qobject_cast also matches subclasses, so a window's own button or list classes count without
// being named here. A plain QWidget that only holds a layout does not count.
bool isControl(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QMenuBar*>(widget) ||
           isContainer(widget);
}

// The controls the window itself lays out: not the parts of a composite control
// (the scroll bars of a list, the arrows of a spin box, the tabs' scroll buttons).
QList<QWidget*> shownControls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show if the window did, so an explicitly
        // hidden control is left out. isWindow() drops dialogs and menus that are mere children by
        // ownership.
        if (!widget->isVisibleTo(window) || widget->isWindow() || !isControl(widget))
            continue;
        // One hit among the ancestors is enough to make the widget a part: an object name of Qt's
        // own starting with "qt_", a control that is no container, or another window. The line
        // edit in a spin box goes, a label in a group box stays.
        bool part = false;
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            part = part || up->objectName().startsWith(QLatin1String("qt_")) ||
                   (isControl(up) && !isContainer(up)) || up->isWindow();
        if (!part)
            controls.append(widget);
    }
    return controls;
}

// Returns the mnemonic in upper case, so that "&Save" and "&send" are seen to clash on S; a null
// QChar means there is none.
QChar mnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        // Steps over the second half of "&&", which stands for a plain ampersand. Otherwise
        // "&&File" would give F, taken from the second one. "Save && &Exit" gives E.
        ++i;
    }
    return {};
}

bool hasLetterOrDigit(const QString& text) {
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

// Adds to problems for one menu and, by recursion, its submenus. The map is local to each call
// because only items open in the same menu compete for a key: E in a submenu does not clash with E
// in its parent.
void checkMenu(QMenu* menu, QStringList& problems) {
    std::map<QChar, QString> used;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QChar key = mnemonicOf(action->text());
        const QString where = menu->title() + QStringLiteral(" > ") + action->text();
        // emplace() leaves an existing entry alone, so it->second still names the first holder of
        // the key and the message can show both places.
        if (key.isNull())
            problems << QStringLiteral("no mnemonic: menu item ") + where;
        else if (auto [it, fresh] = used.emplace(key, where); !fresh)
            problems << QStringLiteral("mnemonic %1 twice: %2 and %3").arg(key, it->second, where);
        if (action->menu())
            checkMenu(action->menu(), problems);
    }
}

} // namespace

QString plainCaption(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after the marker is copied without a look, which turns "&&" into one "&"
        // and "E&xit" into "Exit". An ampersand at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

QStringList mnemonicProblems(QWidget* window) {
    QStringList problems;
    std::map<QChar, QString> used;
    // Buttons, labels and menu titles all claim keys from the one map, as Alt with a letter
    // reaches them all from the same window. The first to claim a key keeps it, and each later one
    // is reported against it.
    auto claim = [&](const QString& caption, const QString& where) {
        const QChar key = mnemonicOf(caption);
        if (key.isNull())
            problems << QStringLiteral("no mnemonic: ") + where;
        else if (auto [it, fresh] = used.emplace(key, where); !fresh)
            problems << QStringLiteral("mnemonic %1 twice: %2 and %3").arg(key, it->second, where);
    };
    // A screen reader reads an accessible name as it is: "&Mon" is read "ampersand Mon".
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // Looks at every child, hidden ones and parts of composite controls too, unlike the loop
        // below.
        if (!mnemonicOf(widget->accessibleName()).isNull())
            problems << QStringLiteral("mnemonic in the accessible name \"%1\": %2")
                            .arg(widget->accessibleName(), describe(widget));
    }
    for (QWidget* widget : shownControls(window)) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const auto* tool = qobject_cast<QToolButton*>(button);
            if (tool && tool->defaultAction() && !tool->defaultAction()->shortcut().isEmpty())
                continue; // a formatting button with its own key
            // The marker is removed first, so the test sees only what the user reads. A button
            // with "+" or just an icon has no letter to press, and is asked for an accessible name
            // instead of a mnemonic.
            if (!hasLetterOrDigit(plainCaption(button->text()))) {
                if (button->accessibleName().isEmpty())
                    problems << QStringLiteral("no accessible name: ") + describe(button);
                continue;
            }
            claim(button->text(), describe(button));
        } else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            claim(label->text(), describe(label));
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            // The titles join the window's map, while the items below them are checked by
            // checkMenu() with maps of their own.
            for (QAction* action : bar->actions()) {
                claim(action->text(), QStringLiteral("menu ") + action->text());
                if (action->menu())
                    checkMenu(action->menu(), problems);
            }
        }
    }
    return problems;
}

QStringList fitProblems(QWidget* window) {
    QStringList problems;
    // frameGeometry() includes the title bar and borders, so a window whose contents fit can still
    // be reported for its frame.
    const QRect area = availableArea(*window);
    if (!area.contains(window->frameGeometry()))
        problems << QStringLiteral("window %1 at %2,%3 %4x%5 outside the available area %6,%7 "
                                   "%8x%9")
                        .arg(window->objectName())
                        .arg(window->frameGeometry().x())
                        .arg(window->frameGeometry().y())
                        .arg(window->frameGeometry().width())
                        .arg(window->frameGeometry().height())
                        .arg(area.x())
                        .arg(area.y())
                        .arg(area.width())
                        .arg(area.height());
    const QList<QWidget*> controls = shownControls(window);
    for (QWidget* control : controls) {
        // geometry() is relative to the parent, so the corner is mapped to the window before the
        // comparison. The parent's rectangle is tried only when the window's test passed, which
        // gives one message for a control that fails both.
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        if (!window->rect().contains(inWindow))
            problems << QStringLiteral("outside the window: ") + describe(control);
        else if (!control->parentWidget()->rect().contains(control->geometry()))
            problems << QStringLiteral("clipped by its frame: ") + describe(control);
        const QSize least = control->minimumSizeHint();
        const auto* label = qobject_cast<QLabel*>(control);
        // A wrapping label has no fixed least height: the narrower it is, the more lines it needs.
        // It is therefore measured by heightForWidth() at its present width and left out of the
        // height test below, though its width is still tested.
        const bool wraps = label && label->wordWrap();
        if (wraps && control->height() < label->heightForWidth(control->width()))
            problems << QStringLiteral("wrapped text cut off at %1x%2, needs height %3: ")
                                .arg(control->width())
                                .arg(control->height())
                                .arg(label->heightForWidth(control->width())) +
                            describe(control);
        // An invalid hint means that the widget states no smallest size. A button of 60x20 whose
        // hint is 75x23 is reported as squeezed to 60x20 below 75x23.
        if (least.isValid() &&
            (control->width() < least.width() || (!wraps && control->height() < least.height())))
            problems << QStringLiteral("squeezed to %1x%2 below %3x%4: ")
                                .arg(control->width())
                                .arg(control->height())
                                .arg(least.width())
                                .arg(least.height()) +
                            describe(control);
    }
    // Starting j after i takes each pair once. Only siblings are compared, since their geometries
    // share the parent's coordinates; a group box and the controls in it are thus no overlap.
    // Edges that merely touch do not intersect.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                problems << QStringLiteral("overlap: ") + describe(a) + QStringLiteral(" and ") +
                                describe(b);
        }
    }
    return problems;
}

QList<ShownText> shownTexts(QWidget* window) {
    QList<ShownText> texts;
    // Drops empty texts, so the callers below can pass whatever a widget returns. Texts are kept
    // raw, with their mnemonic markers.
    const auto add = [&texts](const QWidget* widget, const QString& what, const QString& text) {
        if (!text.isEmpty())
            texts.append({describe(widget) + u' ' + what, text});
    };
    const auto addMenu = [&](const QWidget* owner, const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            add(owner, QStringLiteral("menu item"), action->text());
            if (action->menu())
                for (const QAction* item : action->menu()->actions())
                    add(owner, QStringLiteral("menu item"), item->text());
        }
    };
    // findChildren() does not return the window itself, so its own texts are added first.
    add(window, QStringLiteral("title"), window->windowTitle());
    add(window, QStringLiteral("accessible name"), window->accessibleName());
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        // The chain picks one kind for each widget and adds the texts special to it; the column
        // titles, accessible name and tooltip after it are tried whatever the kind was.
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(widget, QStringLiteral("caption"), button->text());
        else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // The status bar's panels show status texts and the clock, not captions.
            if (!qobject_cast<const QStatusBar*>(widget->parentWidget()))
                add(widget, QStringLiteral("caption"), label->text());
        } else if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
            add(widget, QStringLiteral("title"), frame->title());
        else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(widget, QStringLiteral("tab"), tabs->tabText(i));
        else if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
            addMenu(widget, bar->actions());
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            add(widget, QStringLiteral("placeholder"), edit->placeholderText());
        else if (const auto* box = qobject_cast<const QComboBox*>(widget))
            for (int i = 0; i < box->count(); ++i)
                add(widget, QStringLiteral("choice"), box->itemText(i));
        // A list's one column has no title, only a number.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(widget);
            view && view->model() && !qobject_cast<const QListView*>(view))
            for (int c = 0; c < view->model()->columnCount(); ++c)
                add(widget, QStringLiteral("column title"),
                    view->model()->headerData(c, Qt::Horizontal).toString());
        add(widget, QStringLiteral("accessible name"), widget->accessibleName());
        add(widget, QStringLiteral("tooltip"), widget->toolTip());
    }
    return texts;
}

QStringList tabOrder(QWidget* window, int limit) {
    QStringList names;
    QWidget* first = QApplication::focusWidget();
    // Without a focused widget there is nothing to send Tab to, and the list stays empty; the
    // caller has to give the window the focus first.
    if (!first)
        return names;
    names << first->objectName();
    for (int i = 0; i < limit; ++i) {
        // Goes to whichever widget has the focus now, so each press continues from where the last
        // one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Stops before the starting widget is named twice, and when the focus is lost or leaves
        // the window; a null widget could not take the next key press. The limit ends the walk
        // when the focus never comes back, as when a later text field keeps Tab for itself and its
        // name repeats. With a limit of 60 the list holds at most 61 names.
        if (!now || now == first || !window->isAncestorOf(now))
            break;
        names << now->objectName();
    }
    return names;
}

} // namespace KeyboardChecks
