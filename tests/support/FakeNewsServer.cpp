/*
 * Plays a scripted news server on the local host for client tests. onData cuts what arrives into
 * CRLF lines, answers commands from the rule list by prefix, and gathers a block up to its lone
 * dot when a reply asks for one. Replies pass through send into the session's out buffer, and pump
 * writes them whole, in chunks or line by line on a timer. Closing a socket can erase its session
 * at once, so onData looks the session up again after sending. Articles stored by keep can answer
 * later STAT commands.
 */
#include "FakeNewsServer.h"

#include <QTcpSocket>
#include <QTimer>

// State of one connection, owned by m_sessions until the socket disconnects. in holds an
// unfinished line between reads, out holds what is not yet sent, and blockReply is the reply that
// asked for the block and decides what follows it.
struct FakeNewsServer::Session {
    QByteArray in;
    QByteArray out;
    bool closeWhenSent = false;
    bool readingBlock = false;
    QByteArray block;
    Reply blockReply;
    QTimer* timer = nullptr;
    QByteArray flood;
};

FakeNewsServer::FakeNewsServer(QObject* parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeNewsServer::onNewConnection);
    setCapabilities("VERSION 2\r\nREADER\r\nPOST\r\nLIST ACTIVE\r\n");
}

FakeNewsServer::~FakeNewsServer() {
    // Cuts the links to this object, so a socket that closes during teardown does not run the
    // lambda that erases from m_sessions.
    for (auto& [socket, session] : m_sessions)
        socket->disconnect(this);
}

bool FakeNewsServer::listen() {
    // Port 0 lets the system pick a free one, so port() has a usable value once this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}
quint16 FakeNewsServer::port() const {
    return m_server.serverPort();
}
QString FakeNewsServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FakeNewsServer::setCapabilities(const QByteArray& lines) {
    // Drops earlier rules with this exact prefix, even one set through on. The new rule goes to
    // the end, so rules that on prepends are tried first.
    m_rules.erase(std::remove_if(m_rules.begin(), m_rules.end(),
                                 [](const auto& r) { return r.first == "CAPABILITIES"; }),
                  m_rules.end());
    m_rules.append({"CAPABILITIES", Reply{.text = "101 Capability list:\r\n" + lines + ".\r\n"}});
}

void FakeNewsServer::on(const QByteArray& commandPrefix, const Reply& reply) {
    // Newer rules win over the defaults set earlier.
    m_rules.prepend({commandPrefix.toUpper(), reply});
}

void FakeNewsServer::setSlow(int chunkOctets, int delayMs) {
    m_chunk = chunkOctets;
    m_byLine = false;
    m_delayMs = delayMs;
}

void FakeNewsServer::setLineByLine(int delayMs) {
    m_chunk = 0;
    m_byLine = true;
    m_delayMs = delayMs;
}

void FakeNewsServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++connections;
        // With m_refuseFrom at 3, the third connection and those after it get the refusal. They
        // have no session, so the socket is set to delete itself.
        if (m_refuseFrom > 0 && connections >= m_refuseFrom) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(m_refusal);
            socket->disconnectFromHost();
            continue;
        }
        auto session = std::make_unique<Session>();
        session->timer = new QTimer(socket);
        connect(session->timer, &QTimer::timeout, socket, [this, socket] { pump(socket); });
        m_sessions[socket] = std::move(session);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pumpFlood(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sessions.erase(socket);
            socket->deleteLater();
        });
        if (!m_greeting.isEmpty())
            send(socket, m_greeting, false);
    }
}

