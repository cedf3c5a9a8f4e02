#include "FilePaste.h"

#include "common/ui/Ask.h"
#include "common/ui/SingleByteText.h"
#include "editor/BodyText.h"
#include "extras/ui/PasteDocument.h"
#include "project/ProjectFile.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

#include <atomic>
#include <climits>

QString pasteFilterPairs() {
    return FilePaste::tr(
        "All Files (*.*)|*.*|Executable Files (*.exe)|*.exe|Batch Files (*.bat)|*.bat|Text Files "
        "(*.txt, *.doc)|*.txt; *.doc|Picture Files (*.bmp,*.jpg,*.gif,*.tif,*.mic)|*.jpg; *.gif; "
        "*.bmp; *.tif; *.mic|Audio Files (*.wav,*.mid,*.rmi)|*.wav; *.mid; *.rmi|Movie Files "
        "(*.avi,*.mov)|*.avi; *.mov|HTML Files (*.htm,*.html)|*.htm; *.html");
}

QStringList pasteNameFilters(const QString& pairs) {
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

void choosePasteFile(QWidget* parent, std::function<void(const QString& path)> chosen) {
    auto* dialog = new QFileDialog(parent);
    dialog->setObjectName(QStringLiteral("pasteFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that the descriptions show exactly as written.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    const QStringList filters = pasteNameFilters();
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.constFirst());
    openDialog(dialog, [dialog, chosen = std::move(chosen)](int result) {
        const QStringList files = dialog->selectedFiles();
        chosen(result == QDialog::Accepted && !files.isEmpty() ? files.constFirst() : QString());
    });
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

QString megabytes(qint64 chars) {
    return QString::number(double(chars) / (1024 * 1024), 'f', 1);
}

// Encoded, with whether the body before the block has a line too long to wrap.
struct EncodedBody {
    PastedBody pasted;
    bool oversizedLine = false;
};

} // namespace

struct FilePaste::Job {
    PasteTarget target; // read by the workers, left alone here while they run
    std::atomic<bool> stop{false};
    PieceQueue pieces; // from the encoding to the document
    int partsLeft = 2; // the encoding and the document
    bool held = false; // started before the answer to the warning, not yet wanted
    // Handed over by the workers.
    EncodedBody result;
    std::unique_ptr<QTextDocument> shown;
};

FilePaste::FilePaste(PasteEncoding encoding, const PasteControls& controls, QObject* parent)
    : QObject(parent)
    , m_encoding(std::move(encoding))
    , m_controls(controls) {
    m_pool.setMaxThreadCount(2);
    if (m_controls.stop)
        connect(m_controls.stop, &QAbstractButton::clicked, this, &FilePaste::stop);
}

FilePaste::~FilePaste() {
    if (m_job) {
        // The encoding stops at its next look; the document stops waiting for pieces.
        m_job->stop = true;
        m_job->pieces.close(false);
    }
}

bool FilePaste::isRunning() const {
    return bool(m_job);
}

void FilePaste::stop() {
    if (m_job)
        m_job->stop = true;
}

void FilePaste::setPostFileHandler(std::function<void(const QString& path)> handler) {
    m_postFile = std::move(handler);
}

void FilePaste::start(const PasteTarget& target, const PasteFileChooser& choose) {
    if (m_job || m_question || !choose)
        return;
    choose(m_controls.window, [this, target, self = QPointer(this)](const QString& path) {
        if (self && !m_job && !m_question)
            pasteChosen(target, path);
    });
}

void FilePaste::pasteChosen(const PasteTarget& target, const QString& path) {
    QWidget* window = m_controls.window;
    if (path.isEmpty() || !FileExists(path)) {
        if (path.size() > 2)
            tell(window, QMessageBox::NoIcon, tr("Hmm..."), tr("File not found!"));
        return;
    }
    // The name travels in the body, which the project file keeps one byte a
    // character: a name it cannot hold is refused before any work is done.
    const QString name = m_encoding.name(path);
    if (!acceptSingleByteText(window, m_encoding.title, name))
        return;
    const qint64 chars = m_encoding.length(QFileInfo(path).size(), name.size());
    if (chars > PasteWarningChars) {
        askAboutLargeFile(target, path, chars);
        return;
    }
    startJob(target, path);
}

// Opened, not waited for: the answer goes on with the paste, or hands the file to
// Post File, or ends it.
void FilePaste::askAboutLargeFile(const PasteTarget& target, const QString& path, qint64 chars) {
    // First, so that the workers start while the box is built. The question is
    // modal, so the body stays as it is while the block is made.
    if (chars <= PasteEarlyStartChars)
        startJob(target, path, Start::Held);
    const QString size = m_encoding.lengthIsEstimate ? tr("about %1 MB").arg(megabytes(chars))
                                                     : tr("%1 MB").arg(megabytes(chars));
    QString text = tr("The encoded file is %1 long. Most news servers refuse "
                      "articles of that size.\n\n")
                       .arg(size);
    auto* box = new QMessageBox(QMessageBox::Question, m_encoding.title, QString(),
                                QMessageBox::Yes | QMessageBox::No, m_controls.window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::No);
    QAbstractButton* postFile = nullptr;
    if (m_postFile) {
        text += tr("Post it as a file in parts instead?");
        postFile = box->addButton(tr("&Post File…"), QMessageBox::AcceptRole);
        postFile->setObjectName(QStringLiteral("postFileButton"));
        box->button(QMessageBox::Yes)->setText(tr("P&aste Anyway"));
        box->button(QMessageBox::No)->setText(tr("Cancel"));
        box->setDefaultButton(qobject_cast<QPushButton*>(postFile));
    } else {
        text += tr("Paste it anyway?");
    }
    box->setText(text);
    m_question = box;
    // Once: a box that is done already says finished again when done() is called
    // on it again.
    connect(
        box, &QMessageBox::finished, this,
        [this, box, postFile, target, path] {
            const bool yes = box->clickedButton() == box->button(QMessageBox::Yes);
            if (yes && m_job) {
                release();
                return;
            }
            dropHeldJob();
            if (yes)
                startJob(target, path);
            else if (postFile && box->clickedButton() == postFile)
                m_postFile(path);
        },
        Qt::SingleShotConnection);
    // A box that goes without an answer takes the held block with it.
    connect(box, &QObject::destroyed, this, &FilePaste::dropHeldJob);
    box->open();
}

void FilePaste::startJob(const PasteTarget& target, const QString& path, Start start) {
    m_job = std::make_shared<Job>();
    m_job->target = target;
    m_job->held = start == Start::Held;
    DocumentLook look;
    if (target.box) {
        const QTextDocument* current = target.box->document();
        look = {current->defaultFont(), current->documentMargin(), current->defaultTextOption()};
    }
    if (m_controls.bar) {
        m_controls.bar->setRange(0, 1);
        m_controls.bar->setValue(0);
    }
    if (!m_job->held)
        showRunning();

    const std::shared_ptr<Job> job = m_job;
    m_work.run(
        [job, look, gui = thread()] {
            DocumentBuilder document(look);
            const bool keep = job->pieces.drainInto(
                [&document](const BoxPiece& piece) { document.append(piece); });
            return keep ? document.take(gui) : std::unique_ptr<QTextDocument>();
        },
        [this, job](std::unique_ptr<QTextDocument> shown) {
            job->shown = std::move(shown);
            partEnded(job);
        });
    m_work.run(
        [this, job, path] {
            BoxText boxText;
            const QString start = job->target.body.toString();
            job->pieces.push(boxText.convert(start));
            PastedBody made = m_encoding.append(
                job->target.body, path,
                [this, job](qint64 done, qint64 total) {
                    QMetaObject::invokeMethod(
                        this, [this, job, done, total] { showProgress(job, done, total); },
                        Qt::QueuedConnection);
                },
                &job->stop,
                [&](QAnyStringView appended) { job->pieces.push(boxText.convert(appended)); });
            job->pieces.push(boxText.finish());
            job->pieces.close(made.ok && !job->stop);
            // The block's lines are short, and it starts on a line of its own.
            return EncodedBody{std::move(made), hasOversizedLine(start)};
        },
        [this, job](EncodedBody encoded) {
            job->result = std::move(encoded);
            partEnded(job);
        });
}

void FilePaste::showRunning() {
    if (m_controls.bar) {
        m_controls.bar->show();
        m_controls.bar->raise();
    }
    if (m_controls.stop)
        m_controls.stop->show();
    if (m_controls.setBusy)
        m_controls.setBusy(true);
}

// Yes to a block made early: it shows as running, and ends from the event loop
// even when its work is done already, so that a Stop right after Yes still stops it.
void FilePaste::release() {
    m_job->held = false;
    showRunning();
    if (m_job->partsLeft == 0)
        QMetaObject::invokeMethod(
            this,
            [this, job = m_job] {
                if (job == m_job)
                    jobEnded();
            },
            Qt::QueuedConnection);
}

// Its workers stop at their next look and their results are dropped.
void FilePaste::dropHeldJob() {
    if (!m_job || !m_job->held)
        return;
    m_job->stop = true;
    m_job->pieces.close(false);
    m_job.reset();
}

void FilePaste::showProgress(const std::shared_ptr<Job>& job, qint64 done, qint64 total) {
    if (job != m_job || !m_controls.bar)
        return;
    const ProgressScale scale(total);
    m_controls.bar->setMaximum(qMax(1, scale(total)));
    m_controls.bar->setValue(scale(done));
}

void FilePaste::partEnded(const std::shared_ptr<Job>& job) {
    if (job != m_job) // dropped
        return;
    if (--job->partsLeft == 0 && !job->held)
        jobEnded();
}

void FilePaste::jobEnded() {
    const std::shared_ptr<Job> job = std::move(m_job);
    if (m_controls.bar)
        m_controls.bar->hide();
    if (m_controls.stop)
        m_controls.stop->hide();
    if (m_controls.setBusy)
        m_controls.setBusy(false);

    if (job->stop) {
        // Stopped: nothing is pasted.
    } else if (!job->result.pasted.ok) {
        tell(m_controls.window, QMessageBox::Information, QStringLiteral("Tarnwell"),
             job->result.pasted.error);
    } else if (job->target.replace) {
        job->target.replace(job->shown.release(), job->result.pasted.body,
                            job->result.oversizedLine);
    }
    emit finished();
}
