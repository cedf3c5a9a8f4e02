/*
 * Runs an NNTP session as a state machine on one QSslSocket: request holds the action a caller
 * asked for, step the reply awaited next. Bytes go from onReadyRead() to drain(), which cuts them
 * into lines for handleLine() or handleListLine(); these send the next command or end the request.
 * continueSession() picks the next move of the set-up after a capability answer, and is entered
 * again when the server demands a log-on in the middle of a request. Outcomes are reported by
 * signals. A list or a post needs a finished connect and no other request running.
 */
#include "NewsClient.h"

#include "posting/NntpArticle.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <vector>

namespace {

// The action under way, one at a time. While it is not None, a new list or post is turned away.
enum class Request { None, Connect, Disconnect, List, Post };

// What the client waits for next.
enum class Step {
    None,
    TcpConnect,
    Greeting,
    Capabilities,
    CapabilityLines,
    ModeReader,
    StartTls,
    Handshake,
    AuthUser,
    AuthPass,
    ListCommand,
    ListLines,
    PostCommand,
    PostArticle,
    Quit,
};

// A plain enum, not a class, so that the numbers parsed from replies compare with it directly.
enum ReplyCode {
    PostingAllowed = 200,
    NoPosting = 201,
    ConnectionClosing = 205,
    ListFollows = 215,
    CapabilityList = 101,
    ArticleReceived = 240,
    AuthAccepted = 281,
    SendArticle = 340,
    ContinueWithTls = 382,
    PasswordRequired = 381,
    PostingNotPermitted = 440,
    PostingFailed = 441,
    AuthRequired = 480,
    UnknownCommand = 500,
    NotPermitted = 502,
};

constexpr int DefaultTimeoutMs = 60000;
// A reply line longer than this is not NNTP; stop before it eats the memory.
constexpr qsizetype MaxPendingLine = 1 << 20;

struct HostAddress {
    QString name;
    quint16 port = 0;
    bool implicitTls = false;
    bool valid = false;
};

HostAddress parseHost(const QString& text) {
    HostAddress a;
    QString h = text.trimmed();
    if (h.startsWith(QLatin1String("nntps://"), Qt::CaseInsensitive)) {
        a.implicitTls = true;
        h = h.mid(8);
    } else if (h.startsWith(QLatin1String("nntp://"), Qt::CaseInsensitive)) {
        h = h.mid(7);
    }
    h = h.section(u'/', 0, 0);
    QString portText;
    // Brackets set an IPv6 address apart from its port. After the closing one just ":port" or
    // nothing may follow.
    if (h.startsWith(u'[')) {
        const qsizetype close = h.indexOf(u']');
        if (close < 0)
            return a;
        const QString rest = h.mid(close + 1);
        if (rest.startsWith(u':'))
            portText = rest.mid(1);
        else if (!rest.isEmpty())
            return a;
        h = h.mid(1, close - 1);
    } else if (h.count(u':') == 1) {
        portText = h.section(u':', 1);
        h = h.section(u':', 0, 0);
    }
    a.name = h;
    // An empty port, as in "news.example:", also takes the default.
    if (portText.isEmpty()) {
        a.port = a.implicitTls ? 563 : 119;
    } else {
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            return a;
        a.port = static_cast<quint16>(port);
    }
    if (a.port == 563)
        a.implicitTls = true;
    a.valid = !a.name.isEmpty();
    return a;
}

} // namespace

struct NewsClient::Private {
    NewsClient* q;
    QSslSocket* socket = nullptr;
    QTimer idleTimer;
    // When the server last showed life; onTimeout() measures the silence from here, not from the
    // start of the timer.
    QElapsedTimer lastActivity;
    int timeoutMs = DefaultTimeoutMs;
    QList<QSslCertificate> extraCas;
    // The certificate errors of the handshake, kept because onError() needs their texts when the
    // failure itself is reported.
    QList<QSslError> sslErrors;

