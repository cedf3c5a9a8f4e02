#include "ClientThread.h"

#include "nntp/NewsClient.h"

#include <QtCore/private/qeventdispatcher_unix_p.h>

namespace {

// Qt's own event loop rather than GLib's: this thread serves one socket and a few
// timers, and GLib's loop makes a system call for every change of a socket's watch
// and every posted event, several for each reply that the client handles.
//
// Qt's loop still wakes itself, through a descriptor, for every event posted to it,
// even from its own thread, where nothing is waiting: a write, then a read and an
// extra poll. The TLS socket posts one for every write, the sequences one for every
// reply. A post from the loop's own thread needs no wake-up, as the loop sends its
// posted events before it waits, except from a handler of aboutToBlock, when it has
// already decided to wait. So such a post interrupts instead: that keeps the loop
// from waiting this time round, and anywhere else the next round clears it unseen.
class ClientEventDispatcher final : public QEventDispatcherUNIX {
public:
    void wakeUp() override {
        if (QThread::currentThread() != thread()) {
            QEventDispatcherUNIX::wakeUp();
            return;
        }
        if (m_interrupting) // interrupt() wakes up too
            return;
        m_interrupting = true;
        interrupt();
        m_interrupting = false;
    }

private:
    bool m_interrupting = false;
};

} // namespace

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
    m_thread.setEventDispatcher(new ClientEventDispatcher);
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
                connect(m_client, &NewsClient::certificateRefused, this,
                        &ClientThread::certificateRefused, Qt::DirectConnection);
            }
            job(*m_client);
        },
        Qt::QueuedConnection);
}
