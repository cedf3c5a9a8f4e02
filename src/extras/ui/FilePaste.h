#pragma once

#include "common/BackgroundWork.h"
#include "project/MessageText.h"

#include <QAnyStringView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class QAbstractButton;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QTextDocument;
class QWidget;

// The filter list of the file dialog, as pairs of description and patterns
// separated by "|", the way the program has always listed them.
QString pasteFilterPairs();

// The same list in the form the file dialog takes: "description (patterns)"
// items joined by ";;". The description stays as written; the patterns travel in
// a second pair of brackets that the dialog hides, and "*.*" becomes "*" so that
// "All Files" also lists names without a dot.
QStringList pasteNameFilters(const QString& pairs = pasteFilterPairs());

// Asks for the file to paste and hands it to chosen: the empty text when the user
// cancels.
using PasteFileChooser =
    std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)>;

// The file-open dialog with the filter list, the first filter selected; returns at
// once, chosen follows.
void choosePasteFile(QWidget* parent, std::function<void(const QString& path)> chosen);

// The body a paste appends to. The paste hands back the new body twice: as a
// document for the box, built off the GUI thread so that the window never waits
// for it, and as the text the project keeps (CR LF line breaks).
struct PasteTarget {
    QPlainTextEdit* box = nullptr; // its font and layout settings carry over
    MessageText body;              // the body as the project keeps it, when the paste starts
    // The new body, with whether it has a line too long to wrap (see hasOversizedLine).
    std::function<void(QTextDocument* shown, const MessageText& body, bool oversizedLine)> replace;
};

// The window's part in a paste.
struct PasteControls {
    QWidget* window = nullptr; // dialogs open over it
    QProgressBar* bar = nullptr;
    QAbstractButton* stop = nullptr; // shown beside the bar; ends the paste, pasting nothing
    // The window takes no other input while busy, so the body stays put under the paste.
    std::function<void(bool busy)> setBusy;
};

// Encoded text above this size draws a warning first: most news servers refuse
// articles that large.
inline constexpr qint64 PasteWarningChars = 1024 * 1024;
// A block up to this size is already made while the warning waits for its answer,
// and kept back until Yes: the paste then ends soon after it. A longer one waits
// for Yes, so as not to take hundreds of megabytes for an answer that may be No.
inline constexpr qint64 PasteEarlyStartChars = 32 * 1024 * 1024;

// What an encoding's append gives back: the new body, or why there is none.
struct PastedBody {
    bool ok = false;
    bool stopped = false;
    QString error; // the system's text for a failure
    MessageText body;
};
using PasteProgress = std::function<void(qint64 done, qint64 total)>;
using PasteTextSink = std::function<void(QAnyStringView appended)>;

// One way of pasting a file: how its block is named, how long it gets, and how it
// is appended to a body (on the worker thread, reporting progress and each text
// appended, stopping when stop is set).
struct PasteEncoding {
    QString title; // of the paste's message boxes
    std::function<QString(const QString& path)> name;
    std::function<qint64(qint64 fileBytes, qsizetype nameLength)> length;
    bool lengthIsEstimate = false;
    std::function<PastedBody(const MessageText& body, const QString& path, const PasteProgress&,
                             const std::atomic<bool>* stop, const PasteTextSink& onAppended)>
        append;
};

// A paste of a file into the message body: asks for a file, warns when its block is
// large, then encodes it on a worker thread while the bar counts, and hands the new
// body to the target. A missing file with a name longer than 2 characters gives the
// "File not found!" box; a file name with characters the project file cannot hold
// is refused with a box naming them; a read error gives an information box with the
// system's text and leaves the body alone.
class FilePaste : public QObject {
    Q_OBJECT
public:
    FilePaste(PasteEncoding encoding, const PasteControls& controls, QObject* parent = nullptr);
    ~FilePaste() override; // a running paste is stopped and waited for

    bool isRunning() const;
    // Returns at once: the file is chosen, the paste asks about a large file and runs
    // from the event loop, and the target is served later.
    void start(const PasteTarget& target, const PasteFileChooser& choose = choosePasteFile);
    void stop();

    // Who posts a file in parts. Once set, the warning about a large file offers
    // "Post File…" beside pasting it, and that answer hands the file here instead.
    void setPostFileHandler(std::function<void(const QString& path)> handler);

signals:
    void finished(); // every started paste ends with it, pasted, stopped or failed

private:
    struct Job;
    void pasteChosen(const PasteTarget& target, const QString& path);
    void askAboutLargeFile(const PasteTarget& target, const QString& path, qint64 chars);
    // A job started held runs unseen, and its end waits, until release().
    enum class Start { Shown, Held };
    void startJob(const PasteTarget& target, const QString& path, Start start = Start::Shown);
    void showRunning();
    void release();
    void dropHeldJob();
    void partEnded(const std::shared_ptr<Job>& job);
    void jobEnded();
    void showProgress(const std::shared_ptr<Job>& job, qint64 done, qint64 total);

    PasteEncoding m_encoding;
    PasteControls m_controls;
    std::function<void(const QString& path)> m_postFile;
    QPointer<QMessageBox> m_question; // the large-file warning, while it is open
    std::shared_ptr<Job> m_job;
    // The encoding and the box's document are made side by side, one feeding the
    // other: a pool of their own holds a thread for each, whatever else runs.
    QThreadPool m_pool;
    BackgroundWork m_work{this, &m_pool}; // last: waited for before the rest goes
};
