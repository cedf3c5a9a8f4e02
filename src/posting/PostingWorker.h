#pragma once

#include "nntp/ClientThread.h"
#include "posting/PostingRun.h"

#include <QObject>

#include <optional>

// One posting run on a thread of its own, with its own news client: what the
// posting window and tarnwell-post drive. Its signals are emitted on the run's
// thread, so receivers on other threads get them queued, in order; the state
// below is this object's own view, kept on the thread it lives on.
class PostingWorker : public QObject {
    Q_OBJECT
public:
    PostingWorker(PostingRequest request, QString logPath, QObject* parent = nullptr);
    // A run still going is cancelled and ends as any run ends (its record tidied, the
    // server told goodbye without waiting for its answer); then the thread is joined.
    ~PostingWorker() override;

    // Before start(): the draws of sender, organization and trailer, and the
    // client's settings.
    void setRandomDraw(RandomDraw draw) { m_draw = std::move(draw); }
    ClientOptions& clientOptions() { return m_thread.options(); }
    // Before start(): the post record, which the run opens on its own thread (empty:
    // none), the key of the Message-IDs, and the project's choices of Supersedes,
    // Expires and the arrival check.
    void setRecordPath(const QString& path) { m_recordPath = path; }
    void setIdKey(const QByteArray& key) { m_idKey = key; }
    void setSettings(const PostingSettings& settings) { m_settings = settings; }
    void setCancelLock(std::optional<CancelLock> lock) { m_cancelLock = std::move(lock); }
    // The servers after the project's own (PostingRun::setFurtherServers).
    void setFurtherServers(const QList<NewsServer>& servers) { m_furtherServers = servers; }

    // Starts the run over this copy of the project; at most once.
    void start(Project project);
    // The "Stop" button: "User aborted!", and the run is cancelled.
    void stop();
    // A termination signal (its name, "SIGTERM"): the run is cancelled and says so last.
    void stopBySignal(const QString& signalName);

    bool hasStarted() const { return m_started; }
    bool hasEnded() const { return m_ended; }
    // What the run ended with, once it has.
    const PostingTally& tally() const { return m_tally; }
    bool connectFailed() const { return m_tally.connectFailed; }
    int acceptedCount() const { return m_tally.accepted; }

    // The thread the run and its client live on.
    const QThread& runThread() const { return m_thread.thread(); }

signals:
    // The server's certificate failed verification.
    void certificateRefused(const CertificateProblem& problem);
    void statusLines(const QStringList& stampedLines);
    void workingChanged(bool working);
    void postFinished(const ArticleFields& article, bool accepted);
    void fileProgress(qint64 bytesDone, qint64 bytesTotal);
    // The run's sequence has ended (it disconnected, or failed to connect).
    void finished();

private:
    void onFinished(const PostingTally& tally);

    PostingRequest m_request;
    QString m_logPath;
    std::optional<RandomDraw> m_draw;
    QString m_recordPath;
    QByteArray m_idKey;
    PostingSettings m_settings;
    std::optional<CancelLock> m_cancelLock;
    QList<NewsServer> m_furtherServers;
    bool m_started = false;
    bool m_ended = false;
    PostingTally m_tally;
    PostingRun* m_run = nullptr; // lives on the run's thread; touched only there
    ClientThread m_thread;       // last: joined before anything above goes
};
