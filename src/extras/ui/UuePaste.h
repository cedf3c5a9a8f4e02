#pragma once

#include "extras/Uuencode.h"

#include <QString>

#include <functional>

class QPlainTextEdit;
class QProgressBar;
class QWidget;

// The filter list of the file dialog, as pairs of description and patterns
// separated by "|", the way the program has always listed them.
QString UueFilterPairs();

// The same list in the form the file dialog takes: "description (patterns)"
// items joined by ";;". The description stays as written; the patterns travel in
// a second pair of brackets that the dialog hides, and "*.*" becomes "*" so that
// "All Files" also lists names without a dot.
QStringList UueNameFilters(const QString& pairs = UueFilterPairs());

// Asks for the file to paste; the empty text when the user cancels.
using UueFileChooser = std::function<QString(QWidget* parent)>;

// The file-open dialog with the filter list, the first filter selected.
QString ChooseUueFile(QWidget* parent);

// Progress as the window shows it: the bar counts the encoded lines, and each
// report lets the window repaint (clicks and keys wait until the paste is done).
UuencodeProgress ProgressOnBar(QProgressBar* bar);

// "Paste UUE": asks for a file, encodes it with the progress bar showing and
// appends the block directly to the end of body. A missing file with a name
// longer than 2 characters gives the "File not found!" box; a file name with
// characters the project file cannot hold is refused with a box naming them; a
// read error gives an information box with the system's text and leaves the body
// alone.
void PasteUue(QWidget* parent, QPlainTextEdit* body, QProgressBar* progressBar,
              const UueFileChooser& choose = ChooseUueFile);
