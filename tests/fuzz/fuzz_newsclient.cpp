// The news client's reply parser, fed through a scripted server on loopback: the
// input, split at each 0x1E octet, is the server's side of one session (greeting,
// then one reply for each command: connect, list, post, an arrival check with STAT,
// disconnect). Any replies end every request with one completion and no fault, a
// STAT finds the article only on a 223, and no text the client shows holds the
// password, even when the server echoes it.

#include "FuzzSupport.h"
#include "nntp/NewsClient.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

const QString Secret = QStringLiteral("Fz-Secret-4711");

// Answers each command with the next reply. When the client sends nothing although
// it has had time to (a reply cut short), the next reply follows anyway; when none
// is left, the connection closes.
class ScriptedServer {
public:
    ScriptedServer() {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            fuzz::fail("listen", m_server.errorString().toUtf8());
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_peer.reset(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { onCommands(); });
                sendNext();
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    void start(QList<QByteArray> replies) {
        m_replies = std::move(replies);
        m_peer.reset();
        m_in.clear();
    }
    void finish() { m_peer.reset(); }

    // Moves the session on when the client waits; false once nothing is left to do.
    bool nudge() {
        if (!m_peer || m_peer->state() != QAbstractSocket::ConnectedState)
            return false;
        sendNext();
        return true;
    }
    qint64 activity() const { return m_activity; }

private:
    void onCommands() {
        m_in.append(m_peer->readAll());
        ++m_activity;
        qsizetype end;
        while ((end = m_in.indexOf("\r\n")) >= 0) {
            m_in.remove(0, end + 2);
            sendNext();
            if (!m_peer)
                return;
        }
    }
    void sendNext() {
        if (m_replies.isEmpty()) {
            m_peer->disconnectFromHost();
            return;
        }
        m_peer->write(m_replies.takeFirst());
        m_peer->flush();
        ++m_activity;
    }

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_peer;
    QList<QByteArray> m_replies;
    QByteArray m_in;
    qint64 m_activity = 0;
};

struct Outcome {
    int completions = 0;
    int errors = 0;
};

// Runs the event loop until the request started by start ends.
Outcome runRequest(NewsClient& client, ScriptedServer& server, const std::function<void()>& start) {
    Outcome outcome;
    QObject context;
    QObject::connect(&client, &NewsClient::ActionComplete, &context,
                     [&](bool) { ++outcome.completions; });
    QObject::connect(&client, &NewsClient::ErrorReply, &context,
                     [&](int, const QString&) { ++outcome.errors; });
    start();
    // The client's time-outs are a second; a request still running after several of
    // them never ends. The wake-up keeps a wait for events from outlasting the deadline.
    const QDeadlineTimer deadline(8000);
    QTimer wakeUp;
    wakeUp.start(100);
    int idleRounds = 0;
    while (outcome.completions == 0 && !deadline.hasExpired()) {
        const qint64 before = server.activity();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (server.activity() != before) {
            idleRounds = 0;
        } else if (++idleRounds >= 4) {
            if (outcome.errors > 0)
                break; // a refused post ends with its error alone
            if (!server.nudge())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            idleRounds = 0;
        }
    }
    FUZZ_REQUIRE(!deadline.hasExpired(), QByteArray("a request never ended"));
    FUZZ_REQUIRE(outcome.completions <= 1, QByteArray("two completions for one request"));
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScriptedServer server;
    server.start(fuzz::bytesOf(data, size).split('\x1e'));

    NewsClient client;
    client.Host = server.host();
    client.UserName = QStringLiteral("fuzzer");
    client.Password = Secret;
    client.setTimeout(1000);
    QStringList texts;
    QObject::connect(&client, &NewsClient::StatusText, &client,
                     [&](const QString& text) { texts << text; });
    QObject::connect(&client, &NewsClient::ErrorReply, &client,
                     [&](int, const QString& text) { texts << text; });

    runRequest(client, server, [&] { client.setAction(NewsClient::Connect); });
    runRequest(client, server, [&] { client.setAction(NewsClient::ListGroups); });
    for (qsizetype i = 0; i < client.GroupCount(); ++i)
        client.GroupLine(i);
    client.Article.From = QStringLiteral("fuzz@example.test");
    client.Article.Newsgroups = QStringLiteral("alt.test");
    client.Article.Subject = QStringLiteral("Fuzz");
    client.Article.Body = QStringLiteral("body\r\n.\r\n");
    runRequest(client, server, [&] { client.post(); });
    {
        // The arrival check: the article is there only when the server said 223.
        // The reply's line is the last text when the request ends; unasked lines may
        // follow it.
        bool statFailed = true;
        QString statReply;
        QObject context;
        QObject::connect(&client, &NewsClient::ActionComplete, &context, [&](bool failed) {
            statFailed = failed;
            statReply = texts.value(texts.size() - 1);
        });
        runRequest(client, server, [&] { client.stat(QStringLiteral("<fuzz.1@example.test>")); });
        if (!statFailed)
            FUZZ_REQUIRE(client.statFound() == statReply.startsWith(QLatin1String("223")),
                         texts.join(u'\n').toUtf8());
    }
    runRequest(client, server, [&] { client.setAction(NewsClient::Disconnect); });
    server.finish();

    for (const QString& text : texts)
        FUZZ_REQUIRE(!text.contains(Secret), text.toUtf8());
    return 0;
}
