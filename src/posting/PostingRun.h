#pragma once

#include "common/ActionLog.h"
#include "common/LineBundler.h"
#include "common/Task.h"
#include "common/TimeStamp.h"
#include "extras/FileParts.h"
#include "extras/Nzb.h"
#include "nntp/ArticleComposer.h"
#include "nntp/ArticleSigner.h"
#include "nntp/CancelLock.h"
#include "nntp/NewsClient.h"
#include "nntp/OperationFlags.h"
#include "posting/FurtherServers.h"
#include "posting/PostRecord.h"
#include "posting/PostingConnection.h"
#include "posting/PostingSettings.h"
#include "posting/RunRecord.h"
#include "project/Project.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Cancel: withdraws one accepted article of the record with a cancel control article.
// File: one file in yEnc parts (Post File), each part an article of the batch.
enum class PostingMode { Single = 1, DayBatch = 2, Bulk = 3, Cancel = 4, File = 5 };

// The record keeps a file's parts under a day of their own: a day's batch never
// looks up or sends again the parts of a file, nor a file's run a batch's entries.
inline constexpr int FileDay = DayCount;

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
    // Entries accepted earlier the same day that the user asked to post again
    // (entryKey()): they go out under ids of this run's own.
    QStringList repeat = {};
    // Entries accepted earlier the same day that the user chose not to post again.
    QStringList skip = {};
    // File: the file and its parts (message: the newsgroups, and the subject's text
    // before "name" yEnc (p/N)); with resume, only the parts the latest run of this
    // file did not get accepted. The index of the accepted parts goes to nzbPath
    // (empty: beside the file).
    FilePlan file = {};
    QString nzbPath = {};
    // Cancel: the row of the accepted article to withdraw.
    PostRow cancelRow = {};
};

// One article a request asks for, in posting order: the message to post, or why
// there is none (a batch entry that names no message of its day).
struct PlannedPost {
    Message message;
    QString error;
    int messageNumber = NoMessageNumber;
    QString followupTo;
    int occurrence = 0; // earlier posts of the plan with this message number and groups
};
// Mode 1: the message itself; mode 2: the day's batch entries in list order; mode 3:
// the request's subject and body once for every work group (or once to them all);
// File: the file's parts in order, each with its subject and, for a body, the
// reference that makes it (partReference()).
QList<PlannedPost> plannedPosts(const Project& project, const PostingRequest& request);

// "MESSAGE:OCCURRENCE": an entry of a plan, as PostingRequest::repeat names it.
QString entryKey(const PlannedPost& post);

// The posts left after taking out, for each message number, as many as were accepted.
QList<PlannedPost> postsLeft(const QList<PlannedPost>& posts, QHash<int, int> accepted);

// What a resumed batch would post now, read from the record (without the posts whose
// outcome is still unknown: the run looks those up first).
QList<PlannedPost> resumePosts(const Project& project, int day, PostRecord& record);

// Whether the latest run of the day's batch left entries to resume: some not accepted
// since it began, or some whose outcome the record does not know.
bool hasUnfinishedBatch(const Project& project, int day, PostRecord& record);

// Whether the latest run of the request's file left parts to resume: some
// not accepted, or some whose outcome the record does not know.
bool hasUnfinishedFile(const Project& project, const PostingRequest& request, PostRecord& record);

// The posts of the request whose message was already accepted on the given date:
// for each message number, as many as were accepted then, first ones first.
QList<PlannedPost> acceptedOnDate(const Project& project, const PostingRequest& request,
                                  PostRecord& record, const QDate& date);

// The same three, read from the record at recordPath through a connection of the
// calling thread's own; none when there is no record or it cannot be opened.
bool hasUnfinishedBatch(const Project& project, int day, const QString& recordPath);
bool hasUnfinishedFile(const Project& project, const PostingRequest& request,
                       const QString& recordPath);
QList<PlannedPost> acceptedOnDate(const Project& project, const PostingRequest& request,
                                  const QString& recordPath, const QDate& date);