void FakeNewsServer::onData(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    Session& s = *it->second;
    s.in.append(socket->readAll());
    qsizetype nl;
    // A read may bring half a line or several commands; an unfinished rest stays buffered for the
    // next call.
    while ((nl = s.in.indexOf("\r\n")) >= 0) {
        const QByteArray line = s.in.left(nl);
        s.in.remove(0, nl + 2);
        if (s.readingBlock) {
            s.block.append(line + "\r\n");
            if (line == ".") {
                s.readingBlock = false;
                lastBlock = s.block;
                if (s.blockReply.keep && s.blockReply.afterBlock.isEmpty() &&
                    !s.blockReply.closeAfterBlock) {
                    // The server's own POST: taken, or refused as a copy.
                    const QByteArray id = messageIdOf(s.block);
                    send(socket,
                         keep(s.block) ? "240 Article received " + id + "\r\n"
                                       : QByteArray("441 435 Duplicate\r\n"),
                         false);
                } else {
                    if (s.blockReply.keep)
                        keep(s.block);
                    send(socket, s.blockReply.afterBlock, s.blockReply.closeAfterBlock);
                }
                // s refers to the session, which is gone if the reply closed the socket; carrying
                // on would use freed memory.
                if (m_sessions.find(socket) == m_sessions.end())
                    return;
            }
            continue;
        }
        commands.append(line);
        const QByteArray upper = line.toUpper();
        Reply reply{.text = "500 What?\r\n"};
        bool matched = false;
        for (qsizetype i = 0; i < m_rules.size(); ++i) {
            if (upper.startsWith(m_rules[i].first)) {
                // Copied before removeAt, which would leave a reference into the list dangling.
                reply = m_rules[i].second;
                if (reply.once)
                    m_rules.removeAt(i);
                matched = true;
                break;
            }
        }
        if (!matched && upper == "QUIT")
            reply = Reply{.text = "205 Bye\r\n", .close = true};
        else if (!matched && m_keeping && upper == "POST")
            reply = Reply{.text = "340 Send it\r\n", .keep = true};
        else if (!matched && m_keeping && upper.startsWith("STAT "))
            reply = Reply{.text = keptAnswer(upper, line)};
        // The block state is set before sending, since a closing reply may destroy the session.
        if (reply.readsBlock() || reply.keep) {
            s.readingBlock = true;
            s.block.clear();
            s.blockReply = reply;
        }
        send(socket, reply.text, reply.close);
        if (m_sessions.find(socket) == m_sessions.end())
            return;
        if (!reply.flood.isEmpty()) {
            s.flood = reply.flood;
            pumpFlood(socket);
        }
    }
}

QByteArray FakeNewsServer::messageIdOf(const QByteArray& article) {
    // Splitting at line feeds leaves a carriage return at the end, which trimmed removes. The
    // header name with its colon is 11 characters long.
    for (const QByteArray& header : article.left(article.indexOf("\r\n\r\n")).split('\n'))
        if (header.toLower().startsWith("message-id:"))
            return header.mid(11).trimmed();
    return {};
}

bool FakeNewsServer::keep(const QByteArray& article) {
    const QByteArray id = messageIdOf(article);
    // An article without a Message-ID yields an empty id, so a second such article counts as a
    // copy of the first.
    for (const QByteArray& earlier : std::as_const(kept))
        if (messageIdOf(earlier) == id)
            return false;
    kept.append(article);
    return true;
}

QByteArray FakeNewsServer::keptAnswer(const QByteArray&, const QByteArray& line) const {
    // Taken from the line as received, not from the upper-case copy, because ids are compared with
    // case. 5 is the length of "STAT " with its space.
    const QByteArray id = line.mid(5).trimmed();
    for (const QByteArray& article : kept)
        if (messageIdOf(article) == id)
            return "223 0 " + id + "\r\n";
    return "430 No such article\r\n";
}

void FakeNewsServer::pumpFlood(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end() || it->second->flood.isEmpty())
        return;
    // Keep a little queued, so the flood goes only as fast as the client reads.
    constexpr qint64 Queued = 256 * 1024;
    const QByteArray& line = it->second->flood;
    while (socket->bytesToWrite() < Queued) {
        // Sends whole copies of the line, up to 16384 octets: a line of 100 goes 163 times, 16300
        // in all, and a longer one than the limit goes once. bytesWritten leads back here to top
        // up the queue.
        const QByteArray chunk = line.repeated(std::max<qsizetype>(1, 16384 / line.size()));
        socket->write(chunk);
        floodOctets += chunk.size();
    }
}

void FakeNewsServer::send(QTcpSocket* socket, const QByteArray& data, bool close) {
    Session& s = *m_sessions.at(socket);
    s.out.append(data);
    s.closeWhenSent = s.closeWhenSent || close;
    if (m_chunk > 0 || m_byLine) {
        if (!s.timer->isActive())
            s.timer->start(m_delayMs);
        return;
    }
    pump(socket);
}

void FakeNewsServer::pump(QTcpSocket* socket) {
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    Session& s = *it->second;
    // In chunks of 5, "205 Bye" with its CRLF, 9 octets, leaves as 5 and then 4. Line by line, a
    // rest without a line feed goes whole.
    qsizetype n = s.out.size();
    if (m_chunk > 0)
        n = std::min<qsizetype>(m_chunk, n);
    else if (m_byLine && s.out.indexOf('\n') >= 0)
        n = s.out.indexOf('\n') + 1;
    socket->write(s.out.left(n));
    s.out.remove(0, n);
    if (!s.out.isEmpty())
        return;
    s.timer->stop();
    // Reached once out is empty, so a slow reply is not cut short. Nothing may use s after the
    // disconnect, which can erase the session.
    if (s.closeWhenSent) {
        socket->flush();
        socket->disconnectFromHost();
    }
}
