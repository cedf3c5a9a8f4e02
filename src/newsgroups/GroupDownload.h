#pragma once

#include "posting/OperationFlags.h"
#include "project/Project.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class NewsClient;

struct DownloadBounds {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
};

enum class DownloadOutcome { ConnectionFailed, Done, ListFailed };

// Fetches the server's newsgroup list into the master list, keeping the groups
// whose count lies within the bounds. The newsgroup window drives it: it owns the
// client and the flags, shows the status texts and takes the groups that pass.
class GroupDownload : public QObject {
    Q_OBJECT
public:
    GroupDownload(NewsClient& client, OperationFlags& flags, QObject* parent = nullptr);

    // Read once at the start of every run of the line handler, so bounds changed
    // during a download apply from the next run on.
    std::function<DownloadBounds()> bounds;
    // Makes sure a host is configured; false when there is none.
    std::function<bool()> requireHost;

    // The whole download, from the host check to the disconnect request; returns
    // once it has ended. The caller locks and unlocks its buttons around it.
    DownloadOutcome DownloadNewsgroups(const PostingConfig& config);
    // Ends the running wait as if its request had succeeded.
    void Stop();

    std::int32_t GroupsAdded() const { return m_groupsAdded; }
    qsizetype NextGroupLine() const { return m_nextGroupLine; }

signals:
    void statusChanged(const QString& text);
    void masterListCleared();
    // Items that passed the filter since the last signal, in arrival order.
    void groupsArrived(const QStringList& items);

private:
    void SetGroupStatus(const QString& text);
    void ProcessGroupLines();
    void onErrorReply();
    void onActionComplete(bool failed);
    void onDataArrived();

    NewsClient& m_client;
    OperationFlags& m_flags;
    qsizetype m_nextGroupLine = 0;
    std::int32_t m_groupsAdded = 0;
    bool m_lineHandlerBusy = false;
    bool m_listing = false;
    bool m_runQueued = false;
};
