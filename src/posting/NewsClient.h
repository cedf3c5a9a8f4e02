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
    QString Header0; // one extra header line, "Name: value", sent as given
    QString OptionText;
    QString Subject;
    QString Body;
    QString Newsgroups;
    QString MessageId; // angle brackets are added when missing
    QString Date;
};

// Our NNTP client: a plain object of the logic layer, asynchronous on Qt's sockets.
// A request starts through setAction() or Post() and returns at once; its progress
// and end come back through the signals.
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

    qsizetype GroupCount() const;
    QString GroupLine(qsizetype index) const;

    // Extra trust anchors beside the system's (tests trust their own CA).
    void addCaCertificates(const QList<QSslCertificate>& certificates);

signals:
    void StatusText(const QString& text);
    void ErrorReply(int code, const QString& text);
    void ActionComplete(bool failed);
    void DataArrived();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
