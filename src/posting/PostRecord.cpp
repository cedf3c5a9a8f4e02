#include "PostRecord.h"

#include "common/OwnerOnly.h"
#include "posting/SpamIndex.h"
#include "posting/StoredArticle.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// A writer that finds the file locked by the other program waits this long: a
// run that cannot write its record in that time posts nothing.
constexpr int BusyTimeoutMs = 5000;

// The schema's version, in the file's user_version: 1 added the runs' date and
// the entries they post again; 2 the table of texts and the indexes that keep
// every statement off a scan of the posts; 3 the indexes by Message-ID and the
// server that answered for a post.
constexpr int SchemaVersion = 3;

// A post's row is some 0.6 KB with its indexes, its text some 2.4 KB: a page of
// 8 KB holds three texts where one of 4 KB holds one (two do not fit). Taken by a
// new file only.
constexpr int PageSize = 8192;

// The rows moved to the table of texts in one transaction of the migration.
constexpr int MigrationSlice = 2000;

// The columns the history shows, and those of a whole row: the article's body is
// its row's rest, after the text it names.
const QString ShownColumns =
    QStringLiteral("posts.id, run, time, project, day, message, newsgroups, subject, message_id, "
                   "server_id, outcome, code, reply, arrival, server");
const QString AllColumns = ShownColumns + QStringLiteral(", body_key, article, texts.text");
const QString PostsAndTexts =
    QStringLiteral(" FROM posts LEFT JOIN texts ON texts.id = posts.text_id");

// The rows whose article may be on the server without the record knowing: few at
// any time, so their index is small. SQLite takes a partial index only for a query
// that states its condition as the index does, so both take it from here.
const QString UnsettledRows = QStringLiteral("outcome IN (%1, %2)")
                                  .arg(int(PostOutcome::Unknown))
                                  .arg(int(PostOutcome::Planned));

// The rows whose server gave the article another Message-ID than ours: few, and
// stated the same way in their index and the lookup, as above.
const QString RenamedRows = QStringLiteral("server_id <> '' AND server_id <> message_id");

// SQLite's own words ("database is locked"), without the driver's note of which
// call it was.
QString reasonOf(const QSqlError& error) {
    const QString database = error.databaseText();
    return database.isEmpty() ? error.text() : database;
}

// A null QString binds as SQL NULL; the columns want text, empty or not.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

QString timeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeFrom(const QString& text) {
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// How much of an article's body other posts share: the message body as composed,
// before the trailer of random characters a run may add (CRs, then 20 characters),
// which differs from post to post. A part is taken only when its key is the row's
// body key, so a body is never cut where it should not be; the rest stays with the
// row.
qsizetype sharedBodyLength(const QString& body, const QString& key) {
    constexpr qsizetype TrailerCharacters = 20;
    if (key.isEmpty() || body.size() < TrailerCharacters || bodyKey(body) == key)
        return body.size();
    qsizetype start = body.size() - TrailerCharacters;
    while (start > 0 && body.at(start - 1) == u'\r')
        --start;
    return bodyKey(body.left(start)) == key ? start : body.size();
}

// The fields the history shows.
PostRow shownRowFrom(const QSqlQuery& q) {
    PostRow r;
    r.id = q.value(0).toLongLong();
    r.run = q.value(1).toLongLong();
    r.time = timeFrom(q.value(2).toString());
    r.project = q.value(3).toString();
    r.day = q.value(4).toInt();
    r.message = q.value(5).toInt();
    r.newsgroups = q.value(6).toString();
    r.subject = q.value(7).toString();
    r.messageId = q.value(8).toString();
    r.serverId = q.value(9).toString();
    r.outcome = PostOutcome(q.value(10).toInt());
    r.code = q.value(11).toInt();
    r.reply = q.value(12).toString();
    r.arrival = Arrival(q.value(13).toInt());
    r.server = q.value(14).toString();
    return r;
}

PostRow rowFrom(const QSqlQuery& q) {
    PostRow r = shownRowFrom(q);
    r.bodyKey = q.value(15).toString();
    r.article = storedArticleFields(q.value(16).toString());
    if (!q.isNull(17))
        r.article.Body.prepend(q.value(17).toString());
    return r;
}

// What a step gathered, or why it failed.
template <typename T, typename Step> Result<T> gathered(const Step& step, T value) {
    return step ? Result<T>::success(std::move(value)) : Result<T>::failure(step.error);
}

void addFilter(const PostFilter& filter, QStringList& where, QVariantList& values) {
    if (!filter.project.isEmpty()) {
        where << QStringLiteral("project = ?");
        values << filter.project;
    }
    if (filter.day >= 0) {
        where << QStringLiteral("day = ?");
        values << filter.day;
    }
}

} // namespace

