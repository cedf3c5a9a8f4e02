/*
 * Passes a run's requests to a news client and the client's events back, whether the client lives
 * on the caller's thread or on one of its own. Requests go through onClient(), which runs the job
 * at once on a local client and otherwise posts it to the client's thread. Events return as this
 * object's signals, and the answer to a STAT is stored before ActionComplete goes out, so a
 * listener can read statFound() as soon as it hears of the end.
 */
#include "PostingConnection.h"

#include "nntp/NewsClient.h"

PostingConnection::PostingConnection(int number, NewsClient& client, QObject* parent)
    : QObject(parent)
    , m_number(number)
    , m_local(&client) {
    connect(&client, &NewsClient::StatusText, this, &PostingConnection::StatusText);
    connect(&client, &NewsClient::ErrorReply, this, &PostingConnection::ErrorReply);
    connect(&client, &NewsClient::ActionComplete, this, [this](bool failed) {
        m_statFound = m_local->statFound();
        emit ActionComplete(failed);
    });
    connect(&client, &NewsClient::ArticleSent, this, &PostingConnection::ArticleSent);
}

PostingConnection::PostingConnection(int number, const ClientOptions& options, QObject* parent)
    : QObject(parent)
    , m_number(number)
    , m_thread(std::make_unique<ClientThread>()) {
    m_thread->options() = options;
    // Connected on the client's thread, each event queued to this one: they arrive in
    // the order the client raised them. STAT's answer travels with its end.
    onClient([this](NewsClient& client) {
        connect(&client, &NewsClient::StatusText, this, &PostingConnection::StatusText,
                Qt::QueuedConnection);
        connect(&client, &NewsClient::ErrorReply, this, &PostingConnection::ErrorReply,
                Qt::QueuedConnection);
        connect(&client, &NewsClient::ArticleSent, this, &PostingConnection::ArticleSent,
                Qt::QueuedConnection);
        // Runs on the client's thread, where the answer is read before a later request can change
        // it; the value then crosses over inside the queued call.
        connect(
            &client, &NewsClient::ActionComplete, this,
            [this, &client](bool failed) {
                const bool found = client.statFound();
                QMetaObject::invokeMethod(
                    this,
                    [this, failed, found] {
                        m_statFound = found;
                        emit ActionComplete(failed);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    });
}

PostingConnection::~PostingConnection() {
    // A local client belongs to the caller and is left as it is. For a threaded one the signals
    // are cut first, so that the goodbye's own events do not reach an object that is going away.
    if (m_thread)
        m_thread->finish([this](NewsClient& client) {
            client.disconnect(this);
            client.setAction(NewsClient::Disconnect);
        });
}

void PostingConnection::onClient(std::function<void(NewsClient& client)> job) {
    // Each constructor sets just one of m_local and m_thread, so no local client means there is a
    // thread.
    if (m_local)
        job(*m_local);
    else
        m_thread->post(std::move(job));
}

void PostingConnection::setServer(const QString& host, const QString& userName,
                                  const QString& password) {
    // The strings are captured by value, since on a thread the job may run after the caller's are
    // gone.
    onClient([host, userName, password](NewsClient& client) {
        client.Host = host;
        client.UserName = userName;
        client.Password = password;
    });
}

void PostingConnection::connectToServer() {
    onClient([](NewsClient& client) { client.setAction(NewsClient::Connect); });
}

void PostingConnection::disconnectFromServer() {
    onClient([](NewsClient& client) { client.setAction(NewsClient::Disconnect); });
}

void PostingConnection::post(ArticleFields article) {
    onClient([article = std::move(article)](NewsClient& client) mutable {
        client.Article = std::move(article);
        client.post();
    });
}

void PostingConnection::stat(const QString& messageId) {
    onClient([messageId](NewsClient& client) { client.stat(messageId); });
}
