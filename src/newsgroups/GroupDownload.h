#pragma once

#include "common/Task.h"
#include "newsgroups/SortedTextModel.h"
#include "nntp/OperationFlags.h"
#include "project/Project.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

class NewsClient;

struct DownloadBounds {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
};

// A download keeps groups with lower <= count <= upper: bounds the other way round
// would keep none, and are refused before the download starts.
inline bool boundsInOrder(const DownloadBounds& bounds) {
    return bounds.lower <= bounds.upper;
}
QString BoundsOutOfOrderText(const DownloadBounds& bounds);

enum class DownloadOutcome { ConnectionFailed, Done, ListFailed };

// How a download ended, for the master list's time of its last fetch.
struct DownloadEnd {
    DownloadOutcome outcome = DownloadOutcome::ConnectionFailed;
    bool newGroupsOnly = false; // a refresh (NEWGROUPS), not the whole list
    // The server's list came to its end: neither stopped nor broken off.
    bool complete = false;
    // The server's time before it listed (DATE); invalid when it did not say.
    QDateTime serverTime;
};
Q_DECLARE_METATYPE(DownloadEnd)

// The text for "Get New Groups" on a master list that has no time of its last fetch.
QString FullDownloadFirstText();
// The end of a refresh that added this many groups to the master list.
QString NewGroupsAddedText(qsizetype added);

// Fetches the server's newsgroup list into the master list, keeping the groups
// whose count lies within the bounds. A sequence (coroutine) on its client's own
// thread (DownloadWorker) that awaits the client's replies without holding the
// thread; the window gets the status texts and the groups that pass through queued
// signals.
class GroupDownload : public QObject {
    Q_OBJECT
public:
    explicit GroupDownload(NewsClient& client, QObject* parent = nullptr);

    // Read once at the start of every run of the line handler, so bounds changed
    // during a download apply from the next run on.
    void setBounds(DownloadBounds bounds) { m_bounds = bounds; }

    // Starts the whole download, from the connect to the disconnect request, unless
    // one is going; finished() tells its end. hostSet: the caller's host check found
    // a host to connect to.
    void DownloadNewsgroups(const PostingConfig& config, bool hostSet);
    // Fetches only the groups created since the time (the server's, from the last
    // fetch), with the same bounds, into the master list without emptying it; the
    // window drops groups it lists already and tells how many it added.
    void RefreshNewsgroups(const PostingConfig& config, bool hostSet, const QDateTime& since);
    // Ends the running wait as if its request had succeeded.
    void stop();

    std::int32_t GroupsAdded() const { return m_groupsAdded; }
    qsizetype NextGroupLine() const { return m_nextGroupLine; }

signals:
    void statusChanged(const QString& text);
    void masterListCleared();
    // Items that passed the filter since the last signal, sorted here for the master
    // list, so that the window's thread only merges them.
    void groupsArrived(const SortedTextModel::SortedItems& items);
    void finished(const DownloadEnd& end);

private:
    // since: invalid for the whole list, else the time a refresh asks from.
    Task<> downloadSequence(PostingConfig config, bool hostSet, QDateTime since);
    Task<> askServerTime();
    // The list itself (or the new groups since the time), into end.
    Task<> listGroups(QDateTime since, DownloadEnd& end);
    void start(const PostingConfig& config, bool hostSet, const QDateTime& since);
    void SetGroupStatus(const QString& text);
    void ProcessGroupLines();
    // The groups that passed since the last bundle, and the progress text.
    void sendBundle();
    void onErrorReply();
    void onActionComplete(bool failed);
    void onDataArrived();

    NewsClient& m_client;
    OperationFlags m_flags;
    DownloadBounds m_bounds;
    qsizetype m_nextGroupLine = 0;
    std::int32_t m_groupsAdded = 0;
    bool m_lineHandlerBusy = false;
    bool m_listing = false;
    bool m_runQueued = false;
    bool m_refresh = false;
    bool m_listEnded = false;         // the server sent the list's end
    bool m_stoppedBeforeList = false; // "Stop" while the server's time was asked
    QStringList m_passed;             // not sent yet
    QElapsedTimer m_sinceBundle;
    Task<> m_sequence; // last: its frame goes before anything it uses
};
