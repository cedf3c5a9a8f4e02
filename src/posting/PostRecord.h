#pragma once

#include "common/Result.h"
#include "nntp/NewsClient.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

// The record of every article sent: one SQLite file in the data folder, written by the
// window and by tarnwell-post, often at the same time. Every change is one short
// transaction in WAL mode, and a writer that finds the file busy waits a few seconds
// for it.
//
// A run writes the rows of all its articles, "planned", in one transaction that is on
// the disk before the first article goes out, and each outcome before anything reads
// the record and before the next article goes out. So a run that dies leaves at most
// its last two planned rows possibly sent, besides the rows it marked "unknown" (no
// reply came); the next run of that day looks those up on the server by Message-ID,
// and knows every other planned row never went out. Should even that fail (a power
// cut, a lost record), the ids are reproducible (ArticleIdentity) and the server
// refuses a second copy.
//
// The record keeps every article for at least a year, so a heavy poster's grows to a
// million rows: every statement finds its rows through an index, and an article's
// body is kept once in a table of texts however many posts send it (a weekly post
// repeated for a year costs one copy).

inline const QString PostRecordFileName = QStringLiteral("posts.sqlite");

// Planned: the row of an article that a run has not sent (yet); one that the run ends
// without sending goes. Cancelled: accepted, then withdrawn by a cancel the server
// accepted.
enum class PostOutcome {
    Unknown = 0,
    Accepted = 1,
    Refused = 2,
    Failed = 3,
    Planned = 4,
    Cancelled = 5
};
enum class Arrival { NotChecked = 0, Arrived = 1, Missing = 2 };

QString outcomeName(PostOutcome outcome);
QString arrivalName(Arrival arrival);

// The message number of a row whose article was not a message of the day (bulk).
inline constexpr int NoMessageNumber = 0;

struct PostRow {
    qint64 id = 0;
    qint64 run = 0;
    QDateTime time; // UTC
    QString project;
    int day = 0;
    int message = NoMessageNumber;
    QString newsgroups;
    QString subject;
    QString messageId; // the one we sent
    QString serverId;  // the one the server's 240 named, when it named one
    PostOutcome outcome = PostOutcome::Unknown;
    int code = 0;  // the server's reply code to the article, when it sent one
    QString reply; // that reply's text
    Arrival arrival = Arrival::NotChecked;
    QString bodyKey;       // bodyKey() of the message body as composed (before any trailer)
    ArticleFields article; // what was sent, so that a lost post can go out again unchanged
    QString server;        // the host text of the server that answered for the article

    // The id under which the article is found on the server.
    QString postedId() const { return serverId.isEmpty() ? messageId : serverId; }
};

// The rows the history shows: every one, or those of a project and/or day.
struct PostFilter {
    QString project; // empty: every project
    int day = -1;    // -1: every day
};

// Where a page of the history ended: its last row's time and id. The history runs
// newest first, by time and then by id.
struct HistoryCursor {
    QDateTime time;
    qint64 id = 0;
};

// A short fingerprint of a message body, the same for every copy of it.
QString bodyKey(const QString& body);

class PostRecord {
public:
    // Opens (and on first use creates) the record; opened() says whether it could.
    explicit PostRecord(const QString& path);
    ~PostRecord();
    PostRecord(const PostRecord&) = delete;
    PostRecord& operator=(const PostRecord&) = delete;

    static QString pathIn(const QString& dataDirectory) {
        return dataDirectory + PostRecordFileName;
    }

    // Whether the record could be opened, and why not: nothing else works without it.
    // Every step below that fails says why in its result; a read that fails holds
    // nothing.
    const Result<>& opened() const { return m_opened; }

    // A run of a project's day: when it began (its posts are found by time from then
    // on), the local date its articles' ids take, and the entries it posts again on
    // purpose ("MESSAGE:OCCURRENCE", see ArticleIdentity).
    struct RunStart {
        qint64 id = 0;
        QDateTime started;
        QDate runDate;
        QStringList repeated;
    };
    // A new run, begun now; its id.
    Result<qint64> startRun(const QString& project, int day, int mode, const QDate& runDate = {},
                            const QStringList& repeated = {});
    // The latest run of the given mode for the project's day that wrote any rows;
    // nullopt when there was none.
    Result<std::optional<RunStart>> latestRun(const QString& project, int day, int mode);
    // Takes up a run again (a resume): a write, so that a record that cannot be
    // written says so before anything is posted.
    Result<> resumeRun(qint64 run);
    // Removes a run that wrote no rows.
    Result<> removeEmptyRun(qint64 run);

    // Writes new rows in one transaction that is on the disk when this returns (each
    // row's run and time are taken from it; a null time is now); their ids in order.
    Result<QList<qint64>> addPosts(const QList<PostRow>& rows);
    // One row the same way; its id.
    Result<qint64> addPost(const PostRow& row);
    // sentAt, when given, becomes the row's time: when its article went out.
    // server, when given, becomes the server that answered.
    Result<> setOutcome(qint64 id, PostOutcome outcome, int code, const QString& reply,
                        const QString& serverId, const QDateTime& sentAt = {},
                        const QString& server = {});
    Result<> setArrival(qint64 id, Arrival arrival);
    Result<> removePost(qint64 id);
    // Removes the run's rows that are still planned: the articles it did not send.
    Result<> removePlanned(qint64 run);
    // Removes the planned rows of the project's day: once the possibly sent ones are
    // settled, the rest never went out.
    Result<> removeUnsent(const QString& project, int day);
    // The changes that writes makes, as one transaction: one commit, and a page that
    // several of them change goes to the log once (a run writes the outcomes it held
    // this way). Nothing changes when writes or the commit fails.
    Result<> writeTogether(const std::function<Result<>()>& writes);