    Request request = Request::None;
    Step step = Step::None;
    HostAddress host;
    QString user;     // copies taken at connect, so a later change of the settings
    QString password; // cannot split one session's log-on
    bool connected = false;
    bool tls = false;
    // Set once MODE READER was sent. The capabilities are asked for again after it, and without
    // this mark a server that still lists MODE-READER would be sent it in a loop.
    bool modeReaderDone = false;
    bool authenticated = false;
    bool authWanted = false; // the server answered 480: log on, then repeat the command
    // The last complete answer to CAPABILITIES; empty when the server does not know the command.
    QList<QByteArray> capabilities;
    // Lines of an answer still coming in, moved to capabilities at the closing ".".
    QList<QByteArray> capabilityLines;

    // Received bytes, of which those before inPos are already handled.
    QByteArray in;
    qsizetype inPos = 0;
    // A call of drain() is waiting in the event loop, so further readyRead signals need not post
    // another.
    bool drainPosted = false;
    int depth = 0; // nested runs of drain()
    // List lines were stored since the last DataArrived; one signal then covers the whole batch.
    bool linesArrived = false;

    // Every list line, unstuffed and without its line end, back to back; ends[i] is
    // where line i stops. Two allocations for any number of groups.
    QByteArray listData;
    std::vector<qsizetype> listEnds;

    // The composed article in wire form, kept until the server answers 340, so that POST can be
    // repeated after a log-on.
    QByteArray article;

    explicit Private(NewsClient* owner)
        : q(owner) {
        idleTimer.setSingleShot(true);
        QObject::connect(&idleTimer, &QTimer::timeout, q, [this] { onTimeout(); });
    }

    // Marks that the server is alive. Cheaper than restarting the timer on every
    // event: the timer only checks, when it fires, whether the silence really lasted.
    void touch() {
        lastActivity.start();
        if (!idleTimer.isActive())
            idleTimer.start(timeoutMs);
    }

    // The length check also keeps an empty password out: replacing an empty string would put the
    // stars around each character.
    QString scrub(QString text) const {
        // Servers do not echo it, but a reply text must never carry it onwards.
        if (password.size() >= 3)
            text.replace(password, QStringLiteral("********"));
        return text;
    }

    void status(const QString& text) { emit q->StatusText(scrub(text)); }

    void send(const QByteArray& command) {
        socket->write(command + "\r\n");
        sendNow();
    }

    // Hands what was written to the system at once: the socket would otherwise wait
    // for the next turn of the event loop, and every reply waits on what we send.
    void sendNow() {
        socket->flush();
        touch();
    }

    // Looks for a capability line that starts with the keyword and, if given, has the argument
    // among its other words. Lines are compared in upper case, so both must be passed that way:
    // "AUTHINFO USER SASL" matches ("AUTHINFO", "USER").
    bool hasCapability(const char* keyword, const char* argument = nullptr) const {
        for (const QByteArray& line : capabilities) {
            const QList<QByteArray> words = line.simplified().toUpper().split(' ');
            if (words.value(0) != keyword)
                continue;
            if (!argument || words.mid(1).contains(argument))
                return true;
        }
        return false;
    }

    // Closes the connection at once and forgets unread input. It leaves request alone: the caller
    // must end or clear it.
    void dropSocket() {
        idleTimer.stop();
        if (socket) {
            // Before abort(), whose signals would otherwise come back into this object in the
            // middle of the clean-up.
            socket->disconnect(q);
            socket->abort();
            // Not a plain delete, since this can run inside a slot called by the socket.
            socket->deleteLater();
            socket = nullptr;
        }
        connected = false;
        step = Step::None;
        in.clear();
        inPos = 0;
    }

    // Ends the running request; the signals go out last so that a slot may start the
    // next request at once.
    void finish(bool failed) {
        // Kept aside because the members are cleared before the signal. With no request running,
        // nothing is emitted.
        const Request ended = request;
        request = Request::None;
        step = Step::None;
        idleTimer.stop();
        if (ended != Request::None)
            emit q->ActionComplete(failed);
    }