// The headers a run adds to an article as it draws it up: Supersedes naming an
// earlier post (when there is one to name), Expires after the settings' days,
// Followup-To for a cross-post.
void addSendHeaders(ArticleFields& article, const PostingSettings& settings,
                    const QString& supersededId, const PlannedPost& post, const QDateTime& now);

// The question before posting entries again that were accepted earlier the same
// day, naming them.
QString AlreadyPostedText(const QList<PlannedPost>& posts);

// What every article of a run is drawn up with.
struct ArticleDrawing {
    const Project& project;
    int day = 0;
    QByteArray idKey;   // purposeKey of the user's secret for Message-IDs
    QDate runDate;      // the date the run began
    qint64 runId = 0;   // the run in the record, for the copies it posts again on purpose
    QStringList repeat; // those copies (entryKey())
    PostingSettings settings;
    // The user's Cancel-Lock; none: no Cancel-Lock or Cancel-Key.
    const CancelLock* cancelLock = nullptr;
};
// The article for a post: its reproducible Message-ID, and the sender, Organization
// and trailer drawn from draw, or when there is none from the article's identity;
// the date now, the headers of the settings, and the Cancel-Lock of its id (with the
// Cancel-Key of the article it supersedes). The lock and key depend on the ids
// alone, so an article drawn up again carries the same ones.
ArticleFields drawUpArticle(const ArticleDrawing& drawing, const PlannedPost& post,
                            const QString& supersededId, const QDateTime& now,
                            RandomDraw* draw = nullptr);

// The article for part post.messageNumber of the file: its Message-ID reproducible
// from the part's identity (the file's name, size, CRC and split, never its bytes
// read again), no trailer after the yEnc block, the Cancel-Lock of its id, and for a
// body the part's reference; sendableArticle() makes the body when the article goes
// out.
ArticleFields drawUpFilePart(const ArticleDrawing& drawing, const FilePlan& plan,
                             const PlannedPost& post, const QDateTime& now,
                             RandomDraw* draw = nullptr);

// The article as it goes to the server: a part's reference becomes the part's yEnc
// block, read from the file now (refused when the file changed since it was
// planned), and signed by signer when there is one; any other article stays as it
// is (signed, when it is, as it was drawn up).
Result<ArticleFields> sendableArticle(ArticleFields article, ArticleSigner* signer = nullptr);

// Whether the record's latest run of a file, given by its accepted rows, was a run of
// the request's file: every accepted row is a part of this plan (the part's identity,
// subject and newsgroups). A run of another file, or of this one changed, is not
// taken up again.
bool isRunOfFile(const QList<PostRow>& acceptedRows, const PostingRequest& request);

// The cancel of a row's article (its id as the server keeps it, its From and
// Newsgroups), under a Message-ID of its own that the same cancel sent again keeps,
// so that the server takes it once; dated now.
ArticleFields drawUpCancel(const PostRow& row, const CancelLock& lock, const QByteArray& idKey,
                           const QDateTime& now);

// What a run ended with, as its window and tarnwell-post report it.
struct PostingTally {
    bool recordRefused = false; // nothing was posted: the record could not be kept
    QString recordError;        // why not
    bool connectFailed = false;
    bool failed = false;         // the run ended on an error (a post, the record, a stop)
    bool cancelled = false;      // stopped by the user, a signal or a closing window
    int accepted = 0;            // the server has it (taken now, found, or already there)
    int refused = 0;             // the server said no, or the entry named no message
    int unknown = 0;             // sent, and no answer came
    bool arrivalChecked = false; // the arrival check ran to its end
    bool arrivalLost = false;    // it could not ask for every article
    int arrived = 0;
    int arrivalTotal = 0; // accepted articles looked for
    QString nzbPath;      // File: the index written, when one was
};

