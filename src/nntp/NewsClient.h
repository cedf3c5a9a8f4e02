#pragma once

#include "nntp/ArticleFields.h"
#include "nntp/CertificateProblem.h"
#include "nntp/ServerSettings.h"

#include <QDateTime>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// How much a server may send in one reply before the client gives up on it. LIST
// (the newsgroup list) has its own bound, far above the largest lists known (about
// 1,000,000 groups, some 50 MB): 4,000,000 lines or 256 MiB.
//
// And how fast a multi-line reply must come: at least progressBytes in every
// time-out period (see setTimeout), however soon each of its lines follows the
// last. A list at 16 KiB a minute is slower than any line a server has; a server
// that sends a line now and then would otherwise keep the request going for ever.
struct ReplyLimits {
    qsizetype replyLines = 1000; // CAPABILITIES and any other multi-line reply
    qsizetype replyBytes = 64 * 1024;
    qsizetype listLines = 4'000'000;
    qsizetype listBytes = qsizetype(256) * 1024 * 1024;
    qsizetype progressBytes = 16 * 1024;
};

// Our NNTP client: a plain object of the logic layer, asynchronous on Qt's sockets.
// A request starts through setAction() or post() and returns at once; its progress
// and end come back through the signals, never from inside the call that started it.
//
// How each request ends:
// - connect, disconnect, list: always with one ActionComplete; a failure that the server
//   answered with a code (a refused greeting, 481 on log-on, 502 to LIST ...) first
//   raises ErrorReply(code, text), then ActionComplete(true).
// - post: 240 gives ActionComplete(false); 440 and 441 (the server refused this article)
//   give ErrorReply(code, text) alone, and the session stays usable for the next post.
//   Any other failure (no session, log-on refused, the connection lost) gives
//   ActionComplete(true), after ErrorReply when the server sent a code.
// - a lost connection, a refused one, a name that does not resolve, a TLS failure, a
//   server that does not complete a reply within the time-out, sends more than the
//   limits allow or sends a multi-line reply more slowly than they allow, a line that
//   is no reply, a log-on that would send the password in clear: StatusText with the
//   reason, then ActionComplete(true). A certificate that fails verification also
//   raises certificateRefused first.
// - a reply with a code that reports no error (a "200" to the article) where the
//   request failed comes as ErrorReply like an error, with "Unexpected reply: " and
//   the line as its StatusText.
// The last StatusText before a failure names its reason. No text ever holds the
// password. A request started while another one runs is refused (ActionComplete(true)),
// except connect and disconnect, which drop whatever runs without a signal for it.
class NewsClient : public QObject {
    Q_OBJECT
public:
    enum Action { Connect = 1, Disconnect = 2, ListGroups = 7 };

    explicit NewsClient(QObject* parent = nullptr);
    ~NewsClient() override;

    // Settings, set before every connect. Host may be "host", "host:port" or
    // "nntps://host[:port]"; port 563 or nntps means implicit TLS unless the host's
    // settings choose otherwise.
    QString UserName;
    QString Password;
    QString Host;
    ArticleFields Article;

    void setAction(Action action);
    void post();
    // Asks whether the server has the article: ends with ActionComplete(false) when
    // it answered either way (statFound() tells which), like a post otherwise.
    void stat(const QString& messageId);
    bool statFound() const;

    // DATE: the server's clock, which NEWGROUPS counts by. Ends like stat();
    // serverDate() is then the time it said (UTC), invalid after a failure.
    void date();
    QDateTime serverDate() const;
    // NEWGROUPS: the groups created since the time, in the lines of the list
    // (GroupCount, GroupLine), in the form LIST ACTIVE gives; ends like a list.
    void newGroups(const QDateTime& since);
    // The lines of the last list request carry the exact count (LIST COUNTS: name
    // high low count flag), which the list asks for when the server offers it.
    bool listHasCounts() const;

    qsizetype GroupCount() const;
    // True while the client waits for a reply: only then can a time-out still end a
    // request.
    bool isAwaitingReply() const;
    QString GroupLine(qsizetype index) const;

    // Extra trust anchors beside the system's (tests trust their own CA).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    // How long the server may take over each thing the client waits for (the
    // connection, the TLS handshake, each reply from its command to its end; in a
    // multi-line reply such as LIST, its first line and then each line after it)
    // before the request fails, however slowly the bytes trickle in meanwhile; and
    // the period in which a multi-line reply must bring ReplyLimits::progressBytes.
    // Default 60 s.
    void setTimeout(int milliseconds);
    void setReplyLimits(const ReplyLimits& limits);

    // Where the per-host choices come from at each connect; by default the per-user
    // settings (readServerSettings).
    void setServerSettingsReader(std::function<ServerSettings(const QString& hostName)> reader);

    // "Tarnwell/<version>", the User-Agent of every article.
    static QString userAgent();

signals:
    void StatusText(const QString& text);
    void ErrorReply(int code, const QString& text);
    void ActionComplete(bool failed);
    // The article of a post has gone out after the server's go-ahead; its reply follows.
    void ArticleSent();
    void DataArrived();
    // The server's certificate failed verification (and is not the trusted one).
    void certificateRefused(const CertificateProblem& problem);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
