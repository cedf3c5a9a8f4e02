/*
 * Runs newsgroup downloads on a client thread and passes their signals on. Requests are posted to
 * that thread, where m_download is created and used, while m_running belongs to the thread that
 * calls start().
 */
#include "DownloadWorker.h"

#include "nntp/NewsClient.h"

DownloadWorker::DownloadWorker(QObject* parent)
    : QObject(parent) {
    // A queued connection can copy a DownloadEnd into its event only if the type is registered.
    qRegisterMetaType<DownloadEnd>();
    connect(&m_thread, &ClientThread::certificateRefused, this,
            &DownloadWorker::certificateRefused);
}

DownloadWorker::~DownloadWorker() = default;

GroupDownload& DownloadWorker::downloadOn(NewsClient& client) {
    if (!m_download) {
        // Made on first use, inside a posted call, so that it lives on the client's thread; as the
        // client's child it is deleted with it.
        m_download = new GroupDownload(client, &client);
        // Emitted on the download's thread: receivers elsewhere get them queued.
        connect(m_download, &GroupDownload::statusChanged, this, &DownloadWorker::statusChanged,
                Qt::DirectConnection);
        connect(m_download, &GroupDownload::masterListCleared, this,
                &DownloadWorker::masterListCleared, Qt::DirectConnection);
        connect(m_download, &GroupDownload::groupsArrived, this, &DownloadWorker::groupsArrived,
                Qt::DirectConnection);
        connect(
            m_download, &GroupDownload::finished, this,
            [this](const DownloadEnd& end) {
                // The flag is cleared on the worker's own thread. This is queued before finished
                // is emitted, so a receiver on that thread finds isRunning() false and may start
                // the next download at once.
                QMetaObject::invokeMethod(
                    this, [this] { m_running = false; }, Qt::QueuedConnection);
                emit finished(end);
            },
            Qt::DirectConnection);
    }
    return *m_download;
}

void DownloadWorker::start(const PostingConfig& config, bool hostSet, DownloadBounds bounds) {
    if (m_running)
        return;
    m_running = true;
    m_thread.post([this, config, hostSet, bounds](NewsClient& client) {
        GroupDownload& download = downloadOn(client);
        download.setBounds(bounds);
        download.DownloadNewsgroups(config, hostSet);
    });
}

void DownloadWorker::startRefresh(const PostingConfig& config, bool hostSet, DownloadBounds bounds,
                                  const QDateTime& since) {
    if (m_running)
        return;
    m_running = true;
    m_thread.post([this, config, hostSet, bounds, since](NewsClient& client) {
        GroupDownload& download = downloadOn(client);
        download.setBounds(bounds);
        download.RefreshNewsgroups(config, hostSet, since);
    });
}

void DownloadWorker::setBounds(DownloadBounds bounds) {
    // Creates the download if need be, so bounds set before the first start are kept.
    m_thread.post([this, bounds](NewsClient& client) { downloadOn(client).setBounds(bounds); });
}

void DownloadWorker::stop() {
    m_thread.post([this](NewsClient&) {
        // Before the first download there is nothing to stop, so none is created.
        if (m_download)
            m_download->stop();
    });
}
