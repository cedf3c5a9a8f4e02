#pragma once

#include "common/ActionLog.h"
#include "common/LineBundler.h"
#include "common/Task.h"
#include "common/TimeStamp.h"
#include "nntp/ArticleComposer.h"
#include "nntp/NewsClient.h"
#include "nntp/OperationFlags.h"
#include "posting/PostRecord.h"
#include "posting/PostingSettings.h"
#include "project/Project.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

enum class PostingMode { Single = 1, DayBatch = 2, Bulk = 3 };

// What a launcher asks for: the message shown (mode 1: newsgroups, subject, body;
// mode 3: subject and body), or the day whose batch to post (mode 2). The day and
// message number also name the posts in the record.
struct PostingRequest {
    PostingMode mode = PostingMode::Single;
    int batchDay = 0;
    Message message;
    int messageNumber = NoMessageNumber; // mode 1: the number of the message shown
    // Mode 2: only the entries without an accepted article since the day's last run
    // began.
    bool resume = false;
    // Mode 3: one article to all the work groups, follow-ups to the first, in place
    // of one copy per group.
    bool crossPost = false;
};

// One article a request asks for, in posting order: the message to post, or why
// there is none (a batch entry that names no message of its day).
struct PlannedPost {
    Message message;
    QString error;
    int messageNumber = NoMessageNumber;
    QString followupTo;
};
// Mode 1: the message itself; mode 2: the day's batch entries in list order; mode 3:
// the request's subject and body once for every work group (or once to them all).
QList<PlannedPost> plannedPosts(const Project& project, const PostingRequest& request);

// The posts left after taking out, for each message number, as many as were accepted.
QList<PlannedPost> postsLeft(const QList<PlannedPost>& posts, QHash<int, int> accepted);

// What a resumed batch would post now, read from the record (without the posts whose
// outcome is still unknown: the run looks those up first).
QList<PlannedPost> resumePosts(const Project& project, int day, PostRecord& record);

// The headers a run adds to an article as it sends it: Supersedes naming an earlier
// post (when there is one to name), Expires after the settings' days, Followup-To
// for a cross-post.
void addSendHeaders(ArticleFields& article, const PostingSettings& settings,
                    const QString& supersededId, const PlannedPost& post, const QDateTime& now);

// One connection to the news server: connect and log on, post one message, a day's
// batch or one message to every work group, disconnect. A straight sequence of
// steps (a coroutine) that awaits the client's replies through the operation flags,
// on the client's own thread (PostingWorker), where it never holds the thread: each
// wait returns to the thread's event loop. The posting window and the command-line
// poster show its status lines their own way.
// What a run ended with, as its window and tarnwell-post report it.
struct PostingTally {
    bool connectFailed = false;
    int accepted = 0;
    int refused = 0;
    bool arrivalChecked = false; // the arrival check ran
    int arrived = 0;
    int arrivalTotal = 0; // accepted articles looked for
};

class PostingRun : public QObject {
    Q_OBJECT
public:
    // The project is the run's own copy: the window's may change meanwhile. The log
    // stays open for the whole run.
    PostingRun(Project project, PostingRequest request, QString logPath, NewsClient& client,
               QObject* parent = nullptr);

    void setRandomDraw(RandomDraw draw) { m_draw = std::move(draw); }
    // The post record to write; opened by the run itself, on the thread that runs it.
    // Empty: no record (nothing is looked up, resumed or superseded).
    void setRecordPath(const QString& path) { m_recordPath = path; }
    void setSettings(const PostingSettings& settings) { m_settings = settings; }

    // Starts the sequence, which goes on as the client's replies come in and emits
    // finished() when it has disconnected or failed to connect. Runs at most once.
    // Destroying the run mid-way abandons the sequence where it waits.
    void RunPosting();
    // The "Stop" button: ends the running wait as failed, once; nothing while no
    // run is going.
    void stop();

    bool isWorking() const { return m_working; }
    bool hasRun() const { return m_started; }
    bool connectFailed() const { return m_connectFailed; }
    int acceptedCount() const { return m_accepted; }
    // Posts that did not end with the server's acceptance: refused, failed or stopped.
    int refusedCount() const { return m_refused; }
    // The arrival check, when it ran: how many accepted articles were looked for and
    // how many the server had.
    bool arrivalChecked() const { return m_arrivalChecked; }
    int arrivedCount() const { return m_arrived; }
    int arrivalCheckedCount() const { return m_arrivalTotal; }
    PostingTally tally() const {
        return {m_connectFailed,  m_accepted, m_refused,
                m_arrivalChecked, m_arrived,  m_arrivalTotal};
    }

    OperationFlags& flags() { return m_flags; }

