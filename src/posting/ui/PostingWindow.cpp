#include "PostingWindow.h"

#include "common/ui/WindowFrame.h"
#include "posting/ui/CertificateDialog.h"
#include "settings/ActionLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

PostingWindow::PostingWindow(Project& project, const ProgramState& state, PostingRequest request,
                             std::function<void()> requireHostConfigured, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_project(project)
    , m_requireHost(std::move(requireHostConfigured))
    , m_run(new PostingWorker(std::move(request), state.DataFile(LogFileName), this))
    , m_list(new QListWidget(this))
    , m_stopButton(NamedButton(QStringLiteral("Stop"), QStringLiteral("Command1"), this))
    , m_exitButton(NamedButton(QStringLiteral("Exit"), QStringLiteral("Command2"), this)) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Newgroup Posting Status:"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Status:"), this);
    label->setBuddy(m_list);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setAccessibleName(QStringLiteral("Status:"));
    m_list->setUniformItemSizes(true);
    QFont bold = m_list->font();
    bold.setBold(true);
    m_list->setFont(bold);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    setFixedSize(560, 360);

    // Lines reach the list in bundles, ten times a second: painting the list after
    // every line would cost a long batch more than the server's replies do.
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(100);
    connect(&m_flushTimer, &QTimer::timeout, this, &PostingWindow::flushLines);
    connect(m_run, &PostingWorker::statusLine, this, &PostingWindow::queueLine);
    connect(m_run, &PostingWorker::workingChanged, this, [this](bool working) {
        flushLines();
        m_exitButton->setEnabled(!working);
    });
    connect(m_run, &PostingWorker::finished, this, [this] {
        flushLines();
        m_exitButton->setEnabled(true);
    });
    connect(m_stopButton, &QPushButton::clicked, m_run, &PostingWorker::Stop);
    connect(m_exitButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(
        m_run, &PostingWorker::certificateRefused, this,
        [this](const CertificateProblem& problem) { ShowCertificateProblem(this, problem); },
        Qt::QueuedConnection);
}

QStringList PostingWindow::statusLines() const {
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines + m_pendingLines;
}

void PostingWindow::queueLine(const QString& line) {
    m_pendingLines << line;
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void PostingWindow::flushLines() {
    m_flushTimer.stop();
    if (m_pendingLines.isEmpty())
        return;
    m_list->addItems(m_pendingLines);
    m_pendingLines.clear();
    m_list->setCurrentRow(m_list->count() - 1);
}

void PostingWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnScreen(*this);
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
    // The host check may show the configuration window: it runs here, before the
    // run takes its copy of the project.
    if (m_requireHost)
        m_requireHost();
    m_exitButton->setEnabled(false);
    m_run->start(m_project);
}

// Closing through the title bar or Escape ends in reject(); only "Exit" leaves.
void PostingWindow::reject() {}
