#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <map>
#include <memory>

class QTcpSocket;
class QTimer;

// A scripted NNTP server on loopback for what a real server will not do on demand:
// errors in odd places, dropped connections, slow or garbled lines, silence.
// Commands are answered by the first rule whose prefix matches (case-insensitive);
// without one, CAPABILITIES lists a plain reader, QUIT says goodbye and closes, and
// anything else gets "500 What?".
class FakeNewsServer : public QObject {
    Q_OBJECT
public:
    // Written with named fields: Reply{.text = "240 ok\r\n", .once = true}.
    struct Reply {
        QByteArray text{};  // sent as is (CR LF included by the caller)
        bool once = false;  // answers one matching command only
        bool close = false; // closes the connection after sending
        // Either of these makes the command read a dot-terminated block (an article)
        // before sending afterBlock, or closing.
        QByteArray afterBlock{};
        bool closeAfterBlock = false;
        // Sent again and again after the text, for as long as the client reads (a
        // hostile server); the server itself never holds more than a little of it.
        QByteArray flood{};
        // With keepArticles(): the block goes into the server's articles as a POST
        // of its own would, whatever this rule then answers.
        bool keep = false;
        bool readsBlock() const { return !afterBlock.isEmpty() || closeAfterBlock; }
    };

    explicit FakeNewsServer(QObject* parent = nullptr);
    ~FakeNewsServer() override;

    bool listen();
    quint16 port() const;
    QString host() const; // "127.0.0.1:<port>"

    // Sent on every new connection; empty sends nothing (a server that stays silent).
    void setGreeting(const QByteArray& greeting) { m_greeting = greeting; }
    // From the connection with this number on (the first is 1), the server greets
    // with refusal and closes: a server that takes only so many connections.
    void refuseConnectionsFrom(int number, const QByteArray& refusal) {
        m_refuseFrom = number;
        m_refusal = refusal;
    }
    void setCapabilities(const QByteArray& lines); // the lines between 101 and "."
    void on(const QByteArray& commandPrefix, const Reply& reply);
    // Replies trickle out in chunks of this many octets, one chunk per delay.
    void setSlow(int chunkOctets, int delayMs);
    // A server that keeps what it is sent, as a real one does: POST takes an article
    // (240) unless one of its Message-ID is kept already (441 435 Duplicate), and STAT
    // answers from what is kept. Rules given with on() still come first.
    void keepArticles() { m_keeping = true; }
    // The articles kept, in the order they came, and the Message-ID of one.
    QList<QByteArray> kept;
    static QByteArray messageIdOf(const QByteArray& article);
    // Replies trickle out a line at a time, one line per delay.
    void setLineByLine(int delayMs);

    QList<QByteArray> commands; // every command line received, without CR LF
    QByteArray lastBlock;       // the last block received after a command, as on the wire
    int connections = 0;
    qint64 floodOctets = 0; // how much of a flood the clients have taken in

private:
    struct Session;
    void onNewConnection();
    void onData(QTcpSocket* socket);
    void send(QTcpSocket* socket, const QByteArray& data, bool close);
    void pump(QTcpSocket* socket);
    void pumpFlood(QTcpSocket* socket);
    // The answer of a server that keeps articles, when no rule gave one; empty: none.
    QByteArray keptAnswer(const QByteArray& upper, const QByteArray& line) const;
    // Keeps the article unless its id is kept already; whether it was new.
    bool keep(const QByteArray& article);

    QTcpServer m_server;
    QByteArray m_greeting = "200 fake news server ready\r\n";
    QList<QPair<QByteArray, Reply>> m_rules;
    bool m_keeping = false;
    int m_refuseFrom = 0; // 0: none refused
    QByteArray m_refusal;
    int m_chunk = 0; // octets per delay; 0: all at once
    bool m_byLine = false;
    int m_delayMs = 0;
    std::map<QTcpSocket*, std::unique_ptr<Session>> m_sessions;
};