    // A failure of the connection itself.
    void failTransport(const QString& reason) {
        // Noted before anything is emitted. Between requests a lost connection gives a status text
        // but no ActionComplete.
        const bool running = request != Request::None;
        dropSocket();
        status(reason);
        if (running)
            finish(true);
    }

    // The server answered the running request with an error code.
    void failReply(int code, const QString& line) {
        // Skips the code and the space: "502 No permission" becomes "No permission".
        const QString text = scrub(line.mid(4));
        status(line);
        const Request failed = request;
        // A refused connect leaves no usable session, so the socket is closed. After a refused
        // list or post the connection stays open for the next request.
        if (failed == Request::Connect) {
            socket->write("QUIT\r\n");
            socket->flush();
            dropSocket();
        } else {
            step = Step::None;
        }
        emit q->ErrorReply(code, text);
        finish(true);
    }

    // Reports an outcome from the event loop, so that the caller has returned from setAction() or
    // Post() before the signals arrive. It does not touch request; with q as context the call is
    // dropped if the client is destroyed first.
    void finishLater(bool failed, const QString& text) {
        QTimer::singleShot(0, q, [this, failed, text] {
            status(text);
            emit q->ActionComplete(failed);
        });
    }

    void startConnect();
    void onConnected();
    void onEncrypted();
    void onReadyRead();
    void drain();
    void onError(QAbstractSocket::SocketError error);
    void onTimeout();
    void handleLine(const char* data, qsizetype size);
    void handleListLine(const char* data, qsizetype size);
    void continueSession();
    void sendRequestCommand();
    void authRequired(int code, const QString& line);
};

// Opens a new session, dropping a connection that is still there. Everything learned about the
// previous server is reset first, so that neither its capabilities nor its log-on state carry
// over.
void NewsClient::Private::startConnect() {
    dropSocket();
    request = Request::Connect;
    host = parseHost(q->Host);
    user = q->UserName;
    password = q->Password;
    tls = modeReaderDone = authenticated = authWanted = false;
    capabilities.clear();
    sslErrors.clear();
    if (!host.valid) {
        // Cleared here because finishLater() does not do it, and a request left set would block
        // later ones.
        request = Request::None;
        finishLater(true, QStringLiteral("Invalid host: \"%1\"").arg(q->Host));
        return;
    }
    if (host.implicitTls && !QSslSocket::supportsSsl()) {
        request = Request::None;
        finishLater(true, QStringLiteral("TLS is not available on this system."));
        return;
    }

    socket = new QSslSocket(q);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // A certificate that does not verify ends the handshake; the errors are collected below but
    // not ignored.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas.isEmpty())
        config.addCaCertificates(extraCas);
    socket->setSslConfiguration(config);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QObject::connect(socket, &QSslSocket::connected, q, [this] { onConnected(); });
    QObject::connect(socket, &QSslSocket::encrypted, q, [this] { onEncrypted(); });
    QObject::connect(socket, &QSslSocket::readyRead, q, [this] { onReadyRead(); });
    // Sending counts as activity too, so a large article on a slow line does not run into the
    // timeout while bytes still leave.
    QObject::connect(socket, &QSslSocket::bytesWritten, q, [this] {
        if (request != Request::None)
            touch();
    });
    QObject::connect(socket, &QSslSocket::errorOccurred, q,
                     [this](QAbstractSocket::SocketError e) { onError(e); });
    QObject::connect(socket, &QSslSocket::sslErrors, q,
                     [this](const QList<QSslError>& errors) { sslErrors = errors; });

    status(QStringLiteral("Connecting to %1 port %2...").arg(host.name).arg(host.port));
    // Set before connecting, so that each later signal finds the step it belongs to.
    step = Step::TcpConnect;
    touch();
    if (host.implicitTls)
        socket->connectToHostEncrypted(host.name, host.port);
    else
        socket->connectToHost(host.name, host.port);
}

// With implicit TLS the server's greeting comes only after the handshake, so onEncrypted() moves
// on to it; otherwise the greeting is next.
void NewsClient::Private::onConnected() {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!host.implicitTls)
        step = Step::Greeting;
    else
        step = Step::Handshake;
    touch();
}

