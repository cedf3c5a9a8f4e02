#include "GroupDownload.h"

#include "newsgroups/GroupLine.h"
#include "posting/NewsClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Work between two yields to the event loop while lines are handled.
constexpr qint64 SliceMs = 15;

void yieldOnce() {
    QCoreApplication::processEvents();
}

} // namespace

GroupDownload::GroupDownload(NewsClient& client, OperationFlags& flags, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_flags(flags) {
    connect(&m_client, &NewsClient::StatusText, this,
            [this](const QString& text) { m_flags.LastReplyText = text; });
    connect(&m_client, &NewsClient::ErrorReply, this, &GroupDownload::onErrorReply);
    connect(&m_client, &NewsClient::ActionComplete, this, &GroupDownload::onActionComplete);
    connect(&m_client, &NewsClient::DataArrived, this, &GroupDownload::onDataArrived);
}

void GroupDownload::SetGroupStatus(const QString& text) {
    emit statusChanged(text);
    yieldOnce();
}

void GroupDownload::Stop() {
    m_flags.setState(OperationState::Done);
    yieldOnce();
}

DownloadOutcome GroupDownload::DownloadNewsgroups(const PostingConfig& config) {
    const bool hostSet = requireHost ? requireHost() : !config.Host.isEmpty();
    m_flags.LastReplyText.clear();
    m_client.UserName = config.UserName;
    m_client.Password = config.Password;
    m_client.Host = config.Host;
    SetGroupStatus(QStringLiteral("Connecting..."));

    DownloadOutcome outcome;
    m_flags.pending = PendingOperation::Connect;
    m_flags.setState(OperationState::Pending);
    if (hostSet)
        m_client.setAction(NewsClient::Connect);
    else
        m_flags.setState(OperationState::Failed); // nothing to connect to
    m_flags.WaitWhilePending();

    if (m_flags.state() == OperationState::Failed) {
        SetGroupStatus(QStringLiteral("Connection failed! Check config settings. ") +
                       m_flags.LastReplyText);
        outcome = DownloadOutcome::ConnectionFailed;
    } else {
        SetGroupStatus(QStringLiteral("Getting newsgroups..."));
        m_flags.pending = PendingOperation::ListGroups;
        m_flags.setState(OperationState::Pending);
        m_nextGroupLine = 0;
        m_groupsAdded = 0;
        emit masterListCleared();
        yieldOnce();

        m_lineHandlerBusy = false;
        m_listing = true;
        m_client.setAction(NewsClient::ListGroups);
        m_flags.LastReplyText.clear();
        m_flags.WaitWhilePending();

        m_lineHandlerBusy = false;
        // Lines that still come in after the wait has ended (a "Stop" while the
        // server is sending) belong to no download and are not added.
        m_listing = false;
        yieldOnce();
        if (m_flags.state() == OperationState::Done) {
            SetGroupStatus(QStringLiteral("Done! ") + QString::number(m_groupsAdded) +
                           QStringLiteral(" newsgroups added."));
            outcome = DownloadOutcome::Done;
        } else {
            SetGroupStatus(QStringLiteral("Error while getting newsgroups! ") +
                           m_flags.LastReplyText);
            outcome = DownloadOutcome::ListFailed;
        }
    }

    // Nothing waits for the disconnection.
    m_client.setAction(NewsClient::Disconnect);
    for (int i = 0; i < 3; ++i)
        yieldOnce();
    return outcome;
}

void GroupDownload::ProcessGroupLines() {
    // A nested call: the running handler reads the line count again and reaches
    // the new lines itself. After the download has ended no line is handled.
    if (m_lineHandlerBusy || !m_listing)
        return;
    m_lineHandlerBusy = true;
    const DownloadBounds range = bounds ? bounds() : DownloadBounds{};

    QStringList passed;
    QElapsedTimer slice;
    slice.start();
    const auto flush = [&] {
        if (!passed.isEmpty())
            emit groupsArrived(std::exchange(passed, {}));
        emit statusChanged(QStringLiteral("Getting newsgroup ") + QString::number(m_nextGroupLine));
    };
    while (m_listing && m_nextGroupLine < m_client.GroupCount()) {
        const std::optional<GroupLine> group = ParseGroupLine(m_client.GroupLine(m_nextGroupLine));
        if (group && range.lower <= group->count && group->count <= range.upper) {
            passed.append(FormatMasterItem(group->name, group->count));
            ++m_groupsAdded;
        }
        ++m_nextGroupLine;
        if (m_flags.state() == OperationState::Failed)
            break;
        if (slice.elapsed() >= SliceMs) {
            flush();
            yieldOnce();
            slice.restart();
        }
    }
    flush();
    m_lineHandlerBusy = false;
    yieldOnce();
}

void GroupDownload::onErrorReply() {
    // Error replies while listing change nothing by themselves.
    if (m_flags.pending == PendingOperation::Connect ||
        m_flags.pending == PendingOperation::Disconnect)
        m_flags.setState(OperationState::Failed);
}

void GroupDownload::onActionComplete(bool failed) {
    // Lines that arrived before the list ended, or broke off, belong to the download;
    // the handler may not have run for them yet, since it starts from the event loop.
    if (m_flags.pending == PendingOperation::ListGroups)
        ProcessGroupLines();
    m_flags.setState(failed ? OperationState::Failed : OperationState::Done);
}

void GroupDownload::onDataArrived() {
    // The client reports new lines from inside its socket's read handler; the run,
    // which yields to the event loop, starts from the event loop just after, so no
    // yield happens inside that handler.
    if (m_flags.pending != PendingOperation::ListGroups || m_runQueued)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_runQueued = false;
            if (m_flags.pending == PendingOperation::ListGroups)
                ProcessGroupLines();
        },
        Qt::QueuedConnection);
}
