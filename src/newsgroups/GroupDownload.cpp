#include "GroupDownload.h"

#include "newsgroups/GroupLine.h"
#include "nntp/NewsClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// How often, at most, the groups that passed and the progress text travel to the
// window: each bundle costs the window one merge into its sorted list, as long as
// the list so far. The bundles follow the clock, not the pieces the socket happens
// to read in: thousands of small pieces made as many merges and froze the window.
constexpr qint64 BundleMs = 50;

// A refresh asks for the groups created since a little before the last fetch's
// time: a server may count a group made in that very second either way, and a
// group listed twice is dropped, while one missed would stay missing.
constexpr int NewGroupsMarginSeconds = 60;

} // namespace

GroupDownload::GroupDownload(NewsClient& client, QObject* parent)
    : QObject(parent)
    , m_client(client) {
    connect(&m_client, &NewsClient::StatusText, this,
            [this](const QString& text) { m_flags.LastReplyText = text; });
    connect(&m_client, &NewsClient::ErrorReply, this, &GroupDownload::onErrorReply);
    connect(&m_client, &NewsClient::ActionComplete, this, &GroupDownload::onActionComplete);
    connect(&m_client, &NewsClient::DataArrived, this, &GroupDownload::onDataArrived);
}

QString BoundsOutOfOrderText(const DownloadBounds& bounds) {
    return QCoreApplication::translate(
               "GroupDownload",
               "No newsgroup has at least %1 and no more than %2 messages: make "
               "the first number the smaller one, then press Get Newsgroups again.")
        .arg(bounds.lower)
        .arg(bounds.upper);
}

QString FullDownloadFirstText() {
    return QStringLiteral(
        "Download the full list first: the master list has no time of its last fetch.");
}

QString NewGroupsAddedText(qsizetype added) {
    return QStringLiteral("Done! %1 new newsgroups added.").arg(added);
}

void GroupDownload::SetGroupStatus(const QString& text) {
    emit statusChanged(text);
}

void GroupDownload::stop() {
    if (m_flags.PendingOperation == OperationKind::Date)
        m_stoppedBeforeList = true;
    m_flags.stop(OperationState::Done);
}

void GroupDownload::DownloadNewsgroups(const PostingConfig& config, bool hostSet) {
    start(config, hostSet, {});
}

void GroupDownload::RefreshNewsgroups(const PostingConfig& config, bool hostSet,
                                      const QDateTime& since) {
    if (since.isValid())
        start(config, hostSet, since);
}

void GroupDownload::start(const PostingConfig& config, bool hostSet, const QDateTime& since) {
    if (!m_sequence.done())
        return;
    m_sequence = downloadSequence(config, hostSet, since);
    m_sequence.start();
}

Task<> GroupDownload::askServerTime() {
    // Taken before the list, so that a group made while the list streams is in the
    // next refresh. A server without DATE gives no time, and the list still comes.
    m_flags.PendingOperation = OperationKind::Date;
    m_flags.setState(OperationState::Pending);
    m_client.date();
    co_await m_flags.settled();
}

Task<> GroupDownload::downloadSequence(PostingConfig config, bool hostSet, QDateTime since) {
    m_refresh = since.isValid();
    m_stoppedBeforeList = false;
    DownloadEnd end;
    end.newGroupsOnly = m_refresh;
    m_flags.LastReplyText.clear();
    m_client.UserName = config.UserName;
    m_client.Password = config.Password;
    m_client.Host = config.Host;
    SetGroupStatus(QStringLiteral("Connecting..."));

    m_flags.PendingOperation = OperationKind::Connect;
    m_flags.setState(OperationState::Pending);
    if (hostSet)
        m_client.setAction(NewsClient::Connect);
    else
        m_flags.setState(OperationState::Failed); // nothing to connect to
    co_await m_flags.settled();

    if (m_flags.state() == OperationState::Failed) {
        SetGroupStatus(QStringLiteral("Connection failed! Check config settings. ") +
                       m_flags.LastReplyText);
        end.outcome = DownloadOutcome::ConnectionFailed;
    } else {
        SetGroupStatus(m_refresh ? QStringLiteral("Getting new newsgroups...")
                                 : QStringLiteral("Getting newsgroups..."));
        co_await askServerTime();
        end.serverTime = m_client.serverDate();
        if (m_stoppedBeforeList) {
            // The client may still wait for the time: the list is not asked for,
            // and the master list stays as it was.
            end.outcome = DownloadOutcome::Done;
            SetGroupStatus(m_refresh ? NewGroupsAddedText(0)
                                     : QStringLiteral("Done! 0 newsgroups added."));
        } else {
            co_await listGroups(since, end);
        }
    }

    // Nothing waits for the disconnection.
    m_client.setAction(NewsClient::Disconnect);
    emit finished(end);
}