void NewsClient::Private::onEncrypted() {
    tls = true;
    // Implicit TLS still waits for the greeting. After STARTTLS there is no second greeting, so
    // the session goes on with CAPABILITIES.
    if (host.implicitTls && step == Step::Handshake) {
        step = Step::Greeting;
    } else if (step == Step::Handshake) {
        // Capabilities from before the handshake must not be trusted.
        capabilities.clear();
        step = Step::Capabilities;
        send("CAPABILITIES");
    }
    touch();
}

void NewsClient::Private::onReadyRead() {
    // The socket does not signal readyRead again while one of its readyRead slots runs.
    // Our signals' slots may run the event loop (and wait for more replies there), so
    // the lines are handled from a posted call, outside that slot.
    if (drainPosted)
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            drainPosted = false;
            drain();
        },
        Qt::QueuedConnection);
}

// Takes all bytes from the socket and handles each complete line; an unfinished one stays in the
// buffer for the next call.
void NewsClient::Private::drain() {
    if (!socket)
        return;
    in.append(socket->readAll());
    if (request != Request::None)
        touch();
    // A slot may run the event loop and so run this again, nested: every step keeps its
    // state in members, and only the outermost run compacts the buffer.
    ++depth;
    // The conditions are checked anew for each line, since handling one may drop the socket or
    // start a handshake.
    while (socket && inPos < in.size() && step != Step::Handshake) {
        // Computed afresh on each pass: a nested run may have appended to the buffer and moved its
        // memory.
        const char* begin = in.constData() + inPos;
        const char* nl =
            static_cast<const char*>(memchr(begin, '\n', static_cast<size_t>(in.size() - inPos)));
        if (!nl)
            break;
        qsizetype size = nl - begin;
        // Moved on before the line is handled, so that a nested run starts with the next line and
        // not with this one again.
        inPos += size + 1;
        // The CR is optional; a line ended by LF alone is taken as well.
        if (size > 0 && begin[size - 1] == '\r')
            --size;
        if (step == Step::ListLines)
            handleListLine(begin, size);
        else
            handleLine(begin, size);
    }
    --depth;
    if (socket && depth == 0) {
        in.remove(0, inPos);
        inPos = 0;
    }
    // One signal for all list lines of this run, not one for each of what may be many thousands.
    if (linesArrived) {
        linesArrived = false;
        emit q->DataArrived();
    }
    if (socket && in.size() - inPos > MaxPendingLine)
        failTransport(QStringLiteral("The server sent a line that is far too long."));
}

// Stores one line of the group list. A lone "." ends the list; a line that starts with a dot had
// one added by the server, so "..x" is stored as ".x".
void NewsClient::Private::handleListLine(const char* data, qsizetype size) {
    if (size == 1 && data[0] == '.') {
        // The last lines are announced before the request ends, so that a listener has heard of
        // all of them when ActionComplete comes.
        if (linesArrived) {
            linesArrived = false;
            emit q->DataArrived();
        }
        status(QStringLiteral("%1 newsgroups received.").arg(listEnds.size()));
        finish(false);
        return;
    }
    if (size > 0 && data[0] == '.') {
        ++data;
        --size;
    }
    listData.append(data, size);
    listEnds.push_back(listData.size());
    linesArrived = true;
}

