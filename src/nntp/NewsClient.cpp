#include "NewsClient.h"

#include "nntp/NntpArticle.h"
#include "nntp/NntpReplies.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <optional>
#include <vector>

namespace {

enum class Request { None, Connect, Disconnect, List, NewGroups, Post, Stat, Date };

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
    DateReply,
    PostCommand,
    PostArticle,
    StatReply,
    Quit,
};

enum ReplyCode {
    PostingAllowed = 200,
    NoPosting = 201,
    ConnectionClosing = 205,
    ListFollows = 215,
    NewGroupsFollow = 231,
    ServerDate = 111,
    CapabilityList = 101,
    ArticleExists = 223,
    ArticleReceived = 240,
    AuthAccepted = 281,
    SendArticle = 340,
    ContinueWithTls = 382,
    PasswordRequired = 381,
    PostingNotPermitted = 440,
    PostingFailed = 441,
    NoSuchArticle = 430,
    AuthRequired = 480,
    UnknownCommand = 500,
    NotPermitted = 502,
};

constexpr int DefaultTimeoutMs = 60000;
// A reply line longer than this is not NNTP; stop before it eats the memory.
constexpr qsizetype MaxPendingLine = 1 << 20;
// A polite QUIT before closing on a server need not wait long.
constexpr int QuitWaitMs = 5000;

QString plainLogOnRefused(const QString& host) {
    return QStringLiteral(
               "Log-on stopped before the password was sent: the connection to %1 is not "
               "encrypted. Choose a security setting with TLS, or allow log-on without "
               "encryption (Config; --allow-plain-login for tarnwell-post).")
        .arg(host);
}

} // namespace

struct NewsClient::Private {
    NewsClient* q;
    QSslSocket* socket = nullptr;
    // Runs while the client waits for the server; restarted only when what it waited
    // for is complete (a reply, or a line of a multi-line reply), never by a byte
    // that arrives.
    QTimer replyTimer;
    // Runs through a multi-line reply: each time it fires, the reply must have
    // brought limits.progressBytes since the time before, or the client leaves it.
    QTimer progressTimer;
    qsizetype progressBytes = 0;
    bool progressDeferred = false;
    int timeoutMs = DefaultTimeoutMs;
    ReplyLimits limits;
    QList<QSslCertificate> extraCas;
    std::function<ServerSettings(const QString&)> readSettings = readServerSettings;
    std::optional<CertificateProblem> certificateProblem;

    Request request = Request::None;
    Step step = Step::None;
    ServerAddress host;
    ServerSecurity security = ServerSecurity::StartTlsWhenOffered;
    ServerSettings serverSettings;
    QString user;     // copies taken at connect, so a later change of the settings
    QString password; // cannot split one session's log-on
    bool connected = false;
    bool tls = false;
    bool modeReaderDone = false;
    bool authenticated = false;
    bool authWanted = false; // the server answered 480: log on, then repeat the command
    QList<QByteArray> capabilities;
    QList<QByteArray> capabilityLines;
    qsizetype capabilityBytes = 0;

    QByteArray in;
    qsizetype inPos = 0;
    int depth = 0; // nested runs of drain()
    bool linesArrived = false;

    // Every list line, unstuffed and without its line end, back to back; ends[i] is
    // where line i stops. Two allocations for any number of groups.
    QByteArray listData;
    std::vector<qsizetype> listEnds;

    // The list request asked for LIST COUNTS: each line carries the exact count.
    bool listCounts = false;
    QByteArray newGroupsSince; // "yyyymmdd hhmmss"

    QByteArray article;
    QByteArray statId;
    bool statFound = false;
    QDateTime serverDate;

    explicit Private(NewsClient* owner)
        : q(owner) {
        replyTimer.setSingleShot(true);
        QObject::connect(&replyTimer, &QTimer::timeout, q, [this] { onTimeout(); });
        QObject::connect(&progressTimer, &QTimer::timeout, q, [this] { checkProgress(); });
    }

    void expectReply() { replyTimer.start(timeoutMs); }

    // The reply goes on past its first line.
    void expectLines() {
        progressBytes = 0;
        progressDeferred = false;
        progressTimer.start(timeoutMs);
    }
    void linesEnded() { progressTimer.stop(); }

