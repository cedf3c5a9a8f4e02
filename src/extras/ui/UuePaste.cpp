#include "UuePaste.h"

#include "common/ui/SingleByteText.h"
#include "editor/BodyText.h"
#include "project/ProjectFile.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

QString uueFilterPairs() {
    return QStringLiteral(
        "All Files (*.*)|*.*|Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|Text Files "
        "(*.txt, *.doc)|*.txt; *.doc|Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; "
        "*.bmp; *.tif; *.mic|Audio Files (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Movie Files "
        "(*.avi,*.mov)|*.avi; *.mov|HTML Files (*.htm,*.html)|*.htm; *.html");
}

QStringList uueNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

QString chooseUueFile(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("uueFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that the descriptions show exactly as written.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    const QStringList filters = uueNameFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.constFirst());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace {

// The progress bar holds an int; longer files are counted in coarser steps.
struct ProgressScale {
    qint64 divisor = 1;
    explicit ProgressScale(qint64 total) {
        while (total / divisor > INT_MAX)
            divisor *= 2;
    }
    int operator()(qint64 value) const { return int(value / divisor); }
};

bool confirmLargePaste(QWidget* parent, qint64 chars) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Paste UUE"),
                    QStringLiteral("The encoded file is %1 MB long. Most news servers refuse "
                                   "articles of that size.\n\nPaste it anyway?")
                        .arg(double(chars) / (1024 * 1024), 0, 'f', 1),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// How the box shows its text; the new document takes the same.
struct DocumentLook {
    QFont font;
    qreal margin = 0;
    QTextOption option;
};

// The document the box will show, filled on the worker thread as the text comes,
// where nothing else knows it yet, then handed to the GUI thread. It takes the
// body as the project keeps it and shows it the way the box shows a large body:
// lines in paragraphs of BodyParagraphLines (see bodyForBox).
class DocumentBuilder {
public:
    explicit DocumentBuilder(const DocumentLook& look)
        : m_document(std::make_unique<QTextDocument>()) {
        m_document->setUndoRedoEnabled(false); // no undo copy of the whole text
        m_document->setDefaultFont(look.font);
        m_document->setDocumentMargin(look.margin);
        m_document->setDefaultTextOption(look.option);
        m_document->setDocumentLayout(new QPlainTextDocumentLayout(m_document.get()));
        m_cursor = QTextCursor(m_document.get());
        // One edit for the whole fill: the layout hears of the change once, and the
        // cursor does not lay out the block it stands in after every piece.
        m_cursor.beginEditBlock();
    }

    // The text as the project keeps it, in pieces in any order of Latin-1 and
    // UTF-16 views; a CR LF may be split between two pieces.
    void appendStored(QAnyStringView text) {
        m_chunk.resize(text.size() + 1);
        m_out = reinterpret_cast<char16_t*>(m_chunk.data());
        text.visit([this](auto view) {
            if constexpr (std::is_same_v<decltype(view), QUtf8StringView>) {
                const QString utf16 = view.toString();
                appendWithBoxBreaks(reinterpret_cast<const char16_t*>(utf16.constData()),
                                    utf16.size());
            } else if constexpr (std::is_same_v<decltype(view), QStringView>)
                appendWithBoxBreaks(reinterpret_cast<const char16_t*>(view.data()), view.size());
            else
                appendWithBoxBreaks(view.data(), view.size());
        });
        m_chunk.truncate(m_out - reinterpret_cast<const char16_t*>(m_chunk.constData()));
        m_cursor.insertText(m_chunk);
    }

    std::unique_ptr<QTextDocument> take(QThread* owner) {
        if (m_pendingCr)
            m_cursor.insertText(QStringLiteral("\r"));
        m_cursor.endEditBlock();
        m_cursor = QTextCursor();
        m_document->moveToThread(owner);
        return std::move(m_document);
    }

private:
    static char16_t unit(char c) { return uchar(c); }
    static char16_t unit(char16_t c) { return c; }
    static const char* findFeed(const char* from, const char* end) {
        const void* feed = std::memchr(from, '\n', size_t(end - from));
        return feed ? static_cast<const char*>(feed) : end;
    }
    static const char16_t* findFeed(const char16_t* from, const char16_t* end) {
        return std::find(from, end, u'\n');
    }

    // Copies the text into m_out line by line, each plain run in one tight loop:
    // a pasted block is tens of megabytes.
    template <typename Char> void appendWithBoxBreaks(const Char* text, qsizetype size) {
        const Char* end = text + size;
        if (text == end)
            return;
        char16_t* out = m_out;
        if (m_pendingCr && *text != '\n')
            *out++ = u'\r';
        m_pendingCr = false;
        while (text != end) {
            const Char* feed = findFeed(text, end);
            const Char* runEnd = feed;
            if (runEnd != text && runEnd[-1] == '\r') // CR LF is one break; a lone CR stays
                --runEnd;
            for (const Char* c = text; c != runEnd; ++c)
                *out++ = unit(*c);
            if (feed == end) {
                m_pendingCr = runEnd != end; // its line feed may open the next piece
                break;
            }
            *out++ = ++m_lines % BodyParagraphLines ? char16_t(QChar::LineSeparator) : u'\n';
            text = feed + 1;
        }
        m_out = out;
    }

    std::unique_ptr<QTextDocument> m_document;
    QTextCursor m_cursor;
    QString m_chunk;
    char16_t* m_out = nullptr;
    int m_lines = 0;
    bool m_pendingCr = false;
};

// The texts the encoding hands on, kept until the thread that builds the box's
// document takes them: the two run side by side. At most MaxPieces wait, a few
// megabytes, so memory stays bounded whatever the file's size.
class PieceQueue {
public:
    void push(QAnyStringView text) {
        Piece piece;
        text.visit([&piece](auto view) {
            if constexpr (std::is_same_v<decltype(view), QLatin1StringView>)
                piece.latin1 = QByteArray(view.data(), view.size());
            else
                piece.utf16 = view.toString();
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pieces.size() < MaxPieces; });
        m_pieces.push_back(std::move(piece));
        m_changed.notify_all();
    }

    // No more pieces; keep tells the builder whether its document is wanted.
    void close(bool keep) {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_keep = keep;
        m_changed.notify_all();
    }

    // Hands each waiting piece to append, in order, until the queue is closed and
    // empty; then whether the document is wanted.
    bool drainInto(const std::function<void(QAnyStringView)>& append) {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_pieces.empty() || m_closed; });
            if (m_pieces.empty())
                return m_keep;
            const Piece piece = std::move(m_pieces.front());
            m_pieces.pop_front();
            m_changed.notify_all();
            lock.unlock();
            if (piece.utf16.isNull())
                append(QLatin1StringView(piece.latin1));
            else
                append(piece.utf16);
        }
    }