void NewsClient::Private::handleLine(const char* data, qsizetype size) {
    // A copy, because slots called further down may run drain() again and change the buffer that
    // data points into.
    const QByteArray raw(data, size);
    if (step == Step::CapabilityLines) {
        if (raw == ".") {
            capabilities = capabilityLines;
            continueSession();
        } else {
            capabilityLines.append(raw);
        }
        return;
    }

    const QString line = QString::fromUtf8(raw);
    // A reply is three digits, then a space or the end: "200 ready" and "200" pass, "2000" and
    // "200-x" do not.
    bool isCode = size >= 3;
    for (int i = 0; isCode && i < 3; ++i)
        isCode = data[i] >= '0' && data[i] <= '9';
    if (!isCode || (size > 3 && data[3] != ' ')) {
        if (step == Step::None)
            return; // unasked noise between requests
        failTransport(QStringLiteral("Unexpected reply from the server: ") + line.left(200));
        return;
    }
    const int code = raw.left(3).toInt();

    switch (step) {
    case Step::Greeting:
        // 201 is accepted as well: a server that allows no posting can still list its groups.
        if (code == PostingAllowed || code == NoPosting) {
            status(line);
            step = Step::Capabilities;
            send("CAPABILITIES");
        } else {
            failReply(code, line);
        }
        break;
    case Step::Capabilities:
        if (code == CapabilityList) {
            capabilityLines.clear();
            step = Step::CapabilityLines;
        } else {
            // A server without CAPABILITIES: go on without knowing its features.
            capabilities.clear();
            continueSession();
        }
        break;
    case Step::ModeReader:
        // 500 comes from a server that does not know the command, which is no reason to give up.
        // The capabilities are asked for again, as the new mode may change them.
        if (code == PostingAllowed || code == NoPosting || code == UnknownCommand) {
            step = Step::Capabilities;
            send("CAPABILITIES");
        } else {
            failReply(code, line);
        }
        break;
    case Step::StartTls:
        if (code == ContinueWithTls) {
            // Anything after the 382 belongs to the handshake.
            in.clear();
            inPos = 0;
            step = Step::Handshake;
            // The certificate must be for the host the user named.
            socket->setPeerVerifyName(host.name);
            socket->startClientEncryption();
        } else {
            // Never fall back to sending the password in clear text.
            failReply(code, line);
        }
        break;
    case Step::AuthUser:
    case Step::AuthPass:
        // A server may be content with the user name and answer it with 281 at once, so both steps
        // share the accepting branch.
        if (step == Step::AuthUser && code == PasswordRequired) {
            step = Step::AuthPass;
            send("AUTHINFO PASS " + password.toUtf8());
        } else if (code == AuthAccepted) {
            status(line);
            authenticated = true;
            authWanted = false;
            // A log-on can change what the server offers, so its list is fetched again.
            // continueSession() then completes the connect or repeats the command that was refused
            // with 480.
            capabilities.clear();
            step = Step::Capabilities;
            send("CAPABILITIES");
        } else {
            failReply(code, line);
        }
        break;
    case Step::ListCommand:
        if (code == ListFollows) {
            status(line);
            step = Step::ListLines;
        } else if (code == AuthRequired) {
            authRequired(code, line);
        } else {
            failReply(code, line);
        }
        break;
    case Step::PostCommand:
        if (code == SendArticle) {
            step = Step::PostArticle;
            socket->write(article); // headers, body and terminator in one piece
            article.clear();
            sendNow();
        } else if (code == AuthRequired) {
            authRequired(code, line);
        } else if (code == PostingNotPermitted) {
            // Ends the request with ErrorReply alone; no ActionComplete follows. The request is
            // cleared first, so that a slot may start the next one at once.
            status(line);
            step = Step::None;
            request = Request::None;
            idleTimer.stop();
            emit q->ErrorReply(code, scrub(line.mid(4)));
        } else {
            failReply(code, line);
        }
        break;
    case Step::PostArticle:
        status(line);
        if (code == ArticleReceived) {
            finish(false);
        } else if (code == PostingFailed) {
            // A refused article is reported like a 440: ErrorReply without ActionComplete, and the
            // connection stays open.
            step = Step::None;
            request = Request::None;
            idleTimer.stop();
            emit q->ErrorReply(code, scrub(line.mid(4)));
        } else {
            failReply(code, line);
        }
        break;
    case Step::Quit:
        // Any reply code will do here, as the connection is closed either way.
        dropSocket();
        status(QStringLiteral("Disconnected."));
        finish(false);
        break;
    default:
        // A reply nobody asked for (for example a server's notice before it closes).
        status(line);
        break;
    }
}