Task<> GroupDownload::listGroups(QDateTime since, DownloadEnd& end) {
    m_flags.PendingOperation = OperationKind::ListGroups;
    m_flags.setState(OperationState::Pending);
    m_nextGroupLine = 0;
    m_groupsAdded = 0;
    if (!m_refresh)
        emit masterListCleared();

    m_lineHandlerBusy = false;
    m_listing = true;
    m_listEnded = false;
    m_passed.clear();
    m_sinceBundle.start();
    if (m_refresh)
        m_client.newGroups(since.addSecs(-NewGroupsMarginSeconds));
    else
        m_client.setAction(NewsClient::ListGroups);
    m_flags.LastReplyText.clear();
    co_await m_flags.settled();

    m_lineHandlerBusy = false;
    // Lines that still come in after the wait has ended (a "Stop" while the
    // server is sending) belong to no download and are not added.
    m_listing = false;
    sendBundle();
    end.complete = m_listEnded;
    if (m_flags.state() == OperationState::Done) {
        // A refresh's count is the window's to tell: it drops the groups it lists
        // already.
        if (!m_refresh)
            SetGroupStatus(QStringLiteral("Done! ") + QString::number(m_groupsAdded) +
                           QStringLiteral(" newsgroups added."));
        end.outcome = DownloadOutcome::Done;
    } else {
        SetGroupStatus((m_refresh ? QStringLiteral("Error while getting new newsgroups! ")
                                  : QStringLiteral("Error while getting newsgroups! ")) +
                       m_flags.LastReplyText);
        end.outcome = DownloadOutcome::ListFailed;
    }
}

void GroupDownload::ProcessGroupLines() {
    // After the download has ended no line is handled. The guard stays for a run
    // started from inside another (a completion reported while lines are read).
    if (m_lineHandlerBusy || !m_listing)
        return;
    m_lineHandlerBusy = true;
    const DownloadBounds range = m_bounds;
    const auto parse = m_client.listHasCounts() ? ParseCountsLine : ParseGroupLine;

    while (m_listing && m_nextGroupLine < m_client.GroupCount()) {
        const std::optional<GroupLine> group = parse(m_client.GroupLine(m_nextGroupLine));
        if (group && range.lower <= group->count && group->count <= range.upper) {
            m_passed.append(FormatMasterItem(group->name, group->count));
            ++m_groupsAdded;
        }
        ++m_nextGroupLine;
        if (m_flags.state() == OperationState::Failed)
            break;
        if (m_sinceBundle.elapsed() >= BundleMs)
            sendBundle();
    }
    m_lineHandlerBusy = false;
}

void GroupDownload::sendBundle() {
    if (!m_passed.isEmpty())
        emit groupsArrived(SortedTextModel::sortedItems(std::exchange(m_passed, {})));
    SetGroupStatus((m_refresh ? QStringLiteral("Getting new newsgroup ")
                              : QStringLiteral("Getting newsgroup ")) +
                   QString::number(m_nextGroupLine));
    m_sinceBundle.restart();
}

void GroupDownload::onErrorReply() {
    // Error replies while listing change nothing by themselves.
    if (m_flags.PendingOperation == OperationKind::Connect ||
        m_flags.PendingOperation == OperationKind::Disconnect)
        m_flags.setState(OperationState::Failed);
}

void GroupDownload::onActionComplete(bool failed) {
    // Lines that arrived before the list ended, or broke off, belong to the download;
    // the handler may not have run for them yet, since it starts from the event loop.
    if (m_flags.PendingOperation == OperationKind::ListGroups) {
        ProcessGroupLines();
        m_listEnded = m_listing && !failed;
    }
    m_flags.setState(failed ? OperationState::Failed : OperationState::Done);
}

void GroupDownload::onDataArrived() {
    // The client reports new lines from inside its socket's read handler; one run of
    // the handler, queued, takes every line that has come by then.
    if (m_flags.PendingOperation != OperationKind::ListGroups || m_runQueued)
        return;
    m_runQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_runQueued = false;
            if (m_flags.PendingOperation == OperationKind::ListGroups)
                ProcessGroupLines();
        },
        Qt::QueuedConnection);
}
