#pragma once

#include "extras/Uuencode.h"
#include "project/MessageText.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QPlainTextEdit;
class QProgressBar;
class QTextDocument;
class QWidget;

// The filter list of the file dialog, as pairs of description and patterns
// separated by "|", the way the program has always listed them.
QString uueFilterPairs();

// The same list in the form the file dialog takes: "description (patterns)"
// items joined by ";;". The description stays as written; the patterns travel in
// a second pair of brackets that the dialog hides, and "*.*" becomes "*" so that
// "All Files" also lists names without a dot.
QStringList uueNameFilters(const QString& pairs = uueFilterPairs());

// Asks for the file to paste; the empty text when the user cancels.
using UueFileChooser = std::function<QString(QWidget* parent)>;

// The file-open dialog with the filter list, the first filter selected.
QString chooseUueFile(QWidget* parent);

// The body a paste appends to. The paste hands back the new body twice: as a
// document for the box, built off the GUI thread so that the window never waits
// for it, and as the text the project keeps (CR LF line breaks).
struct UuePasteTarget {
    QPlainTextEdit* box = nullptr; // its font and layout settings carry over
    MessageText body;              // the body as the project keeps it, when the paste starts
    // The new body, with whether it has a line too long to wrap (see hasOversizedLine).
    std::function<void(QTextDocument* shown, const MessageText& body, bool oversizedLine)> replace;
};

// The window's part in a paste.
struct UuePasteControls {
    QWidget* window = nullptr; // dialogs open over it
    QProgressBar* bar = nullptr;
    QAbstractButton* stop = nullptr; // shown beside the bar; ends the paste, pasting nothing
    // The window takes no other input while busy, so the body stays put under the paste.
    std::function<void(bool busy)> setBusy;
};

// Encoded text above this size draws a warning first: most news servers refuse
// articles that large.
inline constexpr qint64 UueWarningChars = 1024 * 1024;

// "Paste UUE": asks for a file, warns when its block is large, then encodes it on a
// worker thread while the bar counts lines, and hands the new body to the target.
// A missing file with a name longer than 2 characters gives the "File not found!"
// box; a file name with characters the project file cannot hold is refused with a
// box naming them; a read error gives an information box with the system's text and leaves
// the body alone.
class UuePaste : public QObject {
    Q_OBJECT
public:
    explicit UuePaste(const UuePasteControls& controls, QObject* parent = nullptr);
    ~UuePaste() override; // a running paste is stopped and waited for

    bool isRunning() const;
    // Returns once the paste runs (or did nothing); the target is served later.
    void start(const UuePasteTarget& target, const UueFileChooser& choose = chooseUueFile);
    void stop();

signals:
    void finished(); // every started paste ends with it, pasted, stopped or failed

private:
    struct Job;
    void startJob(const UuePasteTarget& target, const QString& path);
    void jobEnded();
    void showProgress(qint64 done, qint64 total);

    UuePasteControls m_controls;
    std::shared_ptr<Job> m_job;
};