// The server wants a log-on before it runs the command. This is tried once: after an earlier
// log-on or attempt, or without a user name, the 480 becomes the request's failure.
void NewsClient::Private::authRequired(int code, const QString& line) {
    if (authenticated || authWanted || user.isEmpty()) {
        failReply(code, line);
        return;
    }
    status(line);
    authWanted = true;
    continueSession();
}

// The next step of setting up the session after a CAPABILITIES answer, in the order
// the protocol asks: MODE READER, then STARTTLS, then the log-on.
void NewsClient::Private::continueSession() {
    // A log-on is due during connect, or later when a 480 asked for it.
    const bool wantLogOn =
        !authenticated && !user.isEmpty() && (request == Request::Connect || authWanted);
    // A careful server lists AUTHINFO USER only once the connection is encrypted, so
    // STARTTLS does not wait for it.
    const bool logOnNow = wantLogOn && (request != Request::Connect || capabilities.isEmpty() ||
                                        hasCapability("AUTHINFO", "USER"));
    if (request == Request::Connect && !modeReaderDone && !tls && !authenticated &&
        hasCapability("MODE-READER")) {
        modeReaderDone = true;
        step = Step::ModeReader;
        send("MODE READER");
    } else if (wantLogOn && !tls && hasCapability("STARTTLS")) {
        if (!QSslSocket::supportsSsl()) {
            failTransport(QStringLiteral("TLS is not available on this system."));
            return;
        }
        step = Step::StartTls;
        send("STARTTLS");
    } else if (logOnNow) {
        if (!tls)
            status(QStringLiteral("The server offers no encryption: logging on without it."));
        step = Step::AuthUser;
        send("AUTHINFO USER " + user.toUtf8());
    } else if (request == Request::Connect) {
        connected = true;
        step = Step::None;
        status(QStringLiteral("Connected to %1%2.")
                   .arg(host.name, tls ? QStringLiteral(" (TLS)") : QString()));
        finish(false);
    } else {
        // Reached after a 480 and the log-on: the list or post that was held up is sent again.
        sendRequestCommand();
    }
}

// Sends the first command of the running request, both at its start and when it is repeated after
// a log-on.
void NewsClient::Private::sendRequestCommand() {
    if (request == Request::List) {
        step = Step::ListCommand;
        send("LIST ACTIVE");
    } else if (request == Request::Post) {
        step = Step::PostCommand;
        send("POST");
    }
}

void NewsClient::Private::onError(QAbstractSocket::SocketError error) {
    if (!socket)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The last replies may still sit in the buffer.
        if (socket->bytesAvailable() > 0 || inPos < in.size())
            drain();
        // Handling those lines may have closed the connection already.
        if (!socket)
            return;
        // A server that closes without answering QUIT has still done what was asked.
        if (request == Request::Disconnect) {
            dropSocket();
            status(QStringLiteral("Disconnected."));
            finish(false);
            return;
        }
        if (step == Step::Handshake) {
            failTransport(QStringLiteral("Secure connection failed: the server closed the "
                                         "connection during the TLS handshake."));
            return;
        }
        failTransport(QStringLiteral("The server closed the connection."));
        return;
    }
    QString reason;
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        reason = QStringLiteral("Host not found: %1").arg(host.name);
        break;
    case QAbstractSocket::ConnectionRefusedError:
        reason = QStringLiteral("Connection refused by %1 port %2.").arg(host.name).arg(host.port);
        break;
    case QAbstractSocket::SslHandshakeFailedError: {
        QStringList texts;
        // The certificate errors say more than the socket's general text, which serves when there
        // are none.
        for (const QSslError& e : std::as_const(sslErrors))
            texts.append(e.errorString());
        reason = QStringLiteral("Secure connection failed: ") +
                 (texts.isEmpty() ? socket->errorString() : texts.join(QStringLiteral("; ")));
        break;
    }
    default:
        reason = QStringLiteral("Connection error: ") + socket->errorString();
        break;
    }
    failTransport(reason);
}