// A posting run: connect and log on, post one message, a day's batch or one message
// to every work group, disconnect. A batch goes out over the settings' number of
// connections (PostingConnection), the first on the run's own client, each taking
// the next post of one queue; when the server fails (unreachable, log-on refused,
// every connection dropped) the run goes on with the next of its servers. A straight sequence of
// steps (a coroutine) that awaits the client's replies through the operation flags,
// on the client's own thread (PostingWorker), where it never holds the thread: each
// wait returns to the thread's event loop. The posting window and the command-line
// poster show its status lines their own way.
//
// Every article is drawn up, Message-ID and all, and written to the post record
// before the first goes out; whatever breaks the run off, the next one sends an
// entry again only under the id it had (see ArticleIdentity), so the server keeps
// one copy. Stop, a signal and a closing window all cancel the run through the
// operation flags' one cancel, after which no request starts: the run ends through
// the same steps as any other (the record tidied, a goodbye to the server) at once.
class PostingRun : public QObject {
    Q_OBJECT
public:
    // The project is the run's own copy: the window's may change meanwhile. The log
    // stays open for the whole run.
    PostingRun(Project project, PostingRequest request, QString logPath, NewsClient& client,
               QObject* parent = nullptr);

    // Tests draw sender, Organization and trailer from a draw of their own; a run
    // otherwise draws from each article's identity.
    void setRandomDraw(RandomDraw draw) { m_draw = std::move(draw); }
    // The key of the Message-IDs (purposeKey of the user's secret); empty: a key of
    // this run alone, so ids are not reproducible.
    void setIdKey(const QByteArray& key) { m_idKey = key; }
    // The post record to keep; opened by the run itself, on the thread that runs it.
    // Empty: no record (nothing is looked up, resumed or superseded).
    void setRecordPath(const QString& path) { m_record = std::make_unique<RunRecord>(path); }
    void setSettings(const PostingSettings& settings) { m_settings = settings; }
    // The user's Cancel-Lock; without one articles carry no Cancel-Lock.
    void setCancelLock(std::optional<CancelLock> lock) { m_cancelLock = std::move(lock); }
    // How the clients of the further connections (PostingSettings::connections) are
    // set up: as the run's own.
    void setClientOptions(const ClientOptions& options) { m_clientOptions = options; }
    // The servers the run goes on with, in order, when the project's own cannot be
    // reached, refuses the log-on, drops every connection or stops answering. An
    // article a server refused is not offered to another.
    void setFurtherServers(const QList<NewsServer>& servers) { m_furtherServers = servers; }
    // The settings' signing key, when they name one, is opened (gpg-agent may ask for
    // its passphrase) before the run connects; a key that cannot sign ends the run
    // there, saying why.

    // Starts the sequence, which goes on as the client's replies come in and emits
    // finished() when it has ended. Runs at most once.
    void RunPosting();
    // The "Stop" button: "User aborted!", and the run ends as cancelled (after the
    // end: the line alone, as the button's click does).
    void stop();
    // A termination signal: the run ends as cancelled, its last line "Stopped by
    // signal NAME.".
    void stopBySignal(const QString& signalName);
    // The window goes while the run works (the program ends): cancelled as by Stop.
    // The sequence runs to its end inside this call.
    void cancel();

    bool isWorking() const { return m_working; }
    bool hasRun() const { return m_started; }
    const PostingTally& tally() const { return m_tally; }

    // The flags of the first connection, which every step outside a batch uses.
    OperationFlags& flags() { return m_links.front()->flags(); }

