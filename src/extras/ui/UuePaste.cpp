#include "UuePaste.h"

#include "common/ui/SingleByteText.h"
#include "editor/BodyText.h"
#include "extras/ui/PasteDocument.h"
#include "project/ProjectFile.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextDocument>
#include <QThread>

#include <atomic>
#include <climits>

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
            if (pieces.drainInto([&document](const BoxPiece& piece) { document.append(piece); }))
                shown = document.take(gui);
        }));
        builder->start();
        BoxText boxText;
        const QString start = job->target.body.toString();
        pieces.push(boxText.convert(start));
        UuencodedBody made = appendUuencodedFile(
            job->target.body, path,
            [this](qint64 done, qint64 total) {
                QMetaObject::invokeMethod(
                    this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
            },
            &job->stop, [&](QAnyStringView appended) { pieces.push(boxText.convert(appended)); });
        pieces.push(boxText.finish());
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