// Fires after the interval, not after the silence. With a limit of 60000 ms and the last activity
// 20000 ms ago, the timer is set for the remaining 40000. A disconnect is left out of this: its
// wait is not extended.
void NewsClient::Private::onTimeout() {
    if (request != Request::Disconnect && request != Request::None && lastActivity.isValid() &&
        lastActivity.elapsed() < timeoutMs) {
        idleTimer.start(static_cast<int>(timeoutMs - lastActivity.elapsed()));
        return;
    }
    if (request == Request::Disconnect) {
        dropSocket();
        status(QStringLiteral("Disconnected."));
        finish(false);
        return;
    }
    if (request == Request::None)
        return;
    failTransport(QStringLiteral("No answer from the server for %1 seconds.")
                      .arg(timeoutMs / 1000.0, 0, 'g', 3));
}

NewsClient::NewsClient(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this)) {}

// Disconnected first, so that abort() cannot call back into an object being destroyed. The socket
// is a child of this object, and QObject deletes it afterwards.
NewsClient::~NewsClient() {
    if (d->socket) {
        d->socket->disconnect(this);
        d->socket->abort();
    }
}

// Starts an action and returns without waiting; the outcome comes by signal, even when the action
// is turned away.
void NewsClient::setAction(int action) {
    switch (action) {
    case Connect:
        d->startConnect();
        break;
    case Disconnect:
        if (!d->socket || !d->connected || d->request != Request::None) {
            // Nothing to say goodbye to, or a request still streams: just close.
            d->dropSocket();
            d->request = Request::None;
            d->finishLater(false, QStringLiteral("Disconnected."));
            return;
        }
        d->request = Request::Disconnect;
        d->step = Step::Quit;
        d->send("QUIT");
        // A server that does not answer QUIT promptly is closed on anyway.
        d->idleTimer.start(std::min(d->timeoutMs, 5000));
        break;
    case ListGroups:
        d->listData.clear();
        d->listEnds.clear();
        // Gives the memory of the previous list back, which clear() does not do.
        d->listEnds.shrink_to_fit();
        if (!d->connected || d->request != Request::None) {
            d->finishLater(true, d->connected ? QStringLiteral("Another request is still running.")
                                              : QStringLiteral("Not connected to a news server."));
            return;
        }
        d->listData.reserve(1 << 16);
        d->request = Request::List;
        d->sendRequestCommand();
        break;
    default:
        d->finishLater(true, QStringLiteral("Unknown action %1.").arg(action));
        break;
    }
}

// The article is composed here, so later changes to Article do not affect a post already under
// way.
void NewsClient::Post() {
    if (!d->connected || d->request != Request::None) {
        d->finishLater(true, d->connected ? QStringLiteral("Another request is still running.")
                                          : QStringLiteral("Not connected to a news server."));
        return;
    }
    d->article = NntpArticle::ToWireBlock(NntpArticle::ComposeArticle(Article, userAgent()));
    d->request = Request::Post;
    d->sendRequestCommand();
}

qsizetype NewsClient::GroupCount() const {
    return static_cast<qsizetype>(d->listEnds.size());
}

QString NewsClient::GroupLine(qsizetype index) const {
    if (index < 0 || index >= GroupCount())
        return QString();
    const qsizetype begin = index == 0 ? 0 : d->listEnds[static_cast<size_t>(index - 1)];
    const qsizetype end = d->listEnds[static_cast<size_t>(index)];
    return QString::fromUtf8(d->listData.constData() + begin, end - begin);
}

// Counts from the next connect on, when the TLS configuration is built.
void NewsClient::addCaCertificates(const QList<QSslCertificate>& certificates) {
    d->extraCas.append(certificates);
}

// At least 1 ms. A timer already running keeps its interval; the new limit is applied when it
// fires.
void NewsClient::setTimeout(int milliseconds) {
    d->timeoutMs = std::max(1, milliseconds);
}

QString NewsClient::userAgent() {
    return QStringLiteral("Tarnwell/" TARNWELL_VERSION);
}
