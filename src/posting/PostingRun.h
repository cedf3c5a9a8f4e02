#pragma once

#include "posting/ArticleComposer.h"
#include "posting/NewsClient.h"
#include "posting/OperationFlags.h"
#include "project/Project.h"
#include "settings/ActionLog.h"

#include <QObject>
#include <QString>

enum class PostingMode { Single = 1, DayBatch = 2, Bulk = 3 };

// What a launcher asks for: the message shown (mode 1: newsgroups, subject, body;
// mode 3: subject and body), or the day whose batch to post (mode 2).
struct PostingRequest {
    PostingMode mode = PostingMode::Single;
    int batchDay = 0;
    Message message;
};

// One article a request asks for, in posting order: the message to post, or why
// there is none (a batch entry that names no message of its day).
struct PlannedPost {
    Message message;
    QString error;
};
// Mode 1: the message itself; mode 2: the day's batch entries in list order; mode 3:
// the request's subject and body once for every work group.
QList<PlannedPost> PlannedPosts(const Project& project, const PostingRequest& request);

// One connection to the news server: connect and log on, post one message, a day's
// batch or one message to every work group, disconnect. A straight sequence of
// steps that waits on the client through the operation flags, so it runs on the
// client's own thread (PostingWorker); the posting window and the command-line
// poster show its status lines their own way.
class PostingRun : public QObject {
    Q_OBJECT
public:
    // The project is the run's own copy: the window's may change meanwhile. The log
    // stays open for the whole run.
    PostingRun(Project project, PostingRequest request, QString logPath, NewsClient& client,
               QObject* parent = nullptr);

    void setRandomDraw(RandomDraw draw) { m_draw = std::move(draw); }

    // Runs the whole sequence; returns when the run has disconnected or failed to
    // connect. Runs at most once.
    void RunPosting();
    // The "Stop" button: ends the running wait as failed.
    void Stop();

    bool isWorking() const { return m_working; }
    bool hasRun() const { return m_started; }
    bool connectFailed() const { return m_connectFailed; }
    int acceptedCount() const { return m_accepted; }
    // Posts that did not end with the server's acceptance: refused, failed or stopped.
    int refusedCount() const { return m_refused; }

    OperationFlags& flags() { return m_flags; }

signals:
    // One time-stamped status line, already appended to the log (when it could be).
    void statusLine(const QString& stampedLine);
    // True from the moment the run connects until it has ended; "Exit" waits for false.
    void workingChanged(bool working);
    // A post has ended; accepted only when the server took the article.
    void postFinished(const ArticleFields& article, bool accepted);

private:
    // Shows and logs one line; false when the log could not be written.
    bool AddStatusLine(const QString& text);
    // A step's line: a failed log write is an error of the step, and the reason
    // (naming the log) becomes the text that the step's failure line shows.
    void stepLine(const QString& text);
    void failOnLog();
    void PostArticle(const QString& newsgroups, const QString& subject, const QString& body);
    // The batch and bulk loop: ends at the first failed or stopped post.
    void postEach(const QList<PlannedPost>& posts, const QString& errorText,
                  const QString& completedText);
    void countLine();
    void setWorking(bool working);

    void onStatusText(const QString& text);
    void onErrorReply(int code, const QString& text);
    void onActionComplete(bool failed);

    const Project m_project;
    PostingRequest m_request;
    LogAppender m_log;
    LogResult m_lastLogWrite;
    NewsClient& m_client;
    RandomDraw m_draw = RandomDraw::fromClock();
    OperationFlags m_flags;

    bool m_started = false;
    bool m_working = false;
    bool m_connectFailed = false;
    bool m_postRefused = false;
    int m_accepted = 0;
    int m_refused = 0;
};