QString outcomeName(PostOutcome outcome) {
    switch (outcome) {
    case PostOutcome::Accepted:
        return QStringLiteral("accepted");
    case PostOutcome::Refused:
        return QStringLiteral("refused");
    case PostOutcome::Failed:
        return QStringLiteral("failed");
    case PostOutcome::Planned:
        return QStringLiteral("planned");
    case PostOutcome::Cancelled:
        return QStringLiteral("cancelled");
    case PostOutcome::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString arrivalName(Arrival arrival) {
    switch (arrival) {
    case Arrival::Arrived:
        return QStringLiteral("arrived");
    case Arrival::Missing:
        return QStringLiteral("missing");
    case Arrival::NotChecked:
        break;
    }
    return QString();
}

QString bodyKey(const QString& body) {
    return QString::fromLatin1(
        QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
}

PostRecord::PostRecord(const QString& path)
    : m_connection(QStringLiteral("post-record-") + QUuid::createUuid().toString(QUuid::Id128)) {
    m_opened = open(path);
}

Result<> PostRecord::open(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return Result<>::failure(QStringLiteral("The SQLite driver of Qt is not installed."));
    // SQLite gives its log and shared-memory files the mode of the record's file.
    if (Result<> made = createOwnerOnlyFile(path); !made)
        return made;
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open())
        return Result<>::failure(reasonOf(db.lastError()));
    return createSchema();
}

PostRecord::~PostRecord() {
    m_statements.clear(); // before the connection they belong to
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

Result<QSqlQuery*> PostRecord::prepared(const QString& sql) {
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            return Result<QSqlQuery*>::failure(reasonOf(q.lastError()));
        found = m_statements.emplace(sql, std::move(q)).first;
    }
    return Result<QSqlQuery*>::success(&found->second);
}

Result<> PostRecord::run(const QString& sql, const QVariantList& values,
                         const std::function<void(QSqlQuery&)>& done) {
    const Result<QSqlQuery*> found = prepared(sql);
    if (!found)
        return Result<>::failure(found.error);
    QSqlQuery* q = found.value;
    for (qsizetype i = 0; i < values.size(); ++i)
        q->bindValue(int(i), values[i]);
    const Result<> ran =
        q->exec() ? Result<>::success() : Result<>::failure(reasonOf(q->lastError()));
    if (ran)
        done(*q);
    q->finish();
    return ran;
}

Result<> PostRecord::exec(const QString& sql, const QVariantList& values) {
    return run(sql, values, [](QSqlQuery&) {});
}

Result<int> PostRecord::change(const QString& sql, const QVariantList& values) {
    int changed = 0;
    const Result<> ran =
        run(sql, values, [&changed](QSqlQuery& q) { changed = q.numRowsAffected(); });
    return gathered(ran, changed);
}

Result<> PostRecord::execAll(const QStringList& statements) {
    for (const QString& sql : statements)
        if (Result<> done = exec(sql); !done)
            return done;
    return Result<>::success();
}

Result<qint64> PostRecord::insert(const QString& sql, const QVariantList& values) {
    qint64 id = 0;
    const Result<> ran =
        run(sql, values, [&id](QSqlQuery& q) { id = q.lastInsertId().toLongLong(); });
    return gathered(ran, id);
}

Result<> PostRecord::read(const QString& sql, const QVariantList& values,
                          const std::function<void(const QSqlQuery&)>& each) {
    return run(sql, values, [&each](QSqlQuery& q) {
        while (q.next())
            each(q);
    });
}

QStringList PostRecord::statements() const {
    QStringList texts;
    for (const auto& [sql, query] : m_statements)
        texts << sql;
    return texts;
}

Result<> PostRecord::createSchema() {
    // WAL lets the window read while tarnwell-post writes, and neither blocks the
    // other for longer than one statement. The mode stays with the file, as does the
    // page size, which a file takes when it is created.
    QSqlQuery mode(QSqlDatabase::database(m_connection, false));
    if (!mode.exec(QStringLiteral("PRAGMA page_size=%1").arg(PageSize)) ||
        !mode.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return Result<>::failure(reasonOf(mode.lastError()));
    mode.finish();
    if (Result<> durable = setDurable(false); !durable)
        return durable;
    // A run writes some six pages to the log for every article. SQLite copies the
    // log into the file (a checkpoint, with two syncs of some 15 ms here) each
    // time it has grown by wal_autocheckpoint pages: at its default of 1000, every
    // 170 or so articles. So the log may grow to 40 MB first, and is cut back
    // to 4 MB after each checkpoint.
    const Result<> made = execAll({
        QStringLiteral("PRAGMA wal_autocheckpoint=10000"),
        QStringLiteral("PRAGMA journal_size_limit=4194304"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS runs ("
                       "id INTEGER PRIMARY KEY, started TEXT NOT NULL, "
                       "project TEXT NOT NULL, day INTEGER NOT NULL, "
                       "mode INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS posts ("
                       "id INTEGER PRIMARY KEY, run INTEGER NOT NULL, "
                       "time TEXT NOT NULL, project TEXT NOT NULL, "
                       "day INTEGER NOT NULL, message INTEGER NOT NULL, "
                       "newsgroups TEXT NOT NULL, subject TEXT NOT NULL, "
                       "message_id TEXT NOT NULL, server_id TEXT NOT NULL, "
                       "outcome INTEGER NOT NULL, code INTEGER NOT NULL, "
                       "reply TEXT NOT NULL, arrival INTEGER NOT NULL, "
                       "body_key TEXT NOT NULL, article TEXT NOT NULL)"),
    });
    return made ? migrate() : made;
}

int PostRecord::schemaVersion() {
    int version = -1;
    read(QStringLiteral("PRAGMA user_version"), {},
         [&version](const QSqlQuery& q) { version = q.value(0).toInt(); });
    return version;
}

QStringList PostRecord::columnsOf(const QString& table) {
    QStringList names;
    read(QStringLiteral("PRAGMA table_info(%1)").arg(table), {},
         [&names](const QSqlQuery& q) { names << q.value(1).toString(); });
    return names;
}

Result<> PostRecord::migrate() {
    if (schemaVersion() >= SchemaVersion)
        return Result<>::success();
    // Read again inside the transaction, which holds the write lock from its start:
    // the other program may have brought the file up to date meanwhile.
    if (Result<> laidOut = readThenWrite(
            [this] { return schemaVersion() >= SchemaVersion ? Result<>::success() : layOut(); });
        !laidOut)
        return laidOut;
    const Result<int> moved = moveTextsOut();
    if (!moved)
        return Result<>::failure(moved.error);
    if (Result<> versioned = exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
        !versioned)
        return versioned;
    if (moved.value > 0)
        compact();
    return Result<>::success();
}

Result<> PostRecord::layOut() {
    const QStringList runs = columnsOf(QStringLiteral("runs"));
    const QStringList posts = columnsOf(QStringLiteral("posts"));
    QStringList steps;
    // A run written before the date was kept takes the local date it began on.
    if (!runs.contains(QLatin1String("run_date")))
        steps << QStringLiteral("ALTER TABLE runs ADD COLUMN run_date TEXT NOT NULL DEFAULT ''");
    if (!runs.contains(QLatin1String("repeated")))
        steps << QStringLiteral("ALTER TABLE runs ADD COLUMN repeated TEXT NOT NULL DEFAULT ''");
    // The row's article names its text; NULL: the row keeps all of it.
    if (!posts.contains(QLatin1String("text_id")))
        steps << QStringLiteral("ALTER TABLE posts ADD COLUMN text_id INTEGER");
    // Rows written before it was kept name no server.
    if (!posts.contains(QLatin1String("server")))
        steps << QStringLiteral("ALTER TABLE posts ADD COLUMN server TEXT NOT NULL DEFAULT ''");
    steps << QStringLiteral("CREATE TABLE IF NOT EXISTS texts (id INTEGER PRIMARY KEY, "
                            "hash BLOB NOT NULL UNIQUE, text TEXT NOT NULL)");
    const Result<> altered = execAll(steps);
    return altered ? createIndexes() : altered;
}

void PostRecord::compact() {
    QString mode;
    read(QStringLiteral("PRAGMA journal_mode=DELETE"), {},
         [&mode](const QSqlQuery& q) { mode = q.value(0).toString(); });
    // WAL mode is left only while no other connection has the file open: the rewrite
    // holds the file, for a minute at a million rows, and would keep the other
    // program's writes out for longer than they wait. The page size changes only
    // with the rewrite, and only outside WAL mode. None of it is needed.
    if (mode == QLatin1String("delete")) {
        if (exec(QStringLiteral("PRAGMA page_size=%1").arg(PageSize)))
            exec(QStringLiteral("VACUUM"));
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
}

Result<> PostRecord::createIndexes() {
    const QStringList indexes{
        // A run's rows: its end, its arrival check, whether it wrote any.
        QStringLiteral("posts_by_run ON posts (run, outcome)"),
        // Pruning, and the history of every project.
        QStringLiteral("posts_by_time ON posts (time)"),
        // What a day's runs accepted, and its history.
        QStringLiteral("posts_by_day ON posts (project, day, time)"),
        QStringLiteral("posts_by_project ON posts (project, time)"),
        QStringLiteral("posts_by_weekday ON posts (day, time)"),
        QStringLiteral("posts_unsettled ON posts (project, day, outcome) WHERE ") + UnsettledRows,
        // The post a new one supersedes.
        QStringLiteral("posts_by_message ON posts (project, day, message, outcome)"),
        // The copies of a body over the last days.
        QStringLiteral("posts_by_copy ON posts (body_key, time)"),
        // Whether any post still names a text.
        QStringLiteral("posts_by_text ON posts (text_id)"),
        // A post by its Message-ID (a cancel names it): ours, or the few the server
        // gave another one, which alone are kept in the second index.
        QStringLiteral("posts_by_message_id ON posts (message_id)"),
        QStringLiteral("posts_by_server_id ON posts (server_id) WHERE ") + RenamedRows,
        QStringLiteral("runs_by_day ON runs (project, day, mode)"),
        QStringLiteral("runs_by_start ON runs (started)"),
    };
    // The index by body alone gave way to the one by body and time.
    QStringList steps{QStringLiteral("DROP INDEX IF EXISTS posts_by_body")};
    for (const QString& index : indexes)
        steps << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + index;
    // A text goes with the last post that names it.
    steps << QStringLiteral("CREATE TRIGGER IF NOT EXISTS texts_unnamed AFTER DELETE ON posts "
                            "WHEN old.text_id IS NOT NULL BEGIN "
                            "DELETE FROM texts WHERE id = old.text_id AND NOT EXISTS "
                            "(SELECT 1 FROM posts WHERE text_id = old.text_id); END");
    return execAll(steps);
}

Result<int> PostRecord::moveTextsOut() {
    struct Kept {
        qint64 id;
        QString bodyKey;
        QString body;
    };
    int moved = 0;
    qint64 last = 0;
    for (bool more = true; more;) {
        const Result<> written = readThenWrite([&]() -> Result<> {
            QList<Kept> slice;
            // SQLite takes the body out of the article's JSON and puts the rest back:
            // what is not JSON stays as it is.
            const Result<> found =
                read(QStringLiteral("SELECT id, body_key, CASE WHEN json_valid(article) THEN "
                                    "CASE json_type(article, '$.Body') WHEN 'text' THEN "
                                    "json_extract(article, '$.Body') END END FROM posts WHERE "
                                    "id > ? AND text_id IS NULL ORDER BY id LIMIT %1")
                         .arg(MigrationSlice),
                     {last}, [&slice](const QSqlQuery& q) {
                         slice.append({q.value(0).toLongLong(), q.value(1).toString(),
                                       q.isNull(2) ? QString() : text(q.value(2).toString())});
                     });
            if (!found)
                return found;
            more = slice.size() == MigrationSlice;
            for (const Kept& kept : std::as_const(slice)) {
                last = kept.id;
                if (kept.body.isNull())
                    continue;
                const qsizetype shared = sharedBodyLength(kept.body, kept.bodyKey);
                const Result<qint64> textId = this->textId(kept.body.left(shared));
                if (!textId)
                    return Result<>::failure(textId.error);
                if (Result<> set = exec(QStringLiteral("UPDATE posts SET article = json_set("
                                                       "article, '$.Body', ?), text_id = ? "
                                                       "WHERE id = ?"),
                                        {text(kept.body.mid(shared)), textId.value, kept.id});
                    !set)
                    return set;
                ++moved;
            }
            return Result<>::success();
        });
        if (!written)
            return Result<int>::failure(written.error);
    }
    return Result<int>::success(moved);
}

Result<qint64> PostRecord::textId(const QString& body) {
    const QString value = text(body);
    const QByteArray hash = QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha256);
    // The write first: a transaction whose first step is a read could find the file
    // changed by the other program when it comes to write, and fail at once.
    if (Result<> stored = exec(QStringLiteral("INSERT INTO texts (hash, text) VALUES (?, ?) "
                                              "ON CONFLICT (hash) DO NOTHING"),
                               {hash, value});
        !stored)
        return Result<qint64>::failure(stored.error);
    qint64 id = 0;
    const Result<> found = read(QStringLiteral("SELECT id FROM texts WHERE hash = ?"), {hash},
                                [&id](const QSqlQuery& q) { id = q.value(0).toLongLong(); });
    return gathered(found, id);
}

Result<std::pair<QString, qint64>> PostRecord::storedArticle(const ArticleFields& article,
                                                             const QString& bodyKey) {
    using Stored = Result<std::pair<QString, qint64>>;
    const qsizetype shared = sharedBodyLength(article.Body, bodyKey);
    const Result<qint64> id = textId(article.Body.left(shared));
    if (!id)
        return Stored::failure(id.error);
    ArticleFields rest = article;
    rest.Body = article.Body.mid(shared);
    return Stored::success({storedArticleText(rest), id.value});
}

Result<qint64> PostRecord::startRun(const QString& project, int day, int mode, const QDate& runDate,
                                    const QStringList& repeated) {
    const QDateTime started = QDateTime::currentDateTime();
    return insert(
        QStringLiteral("INSERT INTO runs (started, project, day, mode, run_date, repeated) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {timeText(started), text(project), day, mode,
         (runDate.isValid() ? runDate : started.date()).toString(Qt::ISODate),
         text(repeated.join(u','))});
}

Result<std::optional<PostRecord::RunStart>> PostRecord::latestRun(const QString& project, int day,
                                                                  int mode) {
    std::optional<RunStart> run;
    const Result<> found =
        read(QStringLiteral("SELECT id, started, run_date, repeated FROM runs WHERE project = ? "
                            "AND day = ? AND mode = ? AND EXISTS (SELECT 1 FROM posts WHERE "
                            "posts.run = runs.id) ORDER BY id DESC LIMIT 1"),
             {text(project), day, mode}, [&run](const QSqlQuery& q) {
                 run = RunStart{q.value(0).toLongLong(),
                                timeFrom(q.value(1).toString()),
                                QDate::fromString(q.value(2).toString(), Qt::ISODate),
                                {}};
                 if (!run->runDate.isValid())
                     run->runDate = run->started.toLocalTime().date();
                 if (const QString repeated = q.value(3).toString(); !repeated.isEmpty())
                     run->repeated = repeated.split(u',');
             });
    return gathered(found, std::move(run));
}

Result<> PostRecord::resumeRun(qint64 run) {
    return exec(QStringLiteral("UPDATE runs SET started = started WHERE id = ?"), {run});
}

Result<> PostRecord::removeEmptyRun(qint64 run) {
    return exec(QStringLiteral("DELETE FROM runs WHERE id = ? AND NOT EXISTS (SELECT 1 FROM posts "
                               "WHERE posts.run = runs.id)"),
                {run});
}

Result<> PostRecord::setDurable(bool durable) {
    // In WAL mode FULL syncs the log at each commit, and with it every commit before.
    return exec(durable ? QStringLiteral("PRAGMA synchronous=FULL")
                        : QStringLiteral("PRAGMA synchronous=NORMAL"));
}

Result<QList<qint64>> PostRecord::addPosts(const QList<PostRow>& rows) {
    using Ids = Result<QList<qint64>>;
    if (Result<> durable = setDurable(true); !durable)
        return Ids::failure(durable.error);
    const QString now = timeText(QDateTime::currentDateTimeUtc());
    QList<qint64> ids;
    const Result<> written = writeTogether([&]() -> Result<> {
        for (const PostRow& row : rows) {
            const Result<qint64> id = insertPost(row, now);
            if (!id)
                return Result<>::failure(id.error);
            ids.append(id.value);
        }
        return Result<>::success();
    });
    setDurable(false);
    return gathered(written, std::move(ids));
}

Result<qint64> PostRecord::insertPost(const PostRow& row, const QString& now) {
    const Result<std::pair<QString, qint64>> stored = storedArticle(row.article, row.bodyKey);
    if (!stored)
        return Result<qint64>::failure(stored.error);
    const auto& [article, textId] = stored.value;
    return insert(QStringLiteral("INSERT INTO posts (run, time, project, day, message, newsgroups, "
                                 "subject, message_id, server_id, outcome, code, reply, arrival, "
                                 "body_key, article, text_id, server) VALUES (?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {row.run, row.time.isValid() ? timeText(row.time) : now, text(row.project),
                   row.day, row.message, text(row.newsgroups), text(row.subject),
                   text(row.messageId), text(row.serverId), int(row.outcome), row.code,
                   text(row.reply), int(row.arrival), text(row.bodyKey), article, textId,
                   text(row.server)});
}

Result<qint64> PostRecord::addPost(const PostRow& row) {
    const Result<QList<qint64>> ids = addPosts({row});
    return gathered(ids, ids.value.value(0, 0));
}

Result<> PostRecord::removePost(qint64 id) {
    return exec(QStringLiteral("DELETE FROM posts WHERE id = ?"), {id});
}

Result<> PostRecord::removePlanned(qint64 run) {
    return exec(QStringLiteral("DELETE FROM posts WHERE run = ? AND outcome = ?"),
                {run, int(PostOutcome::Planned)});
}

Result<> PostRecord::removeUnsent(const QString& project, int day) {
    return exec(QStringLiteral("DELETE FROM posts WHERE project = ? AND day = ? AND ") +
                    UnsettledRows + QStringLiteral(" AND outcome = ?"),
                {text(project), day, int(PostOutcome::Planned)});
}

Result<> PostRecord::writeTogether(const std::function<Result<>()>& writes) {
    return transaction(QStringLiteral("BEGIN"), writes);
}

Result<> PostRecord::readThenWrite(const std::function<Result<>()>& steps) {
    return transaction(QStringLiteral("BEGIN IMMEDIATE"), steps);
}

Result<> PostRecord::transaction(const QString& begin, const std::function<Result<>()>& writes) {
    if (Result<> begun = exec(begin); !begun)
        return begun;
    Result<> done = writes();
    if (done)
        done = exec(QStringLiteral("COMMIT"));
    if (!done)
        exec(QStringLiteral("ROLLBACK"));
    return done;
}

Result<> PostRecord::setOutcome(qint64 id, PostOutcome outcome, int code, const QString& reply,
                                const QString& serverId, const QDateTime& sentAt,
                                const QString& server) {
    // A null time (no sentAt) leaves the row's time as it is, no server its server.
    return exec(QStringLiteral("UPDATE posts SET outcome = ?, code = ?, reply = ?, server_id = ?, "
                               "time = COALESCE(?, time), server = COALESCE(?, server) "
                               "WHERE id = ?"),
                {int(outcome), code, text(reply), text(serverId),
                 sentAt.isValid() ? QVariant(timeText(sentAt)) : QVariant(),
                 server.isEmpty() ? QVariant() : QVariant(text(server)), id});
}

Result<> PostRecord::setArrival(qint64 id, Arrival arrival) {
    return exec(QStringLiteral("UPDATE posts SET arrival = ? WHERE id = ?"), {int(arrival), id});
}

Result<QList<PostRow>> PostRecord::select(const QString& where, const QVariantList& values,
                                          const QString& order, int limit) {
    QList<PostRow> rows;
    QString sql = QStringLiteral("SELECT ") + AllColumns + PostsAndTexts;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + order;
    if (limit >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    const Result<> found =
        read(sql, values, [&rows](const QSqlQuery& q) { rows.append(rowFrom(q)); });
    return gathered(found, std::move(rows));
}

Result<std::optional<PostRow>> PostRecord::first(const QString& where, const QVariantList& values,
                                                 const QString& order) {
    using Row = Result<std::optional<PostRow>>;
    const Result<QList<PostRow>> rows = select(where, values, order);
    if (!rows)
        return Row::failure(rows.error);
    return Row::success(rows.value.isEmpty() ? std::nullopt
                                             : std::optional<PostRow>(rows.value.first()));
}

Result<QList<PostRow>> PostRecord::historyPage(const PostFilter& filter,
                                               const std::optional<HistoryCursor>& after,
                                               int limit) {
    QStringList where;
    QVariantList values;
    addFilter(filter, where, values);
    // The first page starts after a time past every other ("9" sorts after every
    // ISO time), so that every page is a search of its index from one point on.
    where << QStringLiteral("(time, posts.id) < (?, ?)");
    values << (after ? QVariant(timeText(after->time)) : QVariant(QStringLiteral("9")))
           << (after ? after->id : qint64(0));
    QString sql = QStringLiteral("SELECT ") + ShownColumns + QStringLiteral(" FROM posts");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY time DESC, posts.id DESC LIMIT ?");
    values << limit;
    QList<PostRow> rows;
    const Result<> found =
        read(sql, values, [&rows](const QSqlQuery& q) { rows.append(shownRowFrom(q)); });
    return gathered(found, std::move(rows));
}

Result<QList<PostRow>> PostRecord::posts(const PostFilter& filter) {
    QStringList where;
    QVariantList values;
    addFilter(filter, where, values);
    return select(where.join(QStringLiteral(" AND ")), values,
                  QStringLiteral("time DESC, posts.id DESC"));
}

Result<std::optional<PostRow>> PostRecord::post(qint64 id) {
    return first(QStringLiteral("posts.id = ?"), {id}, QStringLiteral("posts.id"));
}

Result<std::optional<PostRow>> PostRecord::postWithId(const QString& messageId) {
    // A server id that is empty or ours is found by ours: the index by server id
    // leaves those rows out.
    return first(QStringLiteral("message_id = ? OR (server_id = ? AND ") + RenamedRows + u')',
                 {messageId, messageId}, QStringLiteral("posts.id DESC"));
}

Result<QStringList> PostRecord::projects() {
    QStringList names;
    const Result<> found =
        read(QStringLiteral("SELECT DISTINCT project FROM runs ORDER BY project"), {},
             [&names](const QSqlQuery& q) { names << q.value(0).toString(); });
    return gathered(found, std::move(names));
}

Result<QList<PostRow>> PostRecord::unresolved(const QString& project, int day) {
    // The unknown rows, and of the planned ones the first two of their run.
    return select(QStringLiteral("project = ? AND day = ? AND ") + UnsettledRows +
                      QStringLiteral(" AND (outcome = ? OR posts.id IN (SELECT early.id FROM "
                                     "posts AS early WHERE early.run = posts.run AND "
                                     "early.outcome = ? ORDER BY early.id LIMIT 2))"),
                  {text(project), day, int(PostOutcome::Unknown), int(PostOutcome::Planned)},
                  QStringLiteral("posts.id"));
}

Result<QList<PostRow>> PostRecord::acceptedInRun(qint64 run) {
    return select(QStringLiteral("run = ? AND outcome = ?"), {run, int(PostOutcome::Accepted)},
                  QStringLiteral("posts.id"));
}

Result<QHash<int, int>> PostRecord::acceptedSince(const QString& project, int day,
                                                  const QDateTime& since, const QDateTime& until) {
    QHash<int, int> counts;
    // ISO times sort as text; "9" is past every one of them.
    const Result<> found = read(
        QStringLiteral("SELECT message, COUNT(*) FROM posts WHERE project = ? AND day = ? "
                       "AND time >= ? AND time < ? AND outcome = ? GROUP BY message"),
        {text(project), day, timeText(since),
         until.isValid() ? timeText(until) : QStringLiteral("9"), int(PostOutcome::Accepted)},
        [&counts](const QSqlQuery& q) { counts.insert(q.value(0).toInt(), q.value(1).toInt()); });
    return gathered(found, std::move(counts));
}

Result<QString> PostRecord::lastAcceptedId(const QString& project, int day, int message,
                                           const QString& newsgroups) {
    QString sql = QStringLiteral("SELECT message_id, server_id FROM posts WHERE project = ? AND "
                                 "day = ? AND message = ? AND outcome = ?");
    QVariantList values{text(project), day, message, int(PostOutcome::Accepted)};
    if (message == NoMessageNumber) {
        sql += QStringLiteral(" AND newsgroups = ?");
        values << text(newsgroups);
    }
    QString id;
    const Result<> found =
        read(sql + QStringLiteral(" ORDER BY id DESC LIMIT 1"), values, [&id](const QSqlQuery& q) {
            PostRow row;
            row.messageId = q.value(0).toString();
            row.serverId = q.value(1).toString();
            id = row.postedId();
        });
    return gathered(found, id);
}

Result<double> PostRecord::bodyIndexSince(const QString& bodyKey, const QDateTime& since) {
    QStringList copies;
    const Result<> found =
        read(QStringLiteral(
                 "SELECT newsgroups FROM posts WHERE body_key = ? AND time >= ? AND outcome = ?"),
             {text(bodyKey), timeText(since), int(PostOutcome::Accepted)},
             [&copies](const QSqlQuery& q) { copies << q.value(0).toString(); });
    return gathered(found, breidbartIndex(copies));
}

Result<int> PostRecord::prune(int keepDays, const QDateTime& now) {
    const QString cutoff = timeText(now.addDays(-std::max(keepDays, MinimumKeepDays)));
    int gone = 0;
    // A run goes once none of its posts is left (a run resumed days later keeps its
    // start); the texts go with the last post naming them.
    const Result<> pruned = writeTogether([&]() -> Result<> {
        const Result<int> removed =
            change(QStringLiteral("DELETE FROM posts WHERE time < ?"), {cutoff});
        if (!removed)
            return Result<>::failure(removed.error);
        gone = removed.value;
        return exec(QStringLiteral("DELETE FROM runs WHERE started < ? AND NOT EXISTS (SELECT 1 "
                                   "FROM posts WHERE posts.run = runs.id)"),
                    {cutoff});
    });
    return gathered(pruned, gone);
}

double recentBodyIndex(const QString& recordPath, const QString& body, const QDateTime& now) {
    return readRecordAt(recordPath, 0.0, [&](PostRecord& record) {
        return record.bodyIndexSince(bodyKey(body), now.addDays(-SpamIndexDays)).value;
    });
}
