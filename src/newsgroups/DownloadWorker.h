#pragma once

#include "newsgroups/GroupDownload.h"
#include "nntp/ClientThread.h"

#include <QObject>

// One newsgroup download at a time on a thread of its own, with its own news
// client: what the newsgroup window drives. The signals are emitted on that
// thread, so the window gets them queued, in order.
class DownloadWorker : public QObject {
    Q_OBJECT
public:
    explicit DownloadWorker(QObject* parent = nullptr);
    // Ends a download still going and joins the thread.
    ~DownloadWorker() override;

    // Before the first download: the client's settings.
    ClientOptions& clientOptions() { return m_thread.options(); }

    // Starts a download; hostSet tells whether the host check found a host.
    void start(const PostingConfig& config, bool hostSet, DownloadBounds bounds);
    // Starts a refresh: the groups created since the time (GroupDownload).
    void startRefresh(const PostingConfig& config, bool hostSet, DownloadBounds bounds,
                      const QDateTime& since);
    // Bounds for the next run of the line handler.
    void setBounds(DownloadBounds bounds);
    // Ends the running wait as if it had succeeded.
    void stop();

    bool isRunning() const { return m_running; }
    const QThread& downloadThread() const { return m_thread.thread(); }

signals:
    // The server's certificate failed verification.
    void certificateRefused(const CertificateProblem& problem);
    void statusChanged(const QString& text);
    void masterListCleared();
    void groupsArrived(const SortedTextModel::SortedItems& items);
    // The download has ended: its last status text has been sent.
    void finished(const DownloadEnd& end);

private:
    GroupDownload& downloadOn(NewsClient& client);

    bool m_running = false;
    GroupDownload* m_download = nullptr; // lives on the thread; touched only there
    ClientThread m_thread;               // last: joined before anything above goes
};