private:
    struct Piece {
        QByteArray latin1;
        QString utf16; // null for a Latin-1 piece
    };
    static constexpr size_t MaxPieces = 32;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_pieces;
    bool m_closed = false;
    bool m_keep = false;
};

} // namespace

struct UuePaste::Job {
    UuePasteTarget target;
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> thread;
    // Written by the worker; read once it has ended.
    UuencodeResult result;
    MessageText body;
    bool oversizedLine = false;
    std::unique_ptr<QTextDocument> shown;
};

UuePaste::UuePaste(const UuePasteControls& controls, QObject* parent)
    : QObject(parent)
    , m_controls(controls) {
    if (m_controls.stop)
        connect(m_controls.stop, &QAbstractButton::clicked, this, &UuePaste::stop);
}

UuePaste::~UuePaste() {
    if (m_job) {
        m_job->stop = true;
        m_job->thread->wait();
    }
}

bool UuePaste::isRunning() const {
    return bool(m_job);
}

void UuePaste::stop() {
    if (m_job)
        m_job->stop = true;
}

void UuePaste::start(const UuePasteTarget& target, const UueFileChooser& choose) {
    if (m_job)
        return;
    QWidget* window = m_controls.window;
    const QString path = choose ? choose(window) : QString();
    if (path.isEmpty() || !FileExists(path)) {
        if (path.size() > 2) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Hmm..."),
                            QStringLiteral("File not found!"), QMessageBox::Ok, window);
            box.exec();
        }
        return;
    }
    // The name travels in the body, which the project file keeps one byte a
    // character: a name it cannot hold is refused before any work is done.
    if (!acceptSingleByteText(window, QStringLiteral("Paste UUE"), uuencodeName(path)))
        return;
    const qint64 chars = uuencodedLength(QFileInfo(path).size(), uuencodeName(path).size());
    if (chars > UueWarningChars && !confirmLargePaste(window, chars))
        return;
    startJob(target, path);
}

void UuePaste::startJob(const UuePasteTarget& target, const QString& path) {
    m_job = std::make_shared<Job>();
    m_job->target = target;
    DocumentLook look;
    if (target.box) {
        const QTextDocument* current = target.box->document();
        look = {current->defaultFont(), current->documentMargin(), current->defaultTextOption()};
    }
    if (m_controls.bar) {
        m_controls.bar->setRange(0, 1);
        m_controls.bar->setValue(0);
        m_controls.bar->show();
        m_controls.bar->raise();
    }
    if (m_controls.stop)
        m_controls.stop->show();
    if (m_controls.setBusy)
        m_controls.setBusy(true);

    Job* job = m_job.get();
    QThread* gui = thread();
    job->thread.reset(QThread::create([this, job, path, look, gui] {
        PieceQueue pieces;
        std::unique_ptr<QTextDocument> shown;
        const std::unique_ptr<QThread> builder(QThread::create([&pieces, &shown, look, gui] {
            DocumentBuilder document(look);
            if (pieces.drainInto([&document](QAnyStringView text) { document.appendStored(text); }))
                shown = document.take(gui);
        }));
        builder->start();
        const QString start = job->target.body.toString();
        pieces.push(start);
        UuencodedBody made = appendUuencodedFile(
            job->target.body, path,
            [this](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(
                    this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
            },
            &job->stop, [&pieces](QAnyStringView appended) { pieces.push(appended); });
        pieces.close(made.result.ok && !job->stop);
        builder->wait();
        job->shown = std::move(shown);
        job->result = made.result;
        // The block's lines are short, and it starts on a line of its own.
        job->oversizedLine = hasOversizedLine(start);
        job->body = std::move(made.body);
    }));
    connect(job->thread.get(), &QThread::finished, this, &UuePaste::jobEnded, Qt::QueuedConnection);
    job->thread->start();
}

void UuePaste::showProgress(qint64 done, qint64 total) {
    if (!m_job || !m_controls.bar)
        return;
    const ProgressScale scale(total);
    m_controls.bar->setMaximum(qMax(1, scale(total)));
    m_controls.bar->setValue(scale(done));
}

void UuePaste::jobEnded() {
    const std::shared_ptr<Job> job = std::move(m_job);
    job->thread->wait();
    if (m_controls.bar)
        m_controls.bar->hide();
    if (m_controls.stop)
        m_controls.stop->hide();
    if (m_controls.setBusy)
        m_controls.setBusy(false);

    if (job->stop) {
        // Stopped: nothing is pasted.
    } else if (!job->result.ok) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Tarnwell"), job->result.error,
                        QMessageBox::Ok, m_controls.window);
        box.exec();
    } else if (job->target.replace) {
        job->target.replace(job->shown.release(), job->body, job->oversizedLine);
    }
    emit finished();
}