    static constexpr int LineBundleMs = 50;

signals:
    // Time-stamped status lines, in order, each already appended to the log (when it
    // could be); in bundles, at most every LineBundleMs.
    void statusLines(const QStringList& stampedLines);
    // True from the moment the run starts until it has ended; "Exit" waits for false.
    void workingChanged(bool working);
    // A post has ended; accepted when the server has the article.
    void postFinished(const ArticleFields& article, bool accepted);
    // File: how many of the file's bytes are in accepted parts, at the start and
    // after each part.
    void fileProgress(qint64 bytesDone, qint64 bytesTotal);
    // The sequence has ended.
    void finished();

private:
    // A post ready to go: the article drawn up for it, and its row. lookUp: it went
    // out on a connection that then dropped, so the server may have it; it is looked
    // for (STAT) before it goes out again.
    struct Outgoing {
        PlannedPost post;
        ArticleFields article;
        qint64 rowId = 0;
        bool lookUp = false;
    };
    // How a send ended. Dropped: the connection failed before the article went out.
    enum class Sent { Accepted, AlreadyThere, Refused, Unknown, NotSent, Dropped };
    // What a STAT said.
    enum class Lookup { Found, Missing, NotAsked, Lost };
    // One connection of the run and what its current request came to.
    struct Link {
        std::unique_ptr<PostingConnection> connection;
        bool connected = false;  // it logged on (and stays so for the run's last steps)
        bool dropped = false;    // it failed after logging on: it takes no more posts
        int server = 0;          // of m_servers
        bool logOnBegun = false; // its log-on is under way, begun before its worker
        bool articleWentOut = false;
        bool postRefused = false;
        int postCode = 0;
        QString postReply;
        qint64 lastBodyBytes = 0; // of the article sent last
        OperationFlags& flags() { return connection->flags(); }
        int number() const { return connection->number(); }
    };

    Link& addLink(std::unique_ptr<PostingConnection> connection);
    Link& firstLink() { return *m_links.front(); }
    // The link the run's last steps use: one still connected, else the first.
    Link& mainLink();
    bool isCancelled() const { return m_cancelled; }

    // Shows and logs one line; false when the log could not be written.
    bool AddStatusLine(const QString& text);
    // Shows a line at once and logs it with the next line, in one write: only for a
    // line that the run follows with another before it waits on anything.
    void lineWithNext(const QString& text);
    // A step's line: a failed log write is an error of the step.
    // A line of the run as a whole; one of a connection names it (linkLine).
    void stepLine(const QString& text);
    void stepLine(Link& link, const QString& text);
    // A line of one connection, which names it when the run has several.
    QString linkLine(const Link& link, const QString& text) const;
    void failStep(Link& link);
    // Ends the run on an error of its own: no request starts after it.
    void failRun(const QString& reason);
    // The run's one cancel: every connection's request fails, and no other starts.
    void cancelLinks();
    void setWorking(bool working);

