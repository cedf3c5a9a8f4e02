#pragma once

#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <memory>

// The fields of one article, set before Post().
struct ArticleFields {
    QString From;
    QString Domain;
    int Option = 0;
    QString Header0;          // one extra header line, "Name: value", sent as given
    QStringList ExtraHeaders; // further such lines (Supersedes, Expires, Followup-To)
    QString OptionText;
    QString Subject;
    QString Body;
    QString Newsgroups;
    QString MessageId; // angle brackets are added when missing
    QString Date;
};

// Our NNTP client: a plain object of the logic layer, asynchronous on Qt's sockets.
// A request starts through setAction() or Post() and returns at once; its progress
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
// - a lost connection, a refused one, a name that does not resolve, a TLS failure or a
//   server that stays silent past the time-out: StatusText with the reason, then
//   ActionComplete(true).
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
    // "nntps://host[:port]"; port 563 or nntps means implicit TLS.
    QString UserName;
    QString Password;
    QString Host;
    ArticleFields Article;

    void setAction(int action);
    void Post();
    // Asks whether the server has the article: ends with ActionComplete(false) when
    // it answered either way (StatFound() tells which), like a post otherwise.
    void Stat(const QString& messageId);
    bool StatFound() const;

    qsizetype GroupCount() const;
    QString GroupLine(qsizetype index) const;

    // Extra trust anchors beside the system's (tests trust their own CA).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

    // How long a request may go without hearing from the server (connecting, the TLS
    // handshake, any awaited reply) before it fails. Default 60 s.
    void setTimeout(int milliseconds);

    // "Tarnwell/<version>", the User-Agent of every article.
    static QString userAgent();

signals:
    void StatusText(const QString& text);
    void ErrorReply(int code, const QString& text);
    void ActionComplete(bool failed);
    void DataArrived();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