    // Up to limit rows after the cursor (from the newest without one), newest first,
    // with the fields the history shows: not the stored article nor its body key.
    Result<QList<PostRow>> historyPage(const PostFilter& filter,
                                       const std::optional<HistoryCursor>& after, int limit);
    // Every row of the filter, whole, newest first: for tools and tests, since it
    // reads them all.
    Result<QList<PostRow>> posts(const PostFilter& filter = {});
    Result<std::optional<PostRow>> post(qint64 id);
    // The newest row whose article has this Message-ID (sent or named by the server).
    Result<std::optional<PostRow>> postWithId(const QString& messageId);
    // The projects that ran, by their runs.
    Result<QStringList> projects();

    // Rows of the project's day whose article may be on the server without the record
    // knowing: those whose outcome is unknown, and the first two planned rows of each
    // run that left planned rows (a run that ended removed its own), oldest first.
    Result<QList<PostRow>> unresolved(const QString& project, int day);
    // The accepted rows of a run, oldest first.
    Result<QList<PostRow>> acceptedInRun(qint64 run);
    // How many accepted articles each message number of the project's day got from
    // since on (and before until, when given).
    Result<QHash<int, int>> acceptedSince(const QString& project, int day, const QDateTime& since,
                                          const QDateTime& until = {});
    // The id of the last accepted post of the project, day and message number (for a
    // bulk row, of the same newsgroups too); empty when there is none.
    Result<QString> lastAcceptedId(const QString& project, int day, int message,
                                   const QString& newsgroups);
    // The Breidbart index of the accepted posts with this body key since then.
    Result<double> bodyIndexSince(const QString& bodyKey, const QDateTime& since);

    // Deletes rows older than keepDays (never fewer than MinimumKeepDays); how many went.
    static constexpr int MinimumKeepDays = 366;
    Result<int> prune(int keepDays, const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The text of every statement this connection has run, each once: their query
    // plans are checked against a large record.
    QStringList statements() const;

private:
    // The statement for sql, prepared once and kept.
    Result<QSqlQuery*> prepared(const QString& sql);
    // Runs the statement for sql with values bound and, when it ran, hands it to
    // done while it is still active (its rows, the id it inserted, the rows it
    // changed); then closes it, so that no open statement keeps a read transaction.
    Result<> run(const QString& sql, const QVariantList& values,
                 const std::function<void(QSqlQuery&)>& done);
    // Runs a statement that returns no rows.
    Result<> exec(const QString& sql, const QVariantList& values = {});
    // Runs a statement that changes rows; how many it changed.
    Result<int> change(const QString& sql, const QVariantList& values);
    // Runs statements in order, up to the first that fails.
    Result<> execAll(const QStringList& statements);
    // Runs an INSERT; the new row's id.
    Result<qint64> insert(const QString& sql, const QVariantList& values);
    // Runs a statement and hands each row it returns to each.
    Result<> read(const QString& sql, const QVariantList& values,
                  const std::function<void(const QSqlQuery&)>& each);
    // A transaction whose first step reads: it takes the write lock from the start (or
    // waits for it), since a read the other program's write overtakes could not
    // write after it. Others write first, and lock only then (writeTogether).
    Result<> readThenWrite(const std::function<Result<>()>& steps);
    Result<> transaction(const QString& begin, const std::function<Result<>()>& writes);
    // Whether each commit waits until it is on the disk.
    Result<> setDurable(bool durable);
    Result<> open(const QString& path);
    Result<> createSchema();
    // The file's user_version; -1 when it cannot be read.
    int schemaVersion();
    QStringList columnsOf(const QString& table);
    // Brings a record of an earlier version of the program up to this one's schema.
    Result<> migrate();
    // The tables' columns and the indexes of this version, added to what is there.
    Result<> layOut();
    Result<> createIndexes();
    // Version 2 keeps each article's shared text in the table of texts: moves the
    // texts of rows written before, a slice at a time; how many rows it moved.
    Result<int> moveTextsOut();
    // After the texts moved out, the file is mostly free pages: it is written again,
    // whole, at the page size of a new file. Only while no other connection has it
    // open; else it keeps its size, and the free pages serve the rows to come.
    void compact();
    Result<qint64> insertPost(const PostRow& row, const QString& now);
    // The row's article in the record's form: its JSON without the shared part of
    // the body, and the id of that part in the table of texts.
    Result<std::pair<QString, qint64>> storedArticle(const ArticleFields& article,
                                                     const QString& bodyKey);
    // The id of the text in the table of texts, stored there when new.
    Result<qint64> textId(const QString& text);
    Result<QList<PostRow>> select(const QString& where, const QVariantList& values,
                                  const QString& order, int limit = -1);
    Result<std::optional<PostRow>> first(const QString& where, const QVariantList& values,
                                         const QString& order);

    QString m_connection;
    Result<> m_opened;
    // The statements exec() has run, kept compiled: a run repeats the same few for
    // every article.
    std::unordered_map<QString, QSqlQuery> m_statements;
};

// What read makes of the record at path, through a connection of the calling
// thread's own (one thread's connection serves no other); none when there is no
// record or it cannot be opened. A read never creates a record.
template <typename T, typename Read> T readRecordAt(const QString& path, T none, Read read) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return none;
    PostRecord record(path);
    return record.opened() ? read(record) : none;
}

// How far back the index of a body's earlier copies reaches.
inline constexpr int SpamIndexDays = 45;
// The Breidbart index of the accepted copies of this body over the last SpamIndexDays
// days; 0 when there is no record yet.
double recentBodyIndex(const QString& recordPath, const QString& body,
                       const QDateTime& now = QDateTime::currentDateTimeUtc());
