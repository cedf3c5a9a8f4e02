#include "PostRecord.h"

#include "common/OwnerOnly.h"
#include "posting/SpamIndex.h"
#include "posting/StoredArticle.h"

#include <QCryptographicHash>
#include <QFileInfo>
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
// the entries they post again.
constexpr int SchemaVersion = 1;

const QString Columns = QStringLiteral(
    "id, run, time, project, day, message, newsgroups, subject, message_id, server_id, "
    "outcome, code, reply, arrival, body_key, article");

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

PostRow rowFrom(const QSqlQuery& q) {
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
    r.bodyKey = q.value(14).toString();
    r.article = storedArticleFields(q.value(15).toString());
    return r;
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid()) {
        m_error = QStringLiteral("The SQLite driver of Qt is not installed.");
        return;
    }
    // SQLite gives its log and shared-memory files the mode of the record's file.
    if (const Result<void> made = createOwnerOnlyFile(path); !made) {
        m_error = made.error;
        return;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        m_error = reasonOf(db.lastError());
        return;
    }
    m_open = createSchema();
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

bool PostRecord::exec(const QString& sql, const QVariantList& values) {
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        if (!q.prepare(sql)) {
            m_error = reasonOf(q.lastError());
            return false;
        }
        found = m_statements.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& q = found->second;
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values[i]);
    const bool done = q.exec();
    if (!done)
        m_error = reasonOf(q.lastError());
    q.finish();
    return done;
}

bool PostRecord::createSchema() {
    // WAL lets the window read while tarnwell-post writes, and neither blocks the
    // other for longer than one statement. The mode stays with the file.
    QSqlQuery mode(QSqlDatabase::database(m_connection, false));
    if (!mode.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        m_error = reasonOf(mode.lastError());
        return false;
    }
    mode.finish();
    // A run writes some six pages to the log for every article. SQLite copies the
    // log into the file (a checkpoint, with two syncs of some 15 ms here) each
    // time it has grown by wal_autocheckpoint pages: at its default of 1000, every
    // 170 or so articles. So the log may grow to 40 MB first, and is cut back
    // to 4 MB after each checkpoint.
    return setDurable(false) && exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000")) &&
           exec(QStringLiteral("PRAGMA journal_size_limit=4194304")) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS runs ("
                               "id INTEGER PRIMARY KEY, started TEXT NOT NULL, "
                               "project TEXT NOT NULL, day INTEGER NOT NULL, "
                               "mode INTEGER NOT NULL)")) &&
           exec(QStringLiteral("CREATE TABLE IF NOT EXISTS posts ("
                               "id INTEGER PRIMARY KEY, run INTEGER NOT NULL, "
                               "time TEXT NOT NULL, project TEXT NOT NULL, "
                               "day INTEGER NOT NULL, message INTEGER NOT NULL, "
                               "newsgroups TEXT NOT NULL, subject TEXT NOT NULL, "
                               "message_id TEXT NOT NULL, server_id TEXT NOT NULL, "
                               "outcome INTEGER NOT NULL, code INTEGER NOT NULL, "
                               "reply TEXT NOT NULL, arrival INTEGER NOT NULL, "
                               "body_key TEXT NOT NULL, article TEXT NOT NULL)")) &&
           exec(QStringLiteral(
               "CREATE INDEX IF NOT EXISTS posts_by_day ON posts (project, day, time)")) &&
           exec(QStringLiteral("CREATE INDEX IF NOT EXISTS posts_by_body ON posts (body_key)")) &&
           migrate();
}

bool PostRecord::migrate() {
    QSqlQuery version(QSqlDatabase::database(m_connection, false));
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        m_error = reasonOf(version.lastError());
        return false;
    }
    const int found = version.value(0).toInt();
    version.finish(); // a statement still open keeps the transaction below from its commit
    if (found >= SchemaVersion)
        return true;
    QSqlQuery columns(QSqlDatabase::database(m_connection, false));
    QStringList known;
    if (columns.exec(QStringLiteral("PRAGMA table_info(runs)")))
        while (columns.next())
            known << columns.value(1).toString();
    columns.finish();
    // A run written before the date was kept takes the local date it began on.
    return writeTogether([&] {
        return (known.contains(QLatin1String("run_date")) ||
                exec(QStringLiteral(
                    "ALTER TABLE runs ADD COLUMN run_date TEXT NOT NULL DEFAULT ''"))) &&
               (known.contains(QLatin1String("repeated")) ||
                exec(QStringLiteral(
                    "ALTER TABLE runs ADD COLUMN repeated TEXT NOT NULL DEFAULT ''"))) &&
               exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    });
}

