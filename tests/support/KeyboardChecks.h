#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Checks of the rules every window keeps for keyboard users and small screens.
namespace KeyboardChecks {

// The caption as the user reads it: the mnemonic marker gone, "&&" shown as "&".
QString plainCaption(const QString& text);

// Every button, field label and menu of the shown window without a mnemonic, every
// menu item without one, and every mnemonic that two controls shown together share
// (the menu bar's titles count with the window's controls; a menu's items among
// themselves). A button whose caption holds no letter or digit needs an accessible
// name instead. An accessible name holds no mnemonic marker. Empty when all is well.
QStringList mnemonicProblems(QWidget* window);

// For the shown window: whether it lies inside its screen's available area, and
// every control that lies outside the window or its frame, overlaps a control
// beside it, or is squeezed below its smallest size (clipped text). Empty when
// all is well.
QStringList fitProblems(QWidget* window);

// What the shown window gives the user to read, in the order its widgets were made:
// its title, the captions of its labels, buttons, frames, tabs, menus and their
// items, the column titles of its tables, and every accessible name, tooltip and
// placeholder. Each comes with where it was found.
struct ShownText {
    QString where;
    QString text;
};
QList<ShownText> shownTexts(QWidget* window);

// The object names of the widgets that Tab visits, starting from the widget that
// has the focus, until the focus comes back to it (at most limit steps).
QStringList tabOrder(QWidget* window, int limit = 60);

} // namespace KeyboardChecks
