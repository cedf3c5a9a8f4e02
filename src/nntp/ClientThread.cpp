/*
 * Runs jobs in order on a private thread by queueing them to an anchor object that lives there.
 * The first job creates the client under the anchor and applies the options, so later changes to
 * them have no effect.
 */
#include "ClientThread.h"

#include "nntp/NewsClient.h"

void ClientOptions::applyTo(NewsClient& client) const {
    if (!caCertificates.isEmpty())
        client.addCaCertificates(caCertificates);
    if (timeoutMs > 0)
        client.setTimeout(timeoutMs);
    if (serverSettingsReader)
        client.setServerSettingsReader(serverSettingsReader);
}

ClientThread::ClientThread(QObject* parent)
    : QObject(parent)
    , m_anchor(new QObject) {
    m_thread.setObjectName(QStringLiteral("news client"));
    // The anchor is made without a parent because Qt refuses to move an object that has one.
    m_anchor->moveToThread(&m_thread);
    // The anchor, and the client and every object parented to them, are deleted on
    // their own thread as it finishes (QThread runs the deferred deletes then).
    connect(&m_thread, &QThread::finished, m_anchor, &QObject::deleteLater);
    m_thread.start();
}

ClientThread::~ClientThread() {
    m_thread.quit();
    m_thread.wait();
}

void ClientThread::finish(std::function<void(NewsClient& client)> job) {
    post([this, job = std::move(job)](NewsClient& client) {
        job(client);
        // Quitting from inside the job lets the jobs queued earlier run first.
        m_thread.quit();
    });
    m_thread.wait();
}

void ClientThread::post(std::function<void(NewsClient& client)> job) {
    QMetaObject::invokeMethod(
        m_anchor,
        [this, job = std::move(job)] {
            if (!m_client) {
                m_client = new NewsClient(m_anchor);
                m_client->setObjectName(QStringLiteral("News1"));
                m_options.applyTo(*m_client);
                // A direct connection re-emits the signal on the client's thread, without waiting
                // for this object's own thread, which finish() may be blocking.
                connect(m_client, &NewsClient::certificateRefused, this,
                        &ClientThread::certificateRefused, Qt::DirectConnection);
            }
            job(*m_client);
        },
        Qt::QueuedConnection);
}