qint64 PostRecord::startRun(const QString& project, int day, int mode, const QDate& runDate,
                            const QStringList& repeated) {
    const QDateTime started = QDateTime::currentDateTime();
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO runs (started, project, day, mode, run_date, repeated) "
                             "VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(timeText(started));
    q.addBindValue(text(project));
    q.addBindValue(day);
    q.addBindValue(mode);
    q.addBindValue((runDate.isValid() ? runDate : started.date()).toString(Qt::ISODate));
    q.addBindValue(text(repeated.join(u',')));
    if (!q.exec()) {
        m_error = reasonOf(q.lastError());
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

std::optional<PostRecord::RunStart> PostRecord::latestRun(const QString& project, int day,
                                                          int mode) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT id, started, run_date, repeated FROM runs WHERE project = ? "
                             "AND day = ? AND mode = ? AND EXISTS (SELECT 1 FROM posts WHERE "
                             "posts.run = runs.id) ORDER BY id DESC LIMIT 1"));
    q.addBindValue(text(project));
    q.addBindValue(day);
    q.addBindValue(mode);
    if (!q.exec() || !q.next())
        return std::nullopt;
    RunStart run{q.value(0).toLongLong(),
                 timeFrom(q.value(1).toString()),
                 QDate::fromString(q.value(2).toString(), Qt::ISODate),
                 {}};
    if (!run.runDate.isValid())
        run.runDate = run.started.toLocalTime().date();
    if (const QString repeated = q.value(3).toString(); !repeated.isEmpty())
        run.repeated = repeated.split(u',');
    return run;
}

bool PostRecord::resumeRun(qint64 run) {
    return exec(QStringLiteral("UPDATE runs SET started = started WHERE id = ?"), {run});
}

bool PostRecord::removeEmptyRun(qint64 run) {
    return exec(QStringLiteral("DELETE FROM runs WHERE id = ? AND NOT EXISTS (SELECT 1 FROM posts "
                               "WHERE posts.run = runs.id)"),
                {run});
}

bool PostRecord::setDurable(bool durable) {
    // In WAL mode FULL syncs the log at each commit, and with it every commit before.
    return exec(durable ? QStringLiteral("PRAGMA synchronous=FULL")
                        : QStringLiteral("PRAGMA synchronous=NORMAL"));
}

QList<qint64> PostRecord::addPosts(const QList<PostRow>& rows) {
    QList<qint64> ids;
    if (!setDurable(true))
        return ids;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO posts (run, time, project, day, message, newsgroups, "
                             "subject, message_id, server_id, outcome, code, reply, arrival, "
                             "body_key, article) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?)"));
    const QString now = timeText(QDateTime::currentDateTimeUtc());
    const bool written = writeTogether([&] {
        for (const PostRow& row : rows) {
            q.addBindValue(row.run);
            q.addBindValue(row.time.isValid() ? timeText(row.time) : now);
            q.addBindValue(text(row.project));
            q.addBindValue(row.day);
            q.addBindValue(row.message);
            q.addBindValue(text(row.newsgroups));
            q.addBindValue(text(row.subject));
            q.addBindValue(text(row.messageId));
            q.addBindValue(text(row.serverId));
            q.addBindValue(int(row.outcome));
            q.addBindValue(row.code);
            q.addBindValue(text(row.reply));
            q.addBindValue(int(row.arrival));
            q.addBindValue(text(row.bodyKey));
            q.addBindValue(storedArticleText(row.article));
            if (!q.exec()) {
                m_error = reasonOf(q.lastError());
                return false;
            }
            ids.append(q.lastInsertId().toLongLong());
        }
        return true;
    });
    if (!written)
        ids.clear();
    setDurable(false);
    return ids;
}

qint64 PostRecord::addPost(const PostRow& row) {
    return addPosts({row}).value(0, 0);
}

bool PostRecord::removePost(qint64 id) {
    return exec(QStringLiteral("DELETE FROM posts WHERE id = ?"), {id});
}

bool PostRecord::removePlanned(qint64 run) {
    return exec(QStringLiteral("DELETE FROM posts WHERE run = ? AND outcome = ?"),
                {run, int(PostOutcome::Planned)});
}

bool PostRecord::removeUnsent(const QString& project, int day) {
    return exec(QStringLiteral("DELETE FROM posts WHERE project = ? AND day = ? AND outcome = ?"),
                {text(project), day, int(PostOutcome::Planned)});
}

bool PostRecord::writeTogether(const std::function<bool()>& writes) {
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    if (writes() && exec(QStringLiteral("COMMIT")))
        return true;
    const QString error = m_error;
    exec(QStringLiteral("ROLLBACK"));
    m_error = error;
    return false;
}

bool PostRecord::setOutcome(qint64 id, PostOutcome outcome, int code, const QString& reply,
                            const QString& serverId, const QDateTime& sentAt) {
    // A null time (no sentAt) leaves the row's time as it is.
    return exec(QStringLiteral("UPDATE posts SET outcome = ?, code = ?, reply = ?, server_id = ?, "
                               "time = COALESCE(?, time) WHERE id = ?"),
                {int(outcome), code, text(reply), text(serverId),
                 sentAt.isValid() ? QVariant(timeText(sentAt)) : QVariant(), id});
}

bool PostRecord::setArrival(qint64 id, Arrival arrival) {
    return exec(QStringLiteral("UPDATE posts SET arrival = ? WHERE id = ?"), {int(arrival), id});
}

QList<PostRow> PostRecord::select(const QString& where, const QVariantList& values,
                                  const QString& order) {
    QList<PostRow> rows;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM posts");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + order;
    if (!q.prepare(sql)) {
        m_error = reasonOf(q.lastError());
        return rows;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_error = reasonOf(q.lastError());
        return rows;
    }
    while (q.next())
        rows.append(rowFrom(q));
    return rows;
}

