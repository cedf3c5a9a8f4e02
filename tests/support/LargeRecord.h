#pragma once

// A post record of many rows, as a heavy weekly poster's grows to in a year: made
// by the program (PostRecord creates the file and its schema), then filled in bulk
// through a second connection in the same schema, for the tests and benchmarks of
// the record at scale. Header only: the benchmarks include it too.
//
// Each run is one project's day batch of BatchSize articles, a week apart; every
// project posts every day of the week for the last year, and a message's body
// changes every WeeksPerText weeks. Most posts were accepted; some were refused or
// failed, a few left unknown. Every text is some 2.4 KB.

#include "posting/PostRecord.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstdio>
#include <functional>

namespace largerecord {

inline constexpr int BatchSize = 50;
inline constexpr int Weeks = 52;
inline constexpr int WeeksPerText = 4;

// Where the file stands: the schema the program writes now, or the one of the
// version before the table of texts (every article whole in its row).
enum class Layout { Current, Version1 };

inline QString projectName(int project) {
    return QStringLiteral("project-%1").arg(project, 2, 10, QLatin1Char('0'));
}

// The body of a message in a given version: a first line that names it, then lines
// of text up to some 2.4 KB.
inline QString textOf(int project, int day, int message, int version) {
    QString text = QStringLiteral("Message %1 of %2, day %3, version %4.\r\n")
                       .arg(message)
                       .arg(projectName(project))
                       .arg(day)
                       .arg(version);
    const QString line =
        QStringLiteral("All work and no play makes a weekly post; this line fills it out.\r\n");
    while (text.size() < 2400)
        text += line;
    return text;
}

inline QString articleText(const QString& body, const QString& subject, const QString& groups,
                           const QString& messageId, const QDateTime& time) {
    const QJsonObject object{
        {"From", QStringLiteral("Weekly Poster <poster@fixture.example>")},
        {"Domain", QStringLiteral("fixture.example")},
        {"Header0", QStringLiteral("Organization: The Fixture Society")},
        {"ExtraHeaders",
         QJsonArray{QStringLiteral("Expires: ") +
                    time.addDays(8).toString(QStringLiteral("ddd, d MMM yyyy hh:mm:ss +0000"))}},
        {"Subject", subject},
        {"Body", body},
        {"Newsgroups", groups},
        {"MessageId", messageId},
        {"Date", time.toString(QStringLiteral("d MMM yyyy hh:mm:ss +0000"))}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace detail {

inline bool run(QSqlQuery& q, const QString& sql) {
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "large record: %s: %s\n", qPrintable(sql),
                 qPrintable(q.lastError().text()));
    return false;
}

// The schema of the version before the table of texts, as that program made it.
inline bool makeVersion1(QSqlQuery& q) {
    return run(q, QStringLiteral("PRAGMA journal_mode=WAL")) &&
           run(q, QStringLiteral("CREATE TABLE runs (id INTEGER PRIMARY KEY, started TEXT NOT "
                                 "NULL, project TEXT NOT NULL, day INTEGER NOT NULL, mode "
                                 "INTEGER NOT NULL, run_date TEXT NOT NULL DEFAULT '', repeated "
                                 "TEXT NOT NULL DEFAULT '')")) &&
           run(q, QStringLiteral("CREATE TABLE posts (id INTEGER PRIMARY KEY, run INTEGER NOT "
                                 "NULL, time TEXT NOT NULL, project TEXT NOT NULL, day INTEGER "
                                 "NOT NULL, message INTEGER NOT NULL, newsgroups TEXT NOT NULL, "
                                 "subject TEXT NOT NULL, message_id TEXT NOT NULL, server_id "
                                 "TEXT NOT NULL, outcome INTEGER NOT NULL, code INTEGER NOT "
                                 "NULL, reply TEXT NOT NULL, arrival INTEGER NOT NULL, body_key "
                                 "TEXT NOT NULL, article TEXT NOT NULL)")) &&
           run(q, QStringLiteral("CREATE INDEX posts_by_day ON posts (project, day, time)")) &&
           run(q, QStringLiteral("CREATE INDEX posts_by_body ON posts (body_key)")) &&
           run(q, QStringLiteral("PRAGMA user_version = 1"));
}

inline QString timeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace detail

// Fills a new record at path with rows posts, the newest of them an hour before now.
// progress, when given, hears of every 100,000th row.
inline bool fill(const QString& path, int rows, const QDateTime& now,
                 Layout layout = Layout::Current, const std::function<void(int)>& progress = {}) {
    if (layout == Layout::Current) {
        PostRecord record(path);
        if (!record.opened()) {
            std::fprintf(stderr, "large record: %s\n", qPrintable(record.opened().error));
            return false;
        }
    }
    const QString name = QStringLiteral("large-record-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        ok = (layout == Layout::Current || detail::makeVersion1(q)) &&
             detail::run(q, QStringLiteral("PRAGMA cache_size=-262144")) &&
             detail::run(q, QStringLiteral("PRAGMA synchronous=OFF"));
        // The program's indexes and triggers of the posts go while the rows go in, and
        // come back in one sort each afterwards: a million rows then take a minute,
        // not a quarter of an hour. No journal meanwhile: the file is new.
        QStringList laterSql;
        if (ok && detail::run(q, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                "WHERE tbl_name = 'posts' AND sql IS NOT NULL "
                                                "AND type IN ('index', 'trigger')"))) {
            QStringList drops;
            while (q.next()) {
                drops << QStringLiteral("DROP %1 %2")
                             .arg(q.value(0).toString(), q.value(1).toString());
                laterSql << q.value(2).toString();
            }
            q.finish();
            for (const QString& drop : std::as_const(drops))
                ok = ok && detail::run(q, drop);
        }
        ok = ok && detail::run(q, QStringLiteral("PRAGMA journal_mode=OFF")) &&
             detail::run(q, QStringLiteral("BEGIN"));
        const int runs = (rows + BatchSize - 1) / BatchSize;
        const int projects = std::max(1, (runs + 7 * Weeks - 1) / (7 * Weeks));
        QSqlQuery addRun(db), addText(db), addPost(db);
        addRun.prepare(QStringLiteral("INSERT INTO runs (id, started, project, day, mode, "
                                      "run_date) VALUES (?, ?, ?, ?, 2, ?)"));
        addText.prepare(QStringLiteral("INSERT INTO texts (hash, text) VALUES (?, ?)"));
        addPost.prepare(
            layout == Layout::Current
                ? QStringLiteral("INSERT INTO posts (run, time, project, day, message, "
                                 "newsgroups, subject, message_id, server_id, outcome, code, "
                                 "reply, arrival, body_key, article, text_id) VALUES (?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                : QStringLiteral("INSERT INTO posts (run, time, project, day, message, "
                                 "newsgroups, subject, message_id, server_id, outcome, code, "
                                 "reply, arrival, body_key, article) VALUES (?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The texts by project, day, message and version: their id and key.
        QHash<QString, std::pair<qint64, QString>> texts;
        for (int i = 0; ok && i < rows; ++i) {
            const int runIndex = i / BatchSize;
            const int message = i % BatchSize + 1;
            const int project = runIndex % projects;
            const int day = (runIndex / projects) % 7;
            const int weeksAgo = Weeks - 1 - (runIndex / (projects * 7)) % Weeks;
            const QDateTime started =
                now.addDays(-(7 * weeksAgo + 6 - day)).addSecs(-3600 - 600 * project);
            if (message == 1) {
                addRun.addBindValue(runIndex + 1);
                addRun.addBindValue(detail::timeText(started));
                addRun.addBindValue(projectName(project));
                addRun.addBindValue(day);
                addRun.addBindValue(started.toLocalTime().date().toString(Qt::ISODate));
                ok = addRun.exec();
            }
            const int version = weeksAgo / WeeksPerText;
            const QString textKey =
                QStringLiteral("%1/%2/%3/%4").arg(project).arg(day).arg(message).arg(version);
            auto known = texts.find(textKey);
            const QString body = known == texts.end() || layout == Layout::Version1
                                     ? textOf(project, day, message, version)
                                     : QString();
            if (known == texts.end()) {
                qint64 id = 0;
                if (layout == Layout::Current) {
                    addText.addBindValue(
                        QCryptographicHash::hash(body.toUtf8(), QCryptographicHash::Sha256));
                    addText.addBindValue(body);
                    ok = ok && addText.exec();
                    id = addText.lastInsertId().toLongLong();
                }
                known = texts.insert(textKey, {id, bodyKey(body)});
            }
            const QDateTime time = started.addSecs(2 * message);
            PostOutcome outcome = PostOutcome::Accepted;
            int code = 240;
            QString reply = QStringLiteral("Article received");
            if (i % 9973 == 4321) {
                outcome = PostOutcome::Unknown;
                code = 0;
                reply = QStringLiteral("");
            } else if (i % 97 == 13) {
                outcome = PostOutcome::Refused;
                code = 441;
                reply = QStringLiteral("No valid newsgroups");
            } else if (i % 991 == 17) {
                outcome = PostOutcome::Failed;
                code = 503;
                reply = QStringLiteral("Timeout");
            }
            const QString subject = QStringLiteral("Weekly notes %1 of %2").arg(message).arg(day);
            const QString groups =
                QStringLiteral("alt.fixture.group%1,alt.fixture.all").arg(message % 10);
            const QString messageId =
                QStringLiteral("<%1.%2@fixture.example>").arg(runIndex).arg(message);
            addPost.addBindValue(runIndex + 1);
            addPost.addBindValue(detail::timeText(time));
            addPost.addBindValue(projectName(project));
            addPost.addBindValue(day);
            addPost.addBindValue(message);
            addPost.addBindValue(groups);
            addPost.addBindValue(subject);
            addPost.addBindValue(messageId);
            addPost.addBindValue(QStringLiteral(""));
            addPost.addBindValue(int(outcome));
            addPost.addBindValue(code);
            addPost.addBindValue(reply);
            addPost.addBindValue(int(outcome == PostOutcome::Accepted && i % 3 == 0
                                         ? Arrival::Arrived
                                         : Arrival::NotChecked));
            addPost.addBindValue(known->second);
            // The current layout keeps the body in the table of texts.
            addPost.addBindValue(articleText(layout == Layout::Version1 ? body : QString(), subject,
                                             groups, messageId, time));
            if (layout == Layout::Current)
                addPost.addBindValue(known->first);
            ok = ok && addPost.exec();
            if (!ok)
                std::fprintf(stderr, "large record: %s\n", qPrintable(addPost.lastError().text()));
            if (progress && (i + 1) % 100000 == 0)
                progress(i + 1);
        }
        ok = ok && detail::run(q, QStringLiteral("COMMIT"));
        for (const QString& sql : std::as_const(laterSql))
            ok = ok && detail::run(q, sql);
        ok = ok && detail::run(q, QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace largerecord
