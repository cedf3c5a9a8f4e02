/*
 * Runs one posting run on a client thread and passes its signals on. The setters fill plain
 * members, start() posts a function that builds the run from them on that thread, and stop
 * requests travel the same way. The run is touched only there, while the started and ended flags
 * and the tally belong to the thread of this object. That is why the settings must be complete
 * before start().
 */
#include "PostingWorker.h"

PostingWorker::PostingWorker(PostingRequest request, QString logPath, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
    , m_logPath(std::move(logPath)) {
    connect(&m_thread, &ClientThread::certificateRefused, this, &PostingWorker::certificateRefused);
}

PostingWorker::~PostingWorker() {
    // Cancelled on the run's thread, where the run ends at once, inside the call;
    // the thread then has nothing left to do and is joined.
    m_thread.finish([this](NewsClient&) {
        if (m_run)
            m_run->cancel();
    });
}

void PostingWorker::start(Project project) {
    if (m_started)
        return;
    m_started = true;
    m_thread.post(
        [this, project = std::move(project), draw = std::move(m_draw)](NewsClient& client) mutable {
            // From here on the members set before start() are read on the run's thread, without a
            // lock.
            m_run = new PostingRun(std::move(project), m_request, m_logPath, client, &client);
            if (draw)
                m_run->setRandomDraw(std::move(*draw));
            m_run->setRecordPath(m_recordPath);
            m_run->setIdKey(m_idKey);
            m_run->setSettings(m_settings);
            m_run->setCancelLock(m_cancelLock);
            m_run->setClientOptions(m_thread.options());
            m_run->setFurtherServers(m_furtherServers);
            // Emitted here, on the run's thread: receivers elsewhere get them queued.
            connect(m_run, &PostingRun::statusLines, this, &PostingWorker::statusLines,
                    Qt::DirectConnection);
            connect(m_run, &PostingRun::workingChanged, this, &PostingWorker::workingChanged,
                    Qt::DirectConnection);
            connect(m_run, &PostingRun::postFinished, this, &PostingWorker::postFinished,
                    Qt::DirectConnection);
            connect(m_run, &PostingRun::fileProgress, this, &PostingWorker::fileProgress,
                    Qt::DirectConnection);
            connect(
                m_run, &PostingRun::finished, this,
                [this] {
                    // The tally is copied while still on the run's thread, and its delivery is
                    // queued before finished() goes out. A receiver on this object's thread,
                    // getting finished() queued, therefore finds hasEnded() and tally() already up
                    // to date.
                    const PostingTally tally = m_run->tally();
                    QMetaObject::invokeMethod(
                        this, [this, tally] { onFinished(tally); }, Qt::QueuedConnection);
                    emit finished();
                },
                Qt::DirectConnection);
            m_run->RunPosting();
        });
}

void PostingWorker::onFinished(const PostingTally& tally) {
    m_ended = true;
    m_tally = tally;
}

void PostingWorker::stop() {
    m_thread.post([this](NewsClient&) {
        // Without a run there is nothing to stop, and the request is not kept for a later start().
        if (m_run)
            m_run->stop();
    });
}

void PostingWorker::stopBySignal(const QString& signalName) {
    m_thread.post([this, signalName](NewsClient&) {
        if (m_run)
            m_run->stopBySignal(signalName);
    });
}