    QString scrub(QString text) const {
        // Servers do not echo it, but a reply text must never carry it onwards.
        if (password.size() >= 3)
            text.replace(password, QStringLiteral("********"));
        return text;
    }

    void status(const QString& text) { emit q->StatusText(scrub(text)); }

    // Servers write many a reply in two pieces (a status line, then the rest; a TLS
    // session ticket, then another). With Nagle's algorithm on their side the second
    // waits for our ACK of the first, which the kernel holds back some 40 ms after we
    // have sent a request, hoping to carry it with our next data: four such waits made
    // a log-on take 0.2 s instead of 0.05 s. The kernel drops quick ACKs again by
    // itself, so they are asked for after every command of the log-on and whenever
    // the thread waits during it (after the TLS handshake's last message the server
    // sends its session tickets in two pieces, and the greeting waited 40 ms), and for
    // NEWGROUPS, whose short list (often just its status line and the end) came a
    // wait later and made a refresh of the groups take 0.11 s instead of 0.03 s. Not
    // for the rest: an article's replies are one line, and a newsgroup list
    // streaming in full segments needs no help.
    void askForQuickAcks() {
#ifdef Q_OS_LINUX
        if (request != Request::Connect && request != Request::NewGroups)
            return;
        const int on = 1;
        if (const qintptr fd = socket->socketDescriptor(); fd >= 0)
            ::setsockopt(int(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
    }

    void send(const QByteArray& command) {
        socket->write(command + "\r\n");
        sendNow();
    }

    // Hands what was written to the system at once: the socket would otherwise wait
    // for the next turn of the event loop, and every reply waits on what we send.
    void sendNow() {
        socket->flush();
        askForQuickAcks();
        expectReply();
    }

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

    void dropSocket() {
        replyTimer.stop();
        progressTimer.stop();
        if (socket) {
            socket->disconnect(q);
            socket->abort();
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
        const Request ended = request;
        request = Request::None;
        step = Step::None;
        replyTimer.stop();
        progressTimer.stop();
        if (ended != Request::None)
            emit q->ActionComplete(failed);
    }

    // A failure of the connection itself.
    void failTransport(const QString& reason) {
        const bool running = request != Request::None;
        dropSocket();
        status(reason);
        if (running)
            finish(true);
    }

    // Our own reason to end the session: say goodbye, then close.
    void failSession(const QString& reason) {
        if (socket) {
            socket->write("QUIT\r\n");
            socket->flush();
        }
        failTransport(reason);
    }

    // The server answered the running request with an error code.
    void failReply(int code, const QString& line) {
        const QString text = scrub(line.mid(4));
        status(isErrorReplyCode(code) ? line : UnexpectedReplyText(line));
        const Request failed = request;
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

    // The server refused this article: the session stays usable for the next one.
    void refusePost(int code, const QString& line) {
        status(line);
        step = Step::None;
        request = Request::None;
        replyTimer.stop();
        emit q->ErrorReply(code, scrub(line.mid(4)));
    }

    void finishLater(bool failed, const QString& text) {
        QTimer::singleShot(0, q, [this, failed, text] {
            status(text);
            emit q->ActionComplete(failed);
        });
    }

    void startConnect();
    QSslConfiguration sslConfiguration() const;
    void onConnected();
    void onEncrypted();
    void onSslErrors(const QList<QSslError>& errors);
    void onReadyRead();
    void drain();
    void handleLines();
    bool takeUnsignalledInput();
    void onError(QAbstractSocket::SocketError error);
    void onTimeout();
    void checkProgress();
    void failHandshake();

    void handleLine(const char* data, qsizetype size);
    void onCapabilityLine(const QByteArray& line);
    void handleListLine(const char* data, qsizetype size);
    void onGreeting(int code, const QString& line);
    void onCapabilities(int code);
    void onModeReader(int code, const QString& line);
    void onStartTls(int code, const QString& line);
    void onAuthReply(int code, const QString& line);
    void onListReply(int code, const QString& line);
    void onDateReply(int code, const QString& line);
    void onPostReply(int code, const QString& line);
    void onArticleReply(int code, const QString& line);

    void requestCapabilities();
    void startList(Request list);
    // False, with the failure reported later, when no session is ready for it.
    bool startRequest(Request next);
    bool wantsTls() const;
    void continueSession();
    void sendRequestCommand();
    void authRequired(int code, const QString& line);
};

void NewsClient::Private::startConnect() {
    dropSocket();
    request = Request::Connect;
    host = parseServerAddress(q->Host);
    user = q->UserName;
    password = q->Password;
    tls = modeReaderDone = authenticated = authWanted = false;
    capabilities.clear();
    certificateProblem.reset();
    if (!host.valid) {
        request = Request::None;
        finishLater(true, QStringLiteral("Invalid host: \"%1\"").arg(q->Host));
        return;
    }
    serverSettings = readSettings ? readSettings(host.name) : ServerSettings{};
    security = effectiveSecurity(host, serverSettings);
    if (security != ServerSecurity::None && security != ServerSecurity::StartTlsWhenOffered &&
        !QSslSocket::supportsSsl()) {
        request = Request::None;
        finishLater(true, QStringLiteral("TLS is not available on this system."));
        return;
    }

    socket = new QSslSocket(q);
    socket->setSslConfiguration(sslConfiguration());
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    QObject::connect(socket, &QSslSocket::connected, q, [this] { onConnected(); });
    QObject::connect(socket, &QSslSocket::encrypted, q, [this] { onEncrypted(); });
    QObject::connect(socket, &QSslSocket::readyRead, q, [this] { onReadyRead(); });
    QObject::connect(socket, &QSslSocket::bytesWritten, q, [this] {
        // An article on a slow line: the time for the reply runs from its last octet.
        if (step == Step::PostArticle)
            expectReply();
    });
    QObject::connect(socket, &QSslSocket::errorOccurred, q,
                     [this](QAbstractSocket::SocketError e) { onError(e); });
    QObject::connect(socket, &QSslSocket::sslErrors, q,
                     [this](const QList<QSslError>& errors) { onSslErrors(errors); });

    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     socket, [this] {
                         // The TLS handshake sends no command of ours to ask after.
                         if (socket)
                             askForQuickAcks();
                         if (depth > 0 && socket && takeUnsignalledInput())
                             drain();
                     });

    status(QStringLiteral("Connecting to %1 port %2...").arg(host.name).arg(host.port));
    step = Step::TcpConnect;
    expectReply();
    if (security == ServerSecurity::TlsFromStart)
        socket->connectToHostEncrypted(host.name, host.port);
    else
        socket->connectToHost(host.name, host.port);
}

QSslConfiguration NewsClient::Private::sslConfiguration() const {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas.isEmpty())
        config.addCaCertificates(extraCas);
    return config;
}

void NewsClient::Private::onConnected() {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    step = security == ServerSecurity::TlsFromStart ? Step::Handshake : Step::Greeting;
    expectReply();
}

void NewsClient::Private::onEncrypted() {
    tls = true;
    if (security == ServerSecurity::TlsFromStart && step == Step::Handshake) {
        step = Step::Greeting;
        expectReply();
    } else if (step == Step::Handshake) {
        // Capabilities from before the handshake must not be trusted.
        capabilities.clear();
        requestCapabilities();
    }
}

void NewsClient::Private::onSslErrors(const QList<QSslError>& errors) {
    QSslCertificate certificate = socket->peerCertificate();
    if (certificate.isNull() && !errors.isEmpty())
        certificate = errors.first().certificate();
    const QString trusted = serverSettings.trustedFingerprint;
    // The user trusted exactly this certificate for this host: that is a stronger
    // check than the chain and the name, which it replaces.
    if (!trusted.isEmpty() && !certificate.isNull() &&
        certificateFingerprint(certificate) == trusted) {
        socket->ignoreSslErrors();
        return;
    }
    certificateProblem = describeCertificateProblem(host.name, certificate, errors, trusted);
}

void NewsClient::Private::failHandshake() {
    if (!certificateProblem) {
        failTransport(QStringLiteral("Secure connection failed: ") + socket->errorString());
        return;
    }
    const CertificateProblem problem = *certificateProblem;
    certificateProblem.reset();
    QString reason = QStringLiteral("Secure connection failed: ") + problem.reason;
    if (!problem.certificateChanged())
        reason += QStringLiteral(" (certificate SHA-256 fingerprint %1)").arg(problem.fingerprint);
    emit q->certificateRefused(problem);
    failTransport(reason);
}

// The reply is handled at once, inside the socket's signal: the next command goes out
// without another turn of the event loop.
void NewsClient::Private::onReadyRead() {
    drain();
}

void NewsClient::Private::drain() {
    // A slot may run the event loop and so run this again, nested: every step keeps its
    // state in members, and only the outermost run compacts the buffer.
    ++depth;
    while (socket) {
        in.append(socket->readAll());
        handleLines();
        if (linesArrived) {
            linesArrived = false;
            emit q->DataArrived();
        }
        if (!socket || step == Step::Handshake || !takeUnsignalledInput())
            break;
    }
    --depth;
    if (socket && depth == 0) {
        in.remove(0, inPos);
        inPos = 0;
    }
    if (socket && in.size() - inPos > MaxPendingLine)
        failTransport(QStringLiteral("The server sent a line that is far too long."));
}

void NewsClient::Private::handleLines() {
    while (socket && inPos < in.size() && step != Step::Handshake) {
        const char* begin = in.constData() + inPos;
        const char* nl =
            static_cast<const char*>(memchr(begin, '\n', static_cast<size_t>(in.size() - inPos)));
        if (!nl)
            break;
        qsizetype size = nl - begin;
        inPos += size + 1;
        if (size > 0 && begin[size - 1] == '\r')
            --size;
        if (step == Step::ListLines)
            handleListLine(begin, size);
        else
            handleLine(begin, size);
    }
}

// The socket does not signal readyRead again while one of its readyRead slots runs, so
// what arrives while a slot of ours runs the event loop inside drain() is fetched here:
// when drain() has handled its lines, and whenever that loop is about to wait. TLS input
// still sits undecrypted below the socket; flush() makes it decrypt what is there.
bool NewsClient::Private::takeUnsignalledInput() {
    if (socket->encryptedBytesAvailable() > 0)
        socket->flush();
    return socket && socket->bytesAvailable() > 0;
}

void NewsClient::Private::handleListLine(const char* data, qsizetype size) {
    if (size == 1 && data[0] == '.') {
        linesEnded();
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
    if (qsizetype(listEnds.size()) >= limits.listLines ||
        listData.size() + size > limits.listBytes) {
        failSession(QStringLiteral("The newsgroup list is larger than this program accepts "
                                   "(%1 groups or %2 MiB).")
                        .arg(limits.listLines)
                        .arg(limits.listBytes / (1024 * 1024)));
        return;
    }
    listData.append(data, size);
    listEnds.push_back(listData.size());
    linesArrived = true;
    progressBytes += size + 2;
    expectReply(); // each line of the list is awaited on its own
}

void NewsClient::Private::onCapabilityLine(const QByteArray& line) {
    if (line == ".") {
        linesEnded();
        capabilities = capabilityLines;
        capabilityLines.clear();
        continueSession();
        return;
    }
    capabilityBytes += line.size() + 2;
    progressBytes += line.size() + 2;
    if (capabilityLines.size() >= limits.replyLines || capabilityBytes > limits.replyBytes) {
        capabilityLines.clear();
        failSession(QStringLiteral("The server's reply is longer than any it should send "
                                   "(more than %1 lines or %2 KiB).")
                        .arg(limits.replyLines)
                        .arg(limits.replyBytes / 1024));
        return;
    }
    capabilityLines.append(line);
    expectReply();
}

void NewsClient::Private::handleLine(const char* data, qsizetype size) {
    const QByteArray raw(data, size);
    if (step == Step::CapabilityLines) {
        onCapabilityLine(raw);
        return;
    }

    const QString line = QString::fromUtf8(raw);
    bool isCode = size >= 3;
    for (int i = 0; isCode && i < 3; ++i)
        isCode = data[i] >= '0' && data[i] <= '9';
    if (!isCode || (size > 3 && data[3] != ' ')) {
        if (step == Step::None)
            return; // unasked noise between requests
        failTransport(UnexpectedReplyText(line));
        return;
    }
    const int code = raw.left(3).toInt();

    switch (step) {
    case Step::Greeting:
        onGreeting(code, line);
        break;
    case Step::Capabilities:
        onCapabilities(code);
        break;
    case Step::ModeReader:
        onModeReader(code, line);
        break;
    case Step::StartTls:
        onStartTls(code, line);
        break;
    case Step::AuthUser:
    case Step::AuthPass:
        onAuthReply(code, line);
        break;
    case Step::ListCommand:
        onListReply(code, line);
        break;
    case Step::PostCommand:
        onPostReply(code, line);
        break;
    case Step::PostArticle:
        onArticleReply(code, line);
        break;
    case Step::DateReply:
        onDateReply(code, line);
        break;
    case Step::StatReply:
        status(line);
        if (code == ArticleExists || code == NoSuchArticle) {
            statFound = code == ArticleExists;
            finish(false);
        } else if (code == AuthRequired) {
            authRequired(code, line);
        } else {
            failReply(code, line);
        }
        break;
    case Step::Quit:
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

void NewsClient::Private::onGreeting(int code, const QString& line) {
    if (code != PostingAllowed && code != NoPosting) {
        failReply(code, line);
        return;
    }
    status(line);
    requestCapabilities();
}

void NewsClient::Private::onCapabilities(int code) {
    if (code == CapabilityList) {
        capabilityLines.clear();
        capabilityBytes = 0;
        step = Step::CapabilityLines;
        expectReply();
        expectLines();
        return;
    }
    // A server without CAPABILITIES: go on without knowing its features.
    capabilities.clear();
    continueSession();
}

void NewsClient::Private::onModeReader(int code, const QString& line) {
    if (code == PostingAllowed || code == NoPosting || code == UnknownCommand)
        requestCapabilities();
    else
        failReply(code, line);
}

void NewsClient::Private::onStartTls(int code, const QString& line) {
    if (code != ContinueWithTls) {
        // Never fall back to plain text once encryption was asked for.
        failReply(code, line);
        return;
    }
    // Anything after the 382 belongs to the handshake.
    in.clear();
    inPos = 0;
    step = Step::Handshake;
    expectReply();
    socket->setPeerVerifyName(host.name);
    socket->startClientEncryption();
}

void NewsClient::Private::onAuthReply(int code, const QString& line) {
    if (step == Step::AuthUser && code == PasswordRequired) {
        step = Step::AuthPass;
        send("AUTHINFO PASS " + password.toUtf8());
    } else if (code == AuthAccepted) {
        status(line);
        authenticated = true;
        authWanted = false;
        capabilities.clear();
        requestCapabilities();
    } else {
        failReply(code, line);
    }
}

void NewsClient::Private::onListReply(int code, const QString& line) {
    if (code == (request == Request::NewGroups ? NewGroupsFollow : ListFollows)) {
        status(line);
        step = Step::ListLines;
        expectReply();
        expectLines();
    } else if (code == AuthRequired) {
        authRequired(code, line);
    } else {
        failReply(code, line);
    }
}

void NewsClient::Private::onDateReply(int code, const QString& line) {
    if (code == ServerDate) {
        // "111 yyyymmddhhmmss", the server's time in UTC.
        QDateTime date = QDateTime::fromString(line.mid(4, 14), QStringLiteral("yyyyMMddHHmmss"));
        if (line.size() < 18 || !date.isValid()) {
            failReply(code, line);
            return;
        }
        date.setTimeSpec(Qt::UTC);
        serverDate = date;
        status(line);
        finish(false);
    } else if (code == AuthRequired) {
        authRequired(code, line);
    } else {
        failReply(code, line);
    }
}

void NewsClient::Private::onPostReply(int code, const QString& line) {
    if (code == SendArticle) {
        step = Step::PostArticle;
        socket->write(article); // headers, body and terminator in one piece
        article.clear();
        sendNow();
        emit q->ArticleSent();
    } else if (code == AuthRequired) {
        authRequired(code, line);
    } else if (code == PostingNotPermitted) {
        refusePost(code, line);
    } else {
        failReply(code, line);
    }
}

void NewsClient::Private::onArticleReply(int code, const QString& line) {
    if (code == ArticleReceived) {
        status(line);
        finish(false);
    } else if (code == PostingFailed) {
        refusePost(code, line);
    } else {
        failReply(code, line);
    }
}

void NewsClient::Private::requestCapabilities() {
    step = Step::Capabilities;
    send("CAPABILITIES");
}

void NewsClient::Private::authRequired(int code, const QString& line) {
    if (authenticated || authWanted || user.isEmpty()) {
        failReply(code, line);
        return;
    }
    status(line);
    authWanted = true;
    continueSession();
}

bool NewsClient::Private::wantsTls() const {
    if (tls || authenticated)
        return false;
    switch (security) {
    case ServerSecurity::StartTlsRequired:
        // Asked for even when not listed: some servers list it only on request.
        return true;
    case ServerSecurity::StartTlsWhenOffered:
        return hasCapability("STARTTLS") && QSslSocket::supportsSsl();
    default:
        return false;
    }
}

// The next step of setting up the session after a CAPABILITIES answer, in the order
// the protocol asks: MODE READER, then STARTTLS, then the log-on.
void NewsClient::Private::continueSession() {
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
    } else if (wantsTls()) {
        step = Step::StartTls;
        send("STARTTLS");
    } else if (logOnNow) {
        if (!tls && !serverSettings.allowPlainLogin) {
            failSession(plainLogOnRefused(host.name));
            return;
        }
        if (!tls)
            status(QStringLiteral("The connection is not encrypted: logging on without it, "
                                  "as the settings allow."));
        step = Step::AuthUser;
        send("AUTHINFO USER " + user.toUtf8());
    } else if (request == Request::Connect) {
        connected = true;
        step = Step::None;
        replyTimer.stop();
        status(QStringLiteral("Connected to %1%2.")
                   .arg(host.name, tls ? QStringLiteral(" (TLS)") : QString()));
        finish(false);
    } else {
        sendRequestCommand();
    }
}

void NewsClient::Private::sendRequestCommand() {
    if (request == Request::List) {
        step = Step::ListCommand;
        // The exact count of every group where the server can give it; otherwise
        // the article numbers' span stands in for it.
        listCounts = hasCapability("LIST", "COUNTS");
        send(listCounts ? "LIST COUNTS" : "LIST ACTIVE");
    } else if (request == Request::NewGroups) {
        step = Step::ListCommand;
        listCounts = false;
        send("NEWGROUPS " + newGroupsSince + " GMT");
    } else if (request == Request::Date) {
        step = Step::DateReply;
        send("DATE");
    } else if (request == Request::Post) {
        step = Step::PostCommand;
        send("POST");
    } else if (request == Request::Stat) {
        step = Step::StatReply;
        send("STAT " + statId);
    }
}

void NewsClient::Private::onError(QAbstractSocket::SocketError error) {
    if (!socket)
        return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // The last replies may still sit in the buffer.
        if (socket->bytesAvailable() > 0 || inPos < in.size())
            drain();
        if (!socket)
            return;
        if (request == Request::Disconnect) {
            dropSocket();
            status(QStringLiteral("Disconnected."));
            finish(false);
            return;
        }
        if (step == Step::Handshake) {
            if (certificateProblem) {
                failHandshake();
                return;
            }
            failTransport(QStringLiteral("Secure connection failed: the server closed the "
                                         "connection during the TLS handshake."));
            return;
        }
        failTransport(QStringLiteral("The server closed the connection."));
        return;
    }
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        failTransport(QStringLiteral("Host not found: %1").arg(host.name));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        failTransport(
            QStringLiteral("Connection refused by %1 port %2.").arg(host.name).arg(host.port));
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        failHandshake();
        break;
    default:
        failTransport(QStringLiteral("Connection error: ") + socket->errorString());
        break;
    }
}

void NewsClient::Private::onTimeout() {
    if (request == Request::Disconnect) {
        dropSocket();
        status(QStringLiteral("Disconnected."));
        finish(false);
        return;
    }
    if (request == Request::None)
        return;
    const QString seconds = QString::number(timeoutMs / 1000.0, 'g', 3);
    if (step == Step::TcpConnect)
        failTransport(
            QStringLiteral("No connection to the server within %1 seconds.").arg(seconds));
    else if (step == Step::Handshake)
        failTransport(
            QStringLiteral("The TLS handshake did not complete within %1 seconds.").arg(seconds));
    else
        failTransport(QStringLiteral("The server did not complete its reply within %1 seconds.")
                          .arg(seconds));
}

// A server that sends a line now and then, each well within the time-out, would
// hold a multi-line reply open for ever.
void NewsClient::Private::checkProgress() {
    if (progressBytes >= limits.progressBytes) {
        progressBytes = 0;
        progressDeferred = false;
        return;
    }
    // A server that has fallen silent is the time-out's to report, which is due about
    // now when nothing came for a whole period. Once only: a server that times its
    // lines to the deadlines does not win a period more each time.
    if (!progressDeferred && replyTimer.isActive() && replyTimer.remainingTime() < timeoutMs / 10) {
        progressDeferred = true;
        return;
    }
    const qsizetype least = limits.progressBytes;
    failSession(QStringLiteral("The server stopped sending its reply: less than %1 arrived in %2 "
                               "seconds.")
                    .arg(least % 1024 == 0 ? QStringLiteral("%1 KiB").arg(least / 1024)
                                           : QStringLiteral("%1 bytes").arg(least),
                         QString::number(timeoutMs / 1000.0, 'g', 3)));
}

NewsClient::NewsClient(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this)) {
    qRegisterMetaType<CertificateProblem>();
}

NewsClient::~NewsClient() {
    if (d->socket) {
        d->socket->disconnect(this);
        d->socket->abort();
    }
}

void NewsClient::setAction(Action action) {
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
        d->replyTimer.start(std::min(d->timeoutMs, QuitWaitMs));
        break;
    case ListGroups:
        d->startList(Request::List);
        break;
    default:
        d->finishLater(true, QStringLiteral("Unknown action %1.").arg(action));
        break;
    }
}

