#include "PostingWindow.h"

#include "common/ActionLog.h"
#include "common/TimeStamp.h"
#include "common/UserSecret.h"
#include "common/ui/Ask.h"
#include "common/ui/WindowFrame.h"
#include "nntp/ArticleComposer.h"
#include "nntp/ui/CertificateDialog.h"
#include "posting/ArticleIdentity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

PostingWindow::PostingWindow(Project& project, const ProgramState& state, PostingRequest request,
                             HostCheck requireHostConfigured, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_project(project)
    , m_logPath(state.dataFile(LogFileName))
    , m_recordPath(state.DataDirectory.isEmpty() ? QString()
                                                 : PostRecord::pathIn(state.DataDirectory))
    , m_request(request)
    , m_requireHost(std::move(requireHostConfigured))
    , m_run(nullptr)
    , m_list(new QListWidget(this))
    , m_stopButton(namedButton(tr("S&top"), QStringLiteral("Command1"), this))
    , m_exitButton(namedButton(tr("E&xit"), QStringLiteral("Command2"), this))
    , m_resumeButton(namedButton(tr("&Resume"), QStringLiteral("resumeButton"), this))
    , m_fileProgress(new QProgressBar(this))
    , m_fileBytes(nullptr) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(tr("Newgroup Posting Status:"));
    setModal(true);
    m_resumeButton->hide();

    auto* label = new QLabel(tr("&Status:"), this);
    label->setBuddy(m_list);
    m_fileBytes = new QLabel(this); // after the window's first label, its caption
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(tr("Status:"));
    m_list->setUniformItemSizes(true);
    QFont bold = m_list->font();
    bold.setBold(true);
    m_list->setFont(bold);

    m_fileProgress->setObjectName(QStringLiteral("fileProgress"));
    m_fileProgress->setAccessibleName(tr("The file's bytes posted"));
    m_fileProgress->setRange(0, 1000);
    m_fileProgress->setTextVisible(false);
    m_fileBytes->setObjectName(QStringLiteral("fileBytes"));
    const bool file = request.mode == PostingMode::File;
    m_fileProgress->setVisible(file);
    m_fileBytes->setVisible(file);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_fileBytes);
    buttons->addStretch();
    buttons->addWidget(m_resumeButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_fileProgress);
    layout->addLayout(buttons);
    // Wide enough for the reasons that matter (a refused log-on, a certificate
    // failure) where the screen allows; the window can be widened, and every line
    // is whole in its tooltip.
    setSizeGripEnabled(true);
    fitOnFirstShow(*this, QSize(760, 360));
    leaveOnEscape(*this, m_exitButton);
    m_stopButton->setEnabled(false); // until the run is going

    // Lines reach the list in bundles, ten times a second: painting the list after
    // every line would cost a long batch more than the server's replies do.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(100);
    connect(&m_flushTimer, &QTimer::timeout, this, &PostingWindow::flushLines);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_run->stop(); });
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_resumeButton, &QPushButton::clicked, this, &PostingWindow::resume);
    // Without the user's secret the ids are this run's own: the record still keeps
    // the run from posting an entry twice.
    if (const Result<QByteArray> secret = loadUserSecret(state.DataDirectory); secret) {
        m_idKey = purposeKey(secret.value, MessageIdPurpose);
        m_cancelLock.emplace(secret.value);
    }
    m_run = makeRun(std::move(request));
}

PostingWorker* PostingWindow::makeRun(PostingRequest request) {
    auto* run = new PostingWorker(std::move(request), m_logPath, this);
    run->setRecordPath(m_recordPath);
    run->setIdKey(m_idKey);
    run->setCancelLock(m_cancelLock);
    run->setSettings(loadPostingSettings(m_project.Name));
    run->setFurtherServers(loadFurtherServers(m_project.Name));
    connect(run, &PostingWorker::statusLines, this, &PostingWindow::queueLines);
    connect(run, &PostingWorker::fileProgress, this, &PostingWindow::showFileProgress);
    connect(run, &PostingWorker::workingChanged, this, [this](bool working) {
        flushLines();
        m_exitButton->setEnabled(!working);
        m_stopButton->setEnabled(working);
    });
    connect(run, &PostingWorker::finished, this, [this] {
        flushLines();
        m_exitButton->setEnabled(true);
        if (m_retryWhenEnded) {
            m_retryWhenEnded = false;
            return retry();
        }
        if (m_run->tally().recordRefused)
            askToPostWithoutRecord(m_run->tally().recordError);
        else
            offerResume();
    });
    connect(
        run, &PostingWorker::certificateRefused, this,
        [this](const CertificateProblem& problem) {
            showCertificateProblem(this, problem, [window = QPointer(this)] {
                if (window)
                    window->retryAfterTrust();
            });
        },
        Qt::QueuedConnection);
    return run;
}