QList<PostRow> PostRecord::posts(const PostFilter& filter) {
    QStringList where;
    QVariantList values;
    if (!filter.project.isEmpty()) {
        where << QStringLiteral("project = ?");
        values << filter.project;
    }
    if (filter.day >= 0) {
        where << QStringLiteral("day = ?");
        values << filter.day;
    }
    return select(where.join(QStringLiteral(" AND ")), values,
                  QStringLiteral("time DESC, id DESC"));
}

std::optional<PostRow> PostRecord::post(qint64 id) {
    const QList<PostRow> rows = select(QStringLiteral("id = ?"), {id}, QStringLiteral("id"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<PostRow> PostRecord::postWithId(const QString& messageId) {
    const QList<PostRow> rows = select(QStringLiteral("message_id = ? OR server_id = ?"),
                                       {messageId, messageId}, QStringLiteral("id DESC"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QStringList PostRecord::projects() {
    QStringList names;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT DISTINCT project FROM posts ORDER BY project")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

QList<PostRow> PostRecord::unresolved(const QString& project, int day) {
    const int planned = int(PostOutcome::Planned);
    return select(
        QStringLiteral("project = ? AND day = ? AND (outcome = ? OR (outcome = ? AND id IN "
                       "(SELECT early.id FROM posts AS early WHERE early.run = posts.run "
                       "AND early.outcome = ? ORDER BY early.id LIMIT 2)))"),
        {project, day, int(PostOutcome::Unknown), planned, planned}, QStringLiteral("id"));
}

QList<PostRow> PostRecord::acceptedInRun(qint64 run) {
    return select(QStringLiteral("run = ? AND outcome = ?"), {run, int(PostOutcome::Accepted)},
                  QStringLiteral("id"));
}

QHash<int, int> PostRecord::acceptedSince(const QString& project, int day, const QDateTime& since,
                                          const QDateTime& until) {
    QHash<int, int> counts;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT message, COUNT(*) FROM posts WHERE project = ? AND day = ? "
                             "AND outcome = ? AND time >= ? AND time < ? GROUP BY message"));
    q.addBindValue(text(project));
    q.addBindValue(day);
    q.addBindValue(int(PostOutcome::Accepted));
    q.addBindValue(timeText(since));
    // ISO times sort as text; "9" is past every one of them.
    q.addBindValue(until.isValid() ? timeText(until) : QStringLiteral("9"));
    if (q.exec())
        while (q.next())
            counts.insert(q.value(0).toInt(), q.value(1).toInt());
    else
        m_error = reasonOf(q.lastError());
    return counts;
}

QList<PostRow> PostRecord::acceptedRowsSince(const QString& project, int day,
                                             const QDateTime& since) {
    return select(QStringLiteral("project = ? AND day = ? AND outcome = ? AND time >= ?"),
                  {project, day, int(PostOutcome::Accepted), timeText(since)},
                  QStringLiteral("id"));
}

QString PostRecord::lastAcceptedId(const QString& project, int day, int message,
                                   const QString& newsgroups) {
    QString where = QStringLiteral("project = ? AND day = ? AND message = ? AND outcome = ?");
    QVariantList values{project, day, message, int(PostOutcome::Accepted)};
    if (message == NoMessageNumber) {
        where += QStringLiteral(" AND newsgroups = ?");
        values << newsgroups;
    }
    const QList<PostRow> rows =
        select(where + QStringLiteral(" AND id = (SELECT MAX(id) FROM posts WHERE ") + where + u')',
               values + values, QStringLiteral("id"));
    return rows.isEmpty() ? QString() : rows.first().postedId();
}

double PostRecord::bodyIndexSince(const QString& bodyKey, const QDateTime& since) {
    QStringList copies;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral(
        "SELECT newsgroups FROM posts WHERE body_key = ? AND outcome = ? AND time >= ?"));
    q.addBindValue(text(bodyKey));
    q.addBindValue(int(PostOutcome::Accepted));
    q.addBindValue(timeText(since));
    if (q.exec())
        while (q.next())
            copies << q.value(0).toString();
    return breidbartIndex(copies);
}

int PostRecord::prune(int keepDays, const QDateTime& now) {
    const QString cutoff = timeText(now.addDays(-std::max(keepDays, MinimumKeepDays)));
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("DELETE FROM posts WHERE time < ?"));
    q.addBindValue(cutoff);
    if (!q.exec()) {
        m_error = reasonOf(q.lastError());
        return 0;
    }
    const int gone = q.numRowsAffected();
    exec(QStringLiteral("DELETE FROM runs WHERE started < ?"), {cutoff});
    return gone;
}

double recentBodyIndex(const QString& recordPath, const QString& body, const QDateTime& now) {
    if (!QFileInfo::exists(recordPath))
        return 0;
    PostRecord record(recordPath);
    if (!record.isOpen())
        return 0;
    return record.bodyIndexSince(bodyKey(body), now.addDays(-SpamIndexDays));
}