void NewsClient::post() {
    if (!d->startRequest(Request::Post))
        return;
    d->article.clear();
    d->sendRequestCommand();
    // Built while POST travels: the server's go-ahead is read only after this returns.
    // (A request that ended at once, and one that a slot started in its place, have
    // no use for it.)
    if (d->request == Request::Post && d->step == Step::PostCommand && d->article.isEmpty())
        d->article = NntpArticle::toWireBlock(NntpArticle::composeArticle(Article, userAgent()));
}

void NewsClient::stat(const QString& messageId) {
    d->statFound = false;
    if (!d->startRequest(Request::Stat))
        return;
    d->statId = NntpArticle::bracketMessageId(NntpArticle::sanitizeHeaderValue(messageId))
                    .remove(u' ')
                    .toUtf8();
    d->sendRequestCommand();
}

void NewsClient::Private::startList(Request list) {
    listData.clear();
    listEnds.clear();
    listEnds.shrink_to_fit();
    listCounts = false;
    if (!startRequest(list))
        return;
    listData.reserve(1 << 16);
    sendRequestCommand();
}

bool NewsClient::Private::startRequest(Request next) {
    if (!connected || request != Request::None) {
        finishLater(true, connected ? QStringLiteral("Another request is still running.")
                                    : QStringLiteral("Not connected to a news server."));
        return false;
    }
    request = next;
    return true;
}

void NewsClient::newGroups(const QDateTime& since) {
    d->newGroupsSince = since.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")).toLatin1();
    d->startList(Request::NewGroups);
}

bool NewsClient::listHasCounts() const {
    return d->listCounts;
}

void NewsClient::date() {
    d->serverDate = QDateTime();
    if (d->startRequest(Request::Date))
        d->sendRequestCommand();
}

QDateTime NewsClient::serverDate() const {
    return d->serverDate;
}

bool NewsClient::statFound() const {
    return d->statFound;
}

bool NewsClient::isAwaitingReply() const {
    return d->replyTimer.isActive();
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

void NewsClient::addCaCertificates(const QList<QSslCertificate>& certificates) {
    d->extraCas.append(certificates);
}

void NewsClient::setTimeout(int milliseconds) {
    d->timeoutMs = std::max(1, milliseconds);
}

void NewsClient::setReplyLimits(const ReplyLimits& limits) {
    d->limits = limits;
}

void NewsClient::setServerSettingsReader(
    std::function<ServerSettings(const QString& hostName)> reader) {
    d->readSettings = std::move(reader);
}

QString NewsClient::userAgent() {
    return QStringLiteral("Tarnwell/" TARNWELL_VERSION);
}
