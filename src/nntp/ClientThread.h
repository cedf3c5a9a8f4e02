#pragma once

#include "nntp/CertificateProblem.h"
#include "nntp/ServerSettings.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QThread>

#include <functional>

class NewsClient;

// How a news client is set up before its first request; tests trust their own CA
// and shorten the time-out.
struct ClientOptions {
    QList<QSslCertificate> caCertificates;
    int timeoutMs = 0; // 0: the client's default
    // Where the per-host choices come from; empty: the client's default. Called on
    // the client's thread.
    std::function<ServerSettings(const QString& hostName)> serverSettingsReader;

    void applyTo(NewsClient& client) const;
};

// A news client on a thread of its own, with the objects that talk through it. A
// conversation with the server is a straight sequence of steps (a coroutine, see
// Task) that the client's replies resume from this thread's event loop, while the
// window's thread stays free to paint and take input.
//
// Work reaches the thread only through post(), in order; its results travel back
// as queued signals. Destroying this object ends the thread and joins it; the
// objects made on the thread die there, a sequence still waiting with them.
//
// The one thread of its own in the program; everything else runs through
// BackgroundWork. A conversation is no job for a pool: it spends its time waiting
// on the server and needs an event loop for its socket and the client's timers,
// which the pool's threads do not run, and it must keep that loop for as long as
// the connection lasts rather than hold a pool's thread hostage.
class ClientThread : public QObject {
    Q_OBJECT
public:
    explicit ClientThread(QObject* parent = nullptr);
    ~ClientThread() override;

    // Before the first post(): how the client is set up when it is made.
    ClientOptions& options() { return m_options; }

    // Runs job on the client's thread after every job posted before it. Objects the
    // job makes there and parents to the client live until the thread ends.
    void post(std::function<void(NewsClient& client)> job);
    // Runs job as the last thing on the thread, which then ends; joins it. What the
    // job starts that waits on the event loop does not run.
    void finish(std::function<void(NewsClient& client)> job);

    const QThread& thread() const { return m_thread; }

signals:
    // The server's certificate failed verification; emitted on the client's thread.
    void certificateRefused(const CertificateProblem& problem);

private:
    ClientOptions m_options;
    QThread m_thread;
    QObject* m_anchor;              // lives on m_thread; owns the client there
    NewsClient* m_client = nullptr; // made and used on m_thread only
};