// Read off the window's thread, through a connection of the read's own: the run has
// closed its connection on its thread before it reports its end.
void PostingWindow::offerResume() {
    m_resumeButton->hide();
    const bool file = m_request.mode == PostingMode::File;
    if ((m_request.mode != PostingMode::DayBatch && !file) || m_recordPath.isEmpty() ||
        m_run->connectFailed())
        return;
    m_resumeRead.start(
        [path = m_recordPath, project = m_project, request = m_request, file] {
            return file ? hasUnfinishedFile(project, request, path)
                        : hasUnfinishedBatch(project, request.batchDay, path);
        },
        [this](bool left) {
            m_resumeButton->setVisible(left);
            emit resumeChecked(left);
        });
}

void PostingWindow::askToPostWithoutRecord(const QString& reason) {
    ask(this, QMessageBox::Warning, windowTitle(),
        RecordRefusedText(reason) + u'\n' + u'\n' +
            tr("Post without a record? Nothing is then looked up, resumed or "
               "superseded, and a run that breaks off cannot be resumed."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
        [this](QMessageBox::StandardButton answer) {
            if (answer == QMessageBox::Yes)
                restartWithoutRecord();
        })
        ->setObjectName(QStringLiteral("postWithoutRecord"));
}

void PostingWindow::restartWithoutRecord() {
    m_recordPath.clear();
    replaceRun(m_request);
}

void PostingWindow::retryAfterTrust() {
    if (m_run->hasEnded())
        retry();
    else
        m_retryWhenEnded = true; // the refused run has not yet told its end
}

// The same request again, over a run that reaches the server the same way; a day's
// batch resumes, so that whatever an earlier attempt posted is not posted twice.
void PostingWindow::retry() {
    PostingRequest request = m_request;
    if (request.mode == PostingMode::DayBatch && !m_recordPath.isEmpty())
        request.resume = true;
    replaceRun(std::move(request));
}

void PostingWindow::replaceRun(PostingRequest request) {
    PostingWorker* ended = m_run;
    m_run = makeRun(std::move(request));
    // The next run reaches the server the way the first one did.
    m_run->clientOptions() = ended->clientOptions();
    // The ended run's thread is idle: deleting it joins at once.
    ended->deleteLater();
    m_exitButton->setEnabled(false);
    m_run->start(m_project);
}

void PostingWindow::resume() {
    if (!m_run->hasEnded())
        return;
    m_resumeButton->hide();
    m_fileBytesAtStart = -1;
    PostingRequest request = m_request;
    request.resume = true;
    replaceRun(std::move(request));
}

void PostingWindow::showFileProgress(qint64 bytesDone, qint64 bytesTotal) {
    if (m_fileBytesAtStart < 0 || bytesDone < m_fileBytesAtStart) {
        m_fileBytesAtStart = bytesDone; // a resumed run's earlier parts make no rate
        m_sinceFileStart.start();
    }
    m_fileProgress->setValue(bytesTotal > 0 ? int(bytesDone * 1000 / bytesTotal) : 1000);
    const QLocale locale = QLocale::system();
    const qint64 ms = m_sinceFileStart.elapsed();
    const qint64 perSecond = ms > 0 ? (bytesDone - m_fileBytesAtStart) * 1000 / ms : 0;
    m_fileBytes->setText(tr("%1 of %2, %3/s")
                             .arg(locale.formattedDataSize(bytesDone),
                                  locale.formattedDataSize(bytesTotal),
                                  locale.formattedDataSize(perSecond)));
}

QStringList PostingWindow::statusLines() const {
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines + m_pendingLines;
}

void PostingWindow::queueLines(const QStringList& lines) {
    m_pendingLines << lines;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void PostingWindow::flushLines() {
    m_flushTimer.stop();
    if (m_pendingLines.isEmpty())
        return;
    for (const QString& line : std::as_const(m_pendingLines)) {
        auto* item = new QListWidgetItem(line, m_list);
        item->setToolTip(line);
    }
    m_pendingLines.clear();
    m_list->setCurrentRow(m_list->count() - 1);
}

void PostingWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnScreen(*this);
    if (!m_startQueued) {
        m_startQueued = true;
        // One queued start: the window is drawn first, and later activations (after a
        // message box or the configuration window) never start a second run.
        QTimer::singleShot(0, this, &PostingWindow::startRun);
    }
}

// A window closed while its run works (the program ending) stops the run first.
PostingWindow::~PostingWindow() = default;

void PostingWindow::startRun() {
    const auto start = [window = QPointer(this)](bool) {
        if (!window)
            return; // gone while the configuration window was open
        if (!hasSenderAddress(window->m_project)) {
            // The server would refuse every article without a From line.
            window->queueLines({timeStamped(NoSenderAddressText)});
            window->flushLines();
            return;
        }
        window->m_exitButton->setEnabled(false);
        window->m_run->start(window->m_project);
    };
    // The host check may show the configuration window: the run takes its copy of
    // the project after it.
    if (m_requireHost)
        m_requireHost(start);
    else
        start(true);
}

// Closing through the title bar or Escape ends in reject(); only "Exit" leaves.
void PostingWindow::reject() {}
