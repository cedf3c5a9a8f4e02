#pragma once

#include "nntp/ArticleFields.h"
#include "nntp/ClientThread.h"
#include "nntp/OperationFlags.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class NewsClient;

// One connection of a posting run to a news server, as the run's sequence sees it
// on the run's thread: requests go out through here, the client's events come back
// through the signals below (in the order the client raised them), and the run
// waits on the connection's own flags. The first connection of a run is the run's
// own client on the run's thread; every further one has a client on a thread of its
// own (ClientThread), so that N connections send N articles at once.
class PostingConnection : public QObject {
    Q_OBJECT
public:
    // The run's own client, on this thread.
    PostingConnection(int number, NewsClient& client, QObject* parent = nullptr);
    // A client of its own, set up with options, on a thread of its own. Its end says
    // goodbye to the server without waiting for the answer, and joins the thread.
    PostingConnection(int number, const ClientOptions& options, QObject* parent = nullptr);
    ~PostingConnection() override;

    // 1 for the first connection of the run.
    int number() const { return m_number; }
    OperationFlags& flags() { return m_flags; }

    void setServer(const QString& host, const QString& userName, const QString& password);
    void connectToServer();
    void disconnectFromServer();
    void post(ArticleFields article);
    void stat(const QString& messageId);
    // Whether the last STAT found the article.
    bool statFound() const { return m_statFound; }

signals:
    void StatusText(const QString& text);
    void ErrorReply(int code, const QString& text);
    void ActionComplete(bool failed);
    void ArticleSent();

private:
    // Runs job with the client, on the client's thread, after the jobs before it.
    void onClient(std::function<void(NewsClient& client)> job);

    int m_number = 1;
    OperationFlags m_flags;
    bool m_statFound = false;
    NewsClient* m_local = nullptr;
    std::unique_ptr<ClientThread> m_thread; // last: joined before anything above goes
};