    Task<> runSequence();
    Result<void> openRecord();
    Task<bool> connect();
    Task<> postPlanned();
    // Opens the settings' signing key, when they name one; false: the run ends.
    bool openSigner();
    Task<> postCancel();
    // The request's posts, less those it skips.
    QList<PlannedPost> postsToPlan() const;
    // Prepares the posts while the first connection logs on, when nothing has to be
    // looked up on the server first (see m_prepared).
    Task<> prepareWhileConnecting();
    // Draws up every article (ids, sender, trailer, date, headers) and writes their
    // rows, planned, in one transaction on the disk before anything is sent. Gives the
    // thread's events a turn now and then, so that a log-on under way goes on.
    Task<Result<QList<Outgoing>>> prepare(QList<PlannedPost> posts);
    Result<ArticleFields> drawUp(const PlannedPost& post, const QDateTime& now);
    // The batch and bulk loop: the posts go out over the settings' number of
    // connections, each taking the next post of one queue, until the queue is empty or
    // the first post fails that no other connection can take over.
    Task<> postEach(QList<Outgoing> posts, QString errorText, QString completedText);
    // One connection's share of postEach: logs on (all but the first), then posts.
    Task<> postWorker(Link& link, bool logOn);
    // The number of connections a batch of this many posts goes out over.
    int connectionsFor(qsizetype posts) const;
    // Adds the further connections a batch of this many posts wants and begins their
    // log-ons, which go on while the run draws up the articles and the first
    // connection posts: each costs the server a TLS handshake and a log-on, a tenth
    // of a second or more on a busy machine.
    void beginFurtherLogOns(qsizetype posts);
    void beginLogOn(Link& link);
    Task<bool> connectFurther(Link& link);
    // The connection's post failed for good: the batch ends after the posts under way.
    void stopBatch(Link& link);
    // The run's servers: the project's own, then the further ones.
    const NewsServer& server(const Link& link) const { return m_servers.at(link.server); }
    // The number of connections logged on or logging on that still take posts.
    int linksTakingPosts() const;
    void workerEnded();
    // Waits until every postWorker has ended; the last one resumes it.
    struct WorkersEnded {
        PostingRun& run;
        bool await_ready() const noexcept { return run.m_workersRunning == 0; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            run.m_workersWaiting = waiting;
        }
        void await_resume() const noexcept {}
    };
    // Goes on from the thread's event loop, after the events waiting there.
    struct NextTurn {
        PostingRun& run;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            QMetaObject::invokeMethod(
                &run, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }
        void await_resume() const noexcept {}
    };
    Task<Sent> PostArticle(Link& link, const Outgoing& out, bool more);
    // Sends the article and holds what became of it for the given row.
    Task<Sent> sendArticle(Link& link, const ArticleFields& article, qint64 rowId);
    Task<Lookup> statArticle(Link& link, QString messageId);
    // Looks up the posts of this project's day that may be on the server unrecorded;
    // sends those the server does not have again, under the same Message-ID.
    Task<> settleUnknownPosts();
    Task<> checkArrivals();
    // File: the part's bytes are done; the index will list it.
    void partAccepted(const Link& link, const Outgoing& out);
    // File: the NZB index of every accepted part of the run.
    void writeFileIndex();
    Task<> endRun();
    void countLine();
    QString errorText(Link& link) const;

    void onErrorReply(Link& link, int code, const QString& text);

    const Project m_project;
    PostingRequest m_request;
    LogAppender m_log;
    LineStamper m_stamp;
    LineBundler m_shownLines{LineBundleMs};
    LogResult m_lastLogWrite;
    QStringList m_heldLogLines; // shown, and logged with the next line
    ClientOptions m_clientOptions;
    QList<NewsServer> m_furtherServers;
    QList<NewsServer> m_servers; // the project's own first
    int m_server = 0;            // the one the run uses now
    std::unique_ptr<RunRecord> m_record = std::make_unique<RunRecord>(QString());
    PostingSettings m_settings;
    std::optional<RandomDraw> m_draw;
    QByteArray m_idKey;
    std::optional<CancelLock> m_cancelLock;
    std::optional<ArticleSigner> m_signer;
    QDate m_runDate;

    bool m_started = false;
    bool m_working = false;
    bool m_cancelled = false; // the run's one cancel, for every connection
    QString m_runError;       // why the run ended early, when it was its own reason
    QString m_signalName;     // the signal that stopped the run
    // The rows this run saw accepted, with the id to look for.
    QList<QPair<qint64, QString>> m_acceptedRows;
    // File: the bytes of the file in accepted parts, and the parts this run saw
    // accepted (number, article) for the index.
    qint64 m_fileBytesDone = 0;
    QHash<int, NzbSegment> m_acceptedParts;
    QString m_poster;
    PostingTally m_tally;
    // The posts drawn up and planned, once they are: before the log-on has ended when
    // the run has nothing to look up first, else after it.
    std::optional<Result<QList<Outgoing>>> m_prepared;
    // The batch's queue, shared by its connections, and why the batch ended early.
    QList<Outgoing> m_queue;
    bool m_batchStopped = false;
    bool m_batchLost = false; // it stopped because the server dropped every connection
    QString m_batchError;
    bool m_severalLinks = false; // lines name their connection
    int m_workersRunning = 0;
    std::coroutine_handle<> m_workersWaiting;
    std::vector<std::unique_ptr<Link>> m_links; // the first: the run's own client
    std::vector<Task<>> m_workers;              // after the links: they wait on their flags
    Task<> m_sequence;                          // last: its frame goes before anything it uses
};