    static constexpr int LineBundleMs = 50;

signals:
    // Time-stamped status lines, in order, each already appended to the log (when it
    // could be); in bundles, at most every LineBundleMs.
    void statusLines(const QStringList& stampedLines);
    // True from the moment the run connects until it has ended; "Exit" waits for false.
    void workingChanged(bool working);
    // A post has ended; accepted only when the server took the article.
    void postFinished(const ArticleFields& article, bool accepted);
    // The sequence has ended: disconnected, or the connection failed.
    void finished();

private:
    // Shows and logs one line; false when the log could not be written.
    bool AddStatusLine(const QString& text);
    // Shows a line at once and logs it with the next line, in one write: only for a
    // line that the run follows with another before it waits on anything.
    void lineWithNext(const QString& text);
    // A step's line: a failed log write is an error of the step, and the reason
    // (naming the log) becomes the text that the step's failure line shows.
    void stepLine(const QString& text);
    void failOnLog();
    // A planned post ready to go: what was drawn for its article and its row.
    struct Outgoing {
        PlannedPost post;
        ArticleFields article; // without the message body: see prepare()
        qint64 rowId = 0;
    };
    // Draws every article's sender, trailer and Message-ID and writes their rows, as
    // planned, in one transaction on the disk before anything is sent.
    QList<Outgoing> prepare(const QList<PlannedPost>& posts);
    PostRow plannedRow(const PlannedPost& post, const QString& messageId) const;
    Task<> runSequence();
    // Posts out; next, when given, is the article after it, whose row may be marked
    // as sent while the server takes this one.
    Task<> PostArticle(Outgoing out, const Outgoing* next = nullptr);
    // The article as it goes out now: the message body, the Date and the headers of
    // the send joined to what prepare() drew.
    ArticleFields articleToSend(const Outgoing& out, const QString& superseded,
                                const QDateTime& now) const;
    // Sends the client's article and records what became of it in the given row (a
    // planned row first becomes unknown, unless it was marked already); true when the
    // server took it.
    Task<bool> sendArticle(qint64 rowId, bool planned, bool marked = false);
    // The batch and bulk loop: ends at the first failed or stopped post.
    Task<> postEach(QList<Outgoing> posts, QString errorText, QString completedText);
    // Whether the server has the article; nothing when it could not be asked.
    Task<std::optional<bool>> statArticle(QString messageId);
    void openRecord();
    // Looks up the posts of this project's day whose outcome is unknown; sends those
    // the server does not have again, under the same Message-ID.
    Task<> settleUnknownPosts();
    Task<> checkArrivals();
    void countLine();
    void setWorking(bool working);

    // What became of a sent article, for its row.
    struct Outcome {
        PostOutcome outcome = PostOutcome::Unknown;
        int code = 0;
        QString reply;
        QString serverId;
        QDateTime sentAt; // when the article went out; invalid: the row keeps its time
    };
    // The outcome of a post is held for the record's next write, which comes while
    // the server works on a later article (with a row's mark of being sent, or alone
    // as an article goes out), not between one reply and the next command; before
    // anything reads the record; and at the end. A run dropped before that leaves
    // the row unknown, for the next run to look up.
    void recordOutcome(qint64 rowId, const Outcome& outcome);
    void writeOutcome();
    // The article went out and the server is at work on it: the time to write, off
    // the path from one reply to the next command. Marks the next article's row as
    // sent (with the held outcome), or writes the held outcome alone.
    void onArticleSent();
    // The row's mark of being sent, with the held outcome; false when not written.
    bool markSent(qint64 rowId, const ArticleFields& article);
    // A row marked ahead whose article will not go out after all is planned again.
    void unmarkUnsent();

    void onStatusText(const QString& text);
    void onErrorReply(int code, const QString& text);
    void onActionComplete(bool failed);

    const Project m_project;
    PostingRequest m_request;
    LogAppender m_log;
    LineStamper m_stamp;
    LineBundler m_shownLines{LineBundleMs};
    LogResult m_lastLogWrite;
    QStringList m_heldLogLines; // shown, and logged with the next line
    NewsClient& m_client;
    QString m_recordPath;
    PostingSettings m_settings;
    std::unique_ptr<PostRecord> m_record;
    std::optional<std::pair<qint64, Outcome>> m_unwrittenOutcome; // row id, outcome
    const Outgoing* m_markWhenSent = nullptr; // the next article, while one is in flight
    // The next article's row, marked as sent with this article, which goes out as is.
    struct Marked {
        qint64 rowId = 0;
        ArticleFields article;
    };
    std::optional<Marked> m_marked;
    qint64 m_runId = 0;
    // The rows this run saw accepted, with the id to look for.
    QList<QPair<qint64, QString>> m_acceptedRows;
    RandomDraw m_draw = RandomDraw::fromClock();
    OperationFlags m_flags;

    bool m_started = false;
    bool m_working = false;
    bool m_connectFailed = false;
    bool m_stopped = false;
    bool m_postRefused = false;
    int m_postCode = 0;
    QString m_postReply;
    bool m_arrivalChecked = false;
    int m_arrived = 0;
    int m_arrivalTotal = 0;
    int m_accepted = 0;
    int m_refused = 0;
    Task<> m_sequence; // last: its frame goes before anything it uses
};
