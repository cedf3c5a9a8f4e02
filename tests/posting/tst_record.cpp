#include "support/FakeNewsServer.h"
#include "support/TestFiles.h"

#include "common/ActionLog.h"
#include "nntp/NntpReplies.h"
#include "posting/ArticleIdentity.h"
#include "posting/FurtherServers.h"
#include "posting/PostRecord.h"
#include "posting/PostingWorker.h"
#include "posting/RunRecord.h"
#include "posting/SpamIndex.h"
#include "project/DataFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <sys/stat.h>

using Reply = FakeNewsServer::Reply;

namespace {

// The mode bits of a file or folder, as ls shows them in octal.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

PostRow row(const QString& project, int day, int message, const QString& groups,
            PostOutcome outcome, const QDateTime& time = {}) {
    PostRow r;
    r.project = project;
    r.day = day;
    r.message = message;
    r.newsgroups = groups;
    r.subject = QStringLiteral("Subject %1").arg(message);
    r.messageId = QStringLiteral("<%1.%2.%3@record.test>").arg(project).arg(day).arg(message);
    r.outcome = outcome;
    r.time = time;
    r.bodyKey = bodyKey(QStringLiteral("body %1").arg(message));
    r.article.MessageId = r.messageId;
    r.article.Body = QStringLiteral("body %1").arg(message);
    return r;
}

QList<PlannedPost> planned(const QList<int>& numbers) {
    QList<PlannedPost> posts;
    for (int n : numbers)
        posts.append(PlannedPost{{}, {}, n, {}});
    return posts;
}

// What a fault does to the one article it hits (the second of the batch).
enum class Fault {
    DropAfterBody,     // the server keeps the article and closes before it answers
    DropBeforeKeeping, // the server closes on the article without keeping it
    DropBeforeGoAhead, // the server closes on POST: the article never goes out
    RefusedStat,       // kept, then closed; the next run's STAT is refused
    RecordLost,        // kept, then closed; the record is gone before the next run
    RecordLostAfterAll // the batch went out whole; the record is gone before the next run
};

// One value that a query gives, through a connection of its own.
QVariant scalar(const QString& path, const QString& sql) {
    const QString name = QStringLiteral("scalar-") + path;
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Every field of an article that the record keeps.
QStringList fieldsOf(const ArticleFields& a) {
    return QStringList{a.From, a.Domain,     a.Header0,   a.Subject,
                       a.Body, a.Newsgroups, a.MessageId, a.Date} +
           a.ExtraHeaders;
}

// How often each subject is among the articles the server kept.
QHash<QByteArray, int> subjectsKept(const FakeNewsServer& server) {
    QHash<QByteArray, int> seen;
    for (const QByteArray& article : server.kept)
        for (const QByteArray& header : article.split('\n'))
            if (header.startsWith("Subject: "))
                ++seen[header.mid(9).trimmed()];
    return seen;
}

// The server's rules for the fault: it hits the second article (the rule added
// last answers first, so the first article goes through).
void scriptFault(FakeNewsServer& server, Fault fault) {
    switch (fault) {
    case Fault::DropAfterBody:
    case Fault::RefusedStat:
    case Fault::RecordLost:
        server.on(
            "POST",
            Reply{.text = "340 send it\r\n", .once = true, .closeAfterBlock = true, .keep = true});
        break;
    case Fault::DropBeforeKeeping:
        server.on("POST", Reply{.text = "340 send it\r\n", .once = true, .closeAfterBlock = true});
        break;
    case Fault::DropBeforeGoAhead:
        server.on("POST", Reply{.text = "", .once = true, .close = true});
        break;
    case Fault::RecordLostAfterAll:
        break;
    }
    server.on("POST", Reply{.text = "340 send it\r\n", .once = true, .keep = true});
}

QList<int> numbers(const QList<PlannedPost>& posts) {
    QList<int> out;
    for (const PlannedPost& p : posts)
        out << p.messageNumber;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestRecord : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString freshPath() { return m_dir.filePath(QStringLiteral("posts-%1.sqlite").arg(++m_files)); }

    Project fakeProject(const FakeNewsServer& server) {
        Project project;
        project.Name = QStringLiteral("weekly");
        project.Config.Host = server.host();
        project.Config.SenderAddress = QStringLiteral("poster@record.example");
        project.Days[2].Messages = {Message{"alt.test", "Weekly FAQ", "The FAQ.\r\n"}};
        project.Days[2].Batch = {QStringLiteral("1<Weekly FAQ>alt.test")};
        return project;
    }

    // One run of Wednesday's batch through the scripted server, with the record, on
    // the run's own thread as the programs run it; the Message-IDs from one user's
    // key, as every run of the program has them.
    QStringList runBatch(const Project& project, const QString& recordPath, bool resume = false,
                         PostingTally* tally = nullptr, const QString& logPath = {},
                         int connections = 1) {
        PostingRequest request{PostingMode::DayBatch, 2, {}};
        request.resume = resume;
        PostingWorker run(request,
                          logPath.isEmpty() ? m_dir.filePath(QStringLiteral("log.txt")) : logPath);
        run.clientOptions().timeoutMs = 5000;
        run.setRecordPath(recordPath);
        run.setIdKey("the user's key");
        PostingSettings settings;
        settings.connections = connections;
        run.setSettings(settings);
        QStringList lines;
        connect(&run, &PostingWorker::statusLines, this, [&lines](const QStringList& stamped) {
            for (const QString& line : stamped)
                lines << line.left(line.size() - 20); // without the time stamp
        });
        run.start(project);
        if (!QTest::qWaitFor([&run] { return run.hasEnded(); }, 30000))
            QTest::qFail("the posting run did not end", __FILE__, __LINE__);
        if (tally)
            *tally = run.tally();
        return lines;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void breidbartIndex_data() {
        QTest::addColumn<QStringList>("copies");
        QTest::addColumn<double>("index");
        QTest::newRow("nothing") << QStringList{} << 0.0;
        QTest::newRow("one copy, one group") << QStringList{"a.b"} << 1.0;
        QTest::newRow("one copy to each of 25 groups")
            << QStringList(25, QStringLiteral("a.b")) << 25.0;
        QTest::newRow("one cross-post to 4 groups") << QStringList{"a,b,c,d"} << 2.0;
        QTest::newRow("mixed") << QStringList{"a,b", "c"} << 1.0 + std::sqrt(2.0);
        QTest::newRow("blanks and empty names") << QStringList{" a , ,b,"} << std::sqrt(2.0);
    }
    void breidbartIndex() {
        QFETCH(QStringList, copies);
        QFETCH(double, index);
        QVERIFY(std::abs(::breidbartIndex(copies) - index) < 1e-9);
    }

    void replies_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("id");
        QTest::newRow("INN") << "240 Article received <a.1@b.example>"
                             << "<a.1@b.example>";
        QTest::newRow("id first") << "240 <x$y@host> Article posted"
                                  << "<x$y@host>";
        QTest::newRow("no id") << "240 Article posted"
                               << "";
        QTest::newRow("not a 240") << "441 <a@b> refused"
                                   << "";
        QTest::newRow("brackets without @") << "240 ok <nothing here>"
                                            << "";
        QTest::newRow("control character") << QStringLiteral("240 <a\u0001b@c> ok") << "";
        QTest::newRow("next-line character") << QStringLiteral("240 <a\u0085b@c> ok") << "";
        QTest::newRow("over 250 octets")
            << QStringLiteral("240 <%1@example> ok").arg(QString(241, u'x')) << "";
        QTest::newRow("250 octets") << QStringLiteral("240 <%1@example> ok").arg(QString(240, u'x'))
                                    << QStringLiteral("<%1@example>").arg(QString(240, u'x'));
    }
    void replies() {
        QFETCH(QString, line);
        QFETCH(QString, id);
        QCOMPARE(messageIdInReply(line), id);
    }

    void duplicates() {
        QVERIFY(isDuplicateRefusal(441, QStringLiteral("435 Duplicate")));
        QVERIFY(isDuplicateRefusal(441, QStringLiteral("Duplicate article")));
        QVERIFY(!isDuplicateRefusal(441, QStringLiteral("No valid newsgroups")));
        QVERIFY(!isDuplicateRefusal(440, QStringLiteral("Duplicate")));
    }

    void postsLeft_data() {
        QTest::addColumn<QList<int>>("batch");
        QTest::addColumn<QList<int>>("accepted"); // message numbers, once per article
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("none accepted")
            << QList<int>{2, 3, 1} << QList<int>{} << QList<int>{2, 3, 1};
        QTest::newRow("middle refused") << QList<int>{1, 2, 3} << QList<int>{1, 3} << QList<int>{2};
        QTest::newRow("all accepted") << QList<int>{1, 2} << QList<int>{2, 1} << QList<int>{};
        QTest::newRow("a message twice, posted once")
            << QList<int>{4, 4, 5} << QList<int>{4, 5} << QList<int>{4};
        QTest::newRow("an entry without a message stays")
            << QList<int>{0, 1} << QList<int>{0, 1} << QList<int>{0};
    }
    void postsLeft() {
        QFETCH(QList<int>, batch);
        QFETCH(QList<int>, accepted);
        QFETCH(QList<int>, left);
        QHash<int, int> counts;
        for (int n : accepted)
            ++counts[n];
        QCOMPARE(numbers(::postsLeft(planned(batch), counts)), left);
    }

    // An article's Message-ID follows what makes it that article, and nothing else.
    void idsFollowTheArticlesIdentity() {
        const ArticleIdentity base{"weekly", 2,          3, 0, "alt.test", QDate(2026, 12, 16),
                                   "FAQ",    "text\r\n", 0};
        const QByteArray key = "the user's key";
        const QString id = reproducibleIdPart(base.runDate, identityDigest(key, base));
        QVERIFY2(QRegularExpression(QStringLiteral("^161226\\.[a-z2-7]{24}$")).match(id).hasMatch(),
                 qPrintable(id));
        QCOMPARE(reproducibleIdPart(base.runDate, identityDigest(key, base)), id);

        QList<ArticleIdentity> changed(10, base);
        changed[0].project = QStringLiteral("other");
        changed[1].day = 3;
        changed[2].message = 4;
        changed[3].occurrence = 1;
        changed[4].newsgroups = QStringLiteral("alt.test2");
        changed[5].runDate = base.runDate.addDays(7);
        changed[6].subject = QStringLiteral("FAQ!");
        changed[7].body = QStringLiteral("text \r\n");
        changed[8].copyOfRun = 12;
        // Fields never run into each other.
        changed[9].subject = QStringLiteral("FA");
        changed[9].body = QStringLiteral("Qtext\r\n");
        QSet<QString> ids{id};
        for (const ArticleIdentity& other : changed)
            ids << reproducibleIdPart(other.runDate, identityDigest(key, other));
        QCOMPARE(ids.size(), 11);
        QVERIFY(identityDigest("another user's key", base) != identityDigest(key, base));
    }

    // The same article drawn up again, even without its record, is the same article:
    // id, sender, Organization and trailer; another day's is another.
    void anArticleDrawnUpAgainIsTheSame() {
        Project project;
        project.Name = QStringLiteral("weekly");
        project.Config.UseRandomLists = 1;
        project.Config.AddRandomCharacters = 1;
        project.Senders = {"a@one.example", "b@two.example", "c@three.example"};
        project.Organizations = {"Org A", "Org B", "Org C"};
        const PlannedPost post{Message{"alt.test", "FAQ", "text\r\n"}, {}, 1, {}, 0};
        ArticleDrawing drawing{project, 2, "key", QDate(2026, 12, 16), 0, {}, {}};
        const QDateTime now = QDateTime::currentDateTime();
        const ArticleFields first = drawUpArticle(drawing, post, {}, now);
        const ArticleFields again = drawUpArticle(drawing, post, {}, now.addSecs(3600));
        QCOMPARE(again.MessageId, first.MessageId);
        QCOMPARE(again.From, first.From);
        QCOMPARE(again.Header0, first.Header0);
        QCOMPARE(again.Body, first.Body);
        QVERIFY(first.MessageId.endsWith(first.From.section(u'@', 1) + u'>'));

        drawing.runDate = drawing.runDate.addDays(7);
        QVERIFY(drawUpArticle(drawing, post, {}, now).MessageId != first.MessageId);
        // A copy asked for again on purpose is its run's own.
        drawing.runDate = QDate(2026, 12, 16);
        drawing.runId = 5;
        drawing.repeat = {entryKey(post)};
        QVERIFY(drawUpArticle(drawing, post, {}, now).MessageId != first.MessageId);
    }

    // What may have reached the server without the record knowing: the unknown rows,
    // and the first two planned rows of a run that did not end. The rest never went out.
    void unresolvedAreTheRowsThatMayHaveGoneOut() {
        PostRecord record(freshPath());
        const qint64 dead = record.startRun("weekly", 2, 2).value;
        QList<PostRow> rows;
        for (int message = 1; message <= 5; ++message) {
            PostRow planned = row("weekly", 2, message, "alt.test", PostOutcome::Planned);
            planned.run = dead;
            planned.messageId = QStringLiteral("<%1@dead.test>").arg(message);
            rows << planned;
        }
        rows[0].outcome = PostOutcome::Accepted;
        PostRow unknown = row("weekly", 2, 9, "alt.test", PostOutcome::Unknown);
        unknown.run = record.startRun("weekly", 2, 1).value;
        rows << unknown << row("weekly", 3, 1, "alt.test", PostOutcome::Planned);
        QCOMPARE(record.addPosts(rows).value.size(), rows.size());

        QStringList ids;
        for (const PostRow& open : record.unresolved("weekly", 2).value)
            ids << open.messageId;
        QCOMPARE(ids, (QStringList{"<2@dead.test>", "<3@dead.test>", unknown.messageId}));
        QVERIFY(record.removeUnsent("weekly", 2));
        QCOMPARE(record.posts(PostFilter{"weekly", 2}).value.size(), 2);
        QCOMPARE(record.posts(PostFilter{"weekly", 3}).value.size(), 1); // another day's stays
    }

    // A record written before runs kept their date is brought up to date in place,
    // every row kept; its runs take the local date they began on.
    void anOlderRecordIsMigrated() {
        const QString path = freshPath();
        const QDateTime started(QDate(2026, 12, 9), QTime(23, 30), Qt::LocalTime);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char* sql :
                 {"CREATE TABLE runs (id INTEGER PRIMARY KEY, started TEXT NOT NULL, project TEXT "
                  "NOT NULL, day INTEGER NOT NULL, mode INTEGER NOT NULL)",
                  "CREATE TABLE posts (id INTEGER PRIMARY KEY, run INTEGER NOT NULL, time TEXT NOT "
                  "NULL, project TEXT NOT NULL, day INTEGER NOT NULL, message INTEGER NOT NULL, "
                  "newsgroups TEXT NOT NULL, subject TEXT NOT NULL, message_id TEXT NOT NULL, "
                  "server_id TEXT NOT NULL, outcome INTEGER NOT NULL, code INTEGER NOT NULL, "
                  "reply TEXT NOT NULL, arrival INTEGER NOT NULL, body_key TEXT NOT NULL, "
                  "article TEXT NOT NULL)"})
                QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO runs VALUES (7, '%1', 'weekly', 2, 2)")
                               .arg(started.toUTC().toString(Qt::ISODateWithMs))));
            QVERIFY(q.exec(
                QStringLiteral(
                    "INSERT INTO posts VALUES (1, 7, '%1', 'weekly', 2, 1, 'alt.test', 'FAQ', "
                    "'<old@x>', '', 1, 240, 'ok', 0, 'k', '{\"Subject\":\"FAQ\"}')")
                    .arg(started.toUTC().toString(Qt::ISODateWithMs))));
            // Two weeks of the same message, each with a trailer of its own, and what
            // no version of the program wrote: their articles come back as they were.
            QVERIFY(q.prepare(
                QStringLiteral(
                    "INSERT INTO posts VALUES (?, 7, '%1', 'weekly', 2, 2, 'alt.test', 'Notes', ?, "
                    "'', 1, 240, 'ok', 0, ?, ?)")
                    .arg(started.toUTC().toString(Qt::ISODateWithMs))));
            const QString body = QStringLiteral("Weekly notes.\r\nSecond line.\r\n");
            const QStringList articles{
                QStringLiteral("{\"Body\":\"%1\\r\\r\\r\\r;<=;<=;<=;<=;<=;<=;<\",\"MessageId\":"
                               "\"<a@x>\"}"),
                QStringLiteral("{\"Body\":\"%1\\r\\r\\r=;<=;<=;<=;<=;<=;<=;\",\"MessageId\":"
                               "\"<b@x>\"}"),
                QStringLiteral("not JSON %1"), QStringLiteral("{\"Body\":5}")};
            for (int i = 0; i < articles.size(); ++i) {
                q.addBindValue(2 + i);
                q.addBindValue(QStringLiteral("<%1@x>").arg(i));
                q.addBindValue(bodyKey(body));
                q.addBindValue(QString(articles.at(i))
                                   .replace(QLatin1String("%1"),
                                            QString(body).replace(QLatin1String("\r\n"),
                                                                  QLatin1String("\\r\\n"))));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        }
        QSqlDatabase::removeDatabase("old");

        PostRecord record(path);
        QVERIFY2(record.opened(), qPrintable(record.opened().error));
        QCOMPARE(scalar(path, "PRAGMA user_version").toInt(), 3);
        QCOMPARE(record.posts().value.size(), 5);
        QCOMPARE(record.post(1).value->server, QString()); // kept before the server was
        QCOMPARE(record.post(1).value->messageId, QStringLiteral("<old@x>"));
        QCOMPARE(record.post(1).value->article.Subject, QStringLiteral("FAQ"));
        const QString body = QStringLiteral("Weekly notes.\r\nSecond line.\r\n");
        QCOMPARE(record.post(2).value->article.Body, body + "\r\r\r\r;<=;<=;<=;<=;<=;<=;<");
        QCOMPARE(record.post(2).value->article.MessageId, QStringLiteral("<a@x>"));
        QCOMPARE(record.post(3).value->article.Body, body + "\r\r\r=;<=;<=;<=;<=;<=;<=;");
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 1); // the two weeks' body
        QVERIFY(record.post(4).value->article.Body.isEmpty());
        QCOMPARE(scalar(path, "SELECT article FROM posts WHERE id = 4").toString(),
                 QStringLiteral("not JSON ") + QString(body).replace("\r\n", "\\r\\n"));
        QCOMPARE(scalar(path, "SELECT article FROM posts WHERE id = 5").toString(),
                 QStringLiteral("{\"Body\":5}"));
        const auto run = record.latestRun("weekly", 2, 2).value;
        QVERIFY(run);
        QCOMPARE(run->id, 7);
        QCOMPARE(run->runDate, started.date());
        QVERIFY(record.startRun("weekly", 2, 2, QDate(2026, 12, 16), {"1:0"}).value > 7);
        PostRecord again(path); // opened again: nothing left to migrate
        QVERIFY(again.opened());
        QCOMPARE(sqliteIntegrity(path), QStringLiteral("ok"));
    }

    // A record of the version before the indexes by Message-ID gets them when it
    // opens, and keeps its rows.
    void aRecordGetsTheIndexesById() {
        const QString path = freshPath();
        {
            PostRecord record(path);
            QVERIFY2(record.opened(), qPrintable(record.opened().error));
            PostRow renamed = row("alpha", 1, 1, "local.a", PostOutcome::Accepted);
            renamed.serverId = QStringLiteral("<given@news.example>");
            QVERIFY(record.addPost(renamed).value > 0);
        }
        const QString indexesById = QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('posts_by_message_id', "
            "'posts_by_server_id')");
        QCOMPARE(scalar(path, indexesById).toInt(), 2);
        for (const char* sql : {"DROP INDEX posts_by_message_id", "DROP INDEX posts_by_server_id",
                                "PRAGMA user_version = 2"})
            scalar(path, QLatin1String(sql));
        QCOMPARE(scalar(path, indexesById).toInt(), 0);
        QCOMPARE(scalar(path, "PRAGMA user_version").toInt(), 2);

        PostRecord record(path);
        QVERIFY2(record.opened(), qPrintable(record.opened().error));
        QCOMPARE(scalar(path, "PRAGMA user_version").toInt(), 3);
        QCOMPARE(scalar(path, indexesById).toInt(), 2);
        QCOMPARE(record.postWithId(QStringLiteral("<given@news.example>")).value->messageId,
                 QStringLiteral("<alpha.1.1@record.test>"));
    }

    // One batch, broken off in each way a connection or a server can break it off,
    // then finished by a resume (or run again the same day, its record gone): every
    // entry reaches the server exactly once and the record stays whole.
    void exactlyOnceThroughEveryFault_data() {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("drop after the body") << Fault::DropAfterBody;
        QTest::newRow("drop before the article is kept") << Fault::DropBeforeKeeping;
        QTest::newRow("drop before the go-ahead") << Fault::DropBeforeGoAhead;
        QTest::newRow("STAT refused") << Fault::RefusedStat;
        QTest::newRow("record lost mid-batch") << Fault::RecordLost;
        QTest::newRow("record lost after the batch") << Fault::RecordLostAfterAll;
    }
    void exactlyOnceThroughEveryFault() {
        QFETCH(Fault, fault);
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.keepArticles();
        scriptFault(server, fault);
        Project project = fakeProject(server);
        const QStringList subjects{"One", "Two", "Three", "Four"};
        project.Days[2].Messages.clear();
        project.Days[2].Batch.clear();
        for (int i = 0; i < subjects.size(); ++i) {
            project.Days[2].Messages
                << Message{"alt.test", subjects.at(i), subjects.at(i) + "\r\n"};
            project.Days[2].Batch << QStringLiteral("%1<x>alt.test").arg(i + 1);
        }

        PostingTally broken;
        const QStringList first = runBatch(project, path, false, &broken);
        if (fault != Fault::RecordLostAfterAll) {
            QCOMPARE(broken.accepted, 1);
            QVERIFY2(first.contains(QStringLiteral("Articles accepted: 1, refused: 0, unknown: %1.")
                                        .arg(fault == Fault::DropBeforeGoAhead ? 0 : 1)),
                     qPrintable(first.join(u'\n')));
        }
        const bool recordLost = fault == Fault::RecordLost || fault == Fault::RecordLostAfterAll;
        if (recordLost) {
            for (const QString& file : {path, path + "-wal", path + "-shm"})
                QFile::remove(file);
        }
        if (fault == Fault::RefusedStat)
            server.on("STAT", Reply{.text = "500 What?\r\n"});

        PostingTally finished;
        const QStringList second = runBatch(project, path, !recordLost, &finished);
        QVERIFY2(!finished.failed && finished.refused == 0 && finished.unknown == 0,
                 qPrintable(second.join(u'\n')));
        QHash<QByteArray, int> expected;
        for (const QString& subject : subjects)
            expected.insert(subject.toUtf8(), 1);
        QCOMPARE(subjectsKept(server), expected);
        if (fault == Fault::RefusedStat || recordLost)
            QVERIFY2(second.contains("Already on the server: Two"), qPrintable(second.join(u'\n')));

        PostRecord record(path);
        int accepted = 0;
        for (const PostRow& row : record.posts().value) {
            QCOMPARE(row.outcome, PostOutcome::Accepted);
            ++accepted;
        }
        QCOMPARE(accepted, recordLost ? subjects.size() : subjects.size());
        QCOMPARE(sqliteIntegrity(path), QStringLiteral("ok"));
    }

    // A batch over three connections of which one fails: the others take its post
    // over (looked up first when it may have gone out), and the run posts each entry
    // once, with one line for each.
    void severalConnectionsThroughFaults_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("refuseThird"); // the server takes two connections only
        QTest::newRow("third refused") << Fault::RecordLostAfterAll << true;
        QTest::newRow("drop after the body") << Fault::DropAfterBody << false;
        QTest::newRow("drop before the article is kept") << Fault::DropBeforeKeeping << false;
        QTest::newRow("drop before the go-ahead") << Fault::DropBeforeGoAhead << false;
        QTest::newRow("drop, third refused") << Fault::DropAfterBody << true;
    }
    void severalConnectionsThroughFaults() {
        QFETCH(Fault, fault);
        QFETCH(bool, refuseThird);
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.keepArticles();
        if (refuseThird)
            server.refuseConnectionsFrom(3, "502 too many connections\r\n");
        scriptFault(server, fault);
        Project project = fakeProject(server);
        project.Days[2].Messages.clear();
        project.Days[2].Batch.clear();
        QHash<QByteArray, int> expected;
        for (int i = 1; i <= 12; ++i) {
            const QString subject = QStringLiteral("Entry %1").arg(i);
            project.Days[2].Messages << Message{"alt.test", subject, subject + "\r\n"};
            project.Days[2].Batch << QStringLiteral("%1<x>alt.test").arg(i);
            expected.insert(subject.toUtf8(), 1);
        }

        PostingTally tally;
        const QStringList lines = runBatch(project, path, false, &tally, {}, 3);
        const QString all = lines.join(u'\n');
        QVERIFY2(!tally.failed && tally.accepted == 12 && tally.refused == 0 && tally.unknown == 0,
                 qPrintable(all));
        QCOMPARE(subjectsKept(server), expected);
        QVERIFY2(lines.contains("Articles accepted: 12, refused: 0, unknown: 0."), qPrintable(all));
        // One line for each article, naming its connection.
        const QRegularExpression outcome(
            QStringLiteral("^\\[[123]\\] (Article posted: Entry \\d+<alt.test>|Found on the "
                           "server: Entry \\d+)$"));
        QCOMPARE(lines.filter(outcome).size(), 12);
        QCOMPARE(lines.filter(QStringLiteral("Attempting")).size(), 0);
        // Whichever of the two further connections reached the server last is refused.
        if (refuseThird)
            QCOMPARE(lines
                         .filter(QRegularExpression(
                             "^\\[[23]\\] Connection failed: 502 too many connections Going on "
                             "with 2 connection\\(s\\)\\.$"))
                         .size(),
                     1);
        if (fault == Fault::DropAfterBody)
            QCOMPARE(lines.filter(QRegularExpression("^\\[\\d\\] Found on the server: ")).size(),
                     1);
        if (fault != Fault::RecordLostAfterAll)
            QCOMPARE(lines
                         .filter(QRegularExpression("^\\[\\d\\] Connection lost: .* Going on with "
                                                    "[12] connection\\(s\\)\\.$"))
                         .size(),
                     1);

        PostRecord record(path);
        int accepted = 0;
        for (const PostRow& row : record.posts().value) {
            QCOMPARE(row.outcome, PostOutcome::Accepted);
            ++accepted;
        }
        QCOMPARE(accepted, 12);
        QCOMPARE(sqliteIntegrity(path), QStringLiteral("ok"));
    }

    // The project's server fails in each way a server fails; the run goes on with the
    // next one. Each entry reaches one of them once (an article the first took is not
    // sent again, one it refused is not offered to the second), and the record names
    // the server that took each.
    void failoverToTheNextServer_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("connections");
        QTest::newRow("down") << "down" << 1;
        QTest::newRow("log-on refused") << "log-on" << 1;
        QTest::newRow("drops mid-batch") << "drop" << 1;
        QTest::newRow("drops mid-batch, two connections") << "drop" << 2;
    }
    void failoverToTheNextServer() {
        QFETCH(QString, failure);
        QFETCH(int, connections);
        const QString path = freshPath();
        FakeNewsServer first;
        QVERIFY(first.listen());
        first.keepArticles();
        QString firstHost = first.host();
        if (failure == "down") {
            FakeNewsServer gone;
            QVERIFY(gone.listen());
            firstHost = gone.host(); // closed with it: nothing listens there
        } else if (failure == "log-on") {
            first.setCapabilities("VERSION 2\r\nREADER\r\nPOST\r\nAUTHINFO USER\r\n");
            first.on("AUTHINFO USER", Reply{.text = "381 Password please\r\n"});
            first.on("AUTHINFO PASS", Reply{.text = "481 Authentication failed\r\n"});
        } else {
            // Two taken, one refused, then the connection closes on the next POST.
            first.on("POST", Reply{.text = "", .close = true});
            first.on("POST", Reply{.text = "340 send it\r\n",
                                   .once = true,
                                   .afterBlock = "441 437 Refused\r\n"});
            for (int i = 0; i < 2; ++i)
                first.on("POST", Reply{.text = "340 send it\r\n", .once = true, .keep = true});
        }
        FakeNewsServer second;
        QVERIFY(second.listen());
        second.keepArticles();

        Project project = fakeProject(first);
        project.Config.Host = firstHost;
        project.Config.UserName = QStringLiteral("poster");
        project.Config.Password = QStringLiteral("first-secret");
        project.Days[2].Messages.clear();
        project.Days[2].Batch.clear();
        for (int i = 1; i <= 8; ++i) {
            const QString subject = QStringLiteral("Entry %1").arg(i);
            project.Days[2].Messages << Message{"alt.test", subject, subject + "\r\n"};
            project.Days[2].Batch << QStringLiteral("%1<x>alt.test").arg(i);
        }
        PostingWorker run({PostingMode::DayBatch, 2, {}},
                          m_dir.filePath(QStringLiteral("log.txt")));
        run.clientOptions().timeoutMs = 5000;
        run.clientOptions().serverSettingsReader = [](const QString&) {
            ServerSettings settings;
            settings.allowPlainLogin = true;
            return settings;
        };
        run.setRecordPath(path);
        run.setIdKey("the user's key");
        PostingSettings settings;
        settings.connections = connections;
        run.setSettings(settings);
        run.setFurtherServers({NewsServer{second.host(), {}, {}}});
        QStringList lines;
        connect(&run, &PostingWorker::statusLines, this, [&lines](const QStringList& stamped) {
            for (const QString& line : stamped)
                lines << line.left(line.size() - 20);
        });
        run.start(project);
        QTRY_VERIFY_WITH_TIMEOUT(run.hasEnded(), 30000);
        const QString all = lines.join(u'\n');

        QHash<QByteArray, int> onFirst = subjectsKept(first);
        QHash<QByteArray, int> onSecond = subjectsKept(second);
        const bool drop = failure == "drop";
        QCOMPARE(run.tally().accepted, drop ? 7 : 8);
        QCOMPARE(run.tally().refused, drop ? 1 : 0);
        QCOMPARE(run.tally().unknown, 0);
        QCOMPARE(onFirst.size(), drop ? 2 : 0);
        QCOMPARE(onSecond.size(), drop ? 5 : 8);
        for (auto it = onFirst.cbegin(); it != onFirst.cend(); ++it) {
            QCOMPARE(it.value(), 1);
            QVERIFY2(!onSecond.contains(it.key()), it.key().constData());
        }
        for (const int copies : std::as_const(onSecond))
            QCOMPARE(copies, 1);
        if (drop)
            QVERIFY2(
                lines.contains(
                    QStringLiteral("Lost %1. Going on with %2.").arg(firstHost, second.host())),
                qPrintable(all));
        else
            QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                                 [&](const QString& line) {
                                     return line.startsWith("Connection to " + firstHost +
                                                            " failed: ") &&
                                            line.endsWith("Going on with " + second.host() + ".");
                                 }),
                     qPrintable(all));
        // The second server was given no password of the first's.
        QVERIFY(!second.commands.join(' ').contains("AUTHINFO"));

        PostRecord record(path);
        int onSecondInRecord = 0;
        for (const PostRow& row : record.posts().value) {
            if (row.outcome == PostOutcome::Refused) {
                QCOMPARE(row.server, firstHost);
                continue;
            }
            QCOMPARE(row.outcome, PostOutcome::Accepted);
            QCOMPARE(row.server,
                     onFirst.contains(row.subject.toUtf8()) ? firstHost : second.host());
            onSecondInRecord += row.server == second.host();
        }
        QCOMPARE(onSecondInRecord, onSecond.size());
        QCOMPARE(sqliteIntegrity(path), QStringLiteral("ok"));
    }

    // "Stop" at each phase of a run: the run ends there, through its usual end, and
    // nothing is sent after it.
    void stopAtEachPhase_data() {
        QTest::addColumn<QByteArray>("silentOn"); // the command the server never answers
        QTest::addColumn<bool>("earlierUnknown"); // a row to look up first
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("connections"); // each waits on the silent command
        QTest::newRow("connect") << QByteArray() << false << false << 1;
        QTest::newRow("lookup") << QByteArray("STAT") << true << false << 1;
        QTest::newRow("post") << QByteArray("POST") << false << false << 1;
        QTest::newRow("check") << QByteArray("STAT") << false << true << 1;
        QTest::newRow("post on three connections") << QByteArray("POST") << false << false << 3;
    }
    void stopAtEachPhase() {
        QFETCH(QByteArray, silentOn);
        QFETCH(bool, earlierUnknown);
        QFETCH(bool, check);
        QFETCH(int, connections);
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.keepArticles();
        if (silentOn.isEmpty())
            server.setGreeting({});
        else
            server.on(silentOn, Reply{.text = ""});
        Project project = fakeProject(server);
        if (earlierUnknown) {
            PostRecord record(path);
            PostRow lost = row("weekly", 2, 1, "alt.test", PostOutcome::Unknown);
            lost.run = record.startRun("weekly", 2, 2).value;
            QVERIFY(record.addPost(lost).value);
        }
        for (int i = 2; i <= 2 * connections; ++i) {
            project.Days[2].Messages << Message{"alt.test", "More", "More.\r\n"};
            project.Days[2].Batch << QStringLiteral("%1<x>alt.test").arg(i);
        }

        PostingRequest request{PostingMode::DayBatch, 2, {}};
        PostingWorker run(request, m_dir.filePath(QStringLiteral("log.txt")));
        run.clientOptions().timeoutMs = 60000; // only the stop ends the wait
        run.setRecordPath(path);
        PostingSettings settings;
        settings.checkArrival = check;
        settings.connections = connections;
        run.setSettings(settings);
        QStringList lines;
        connect(&run, &PostingWorker::statusLines, this, [&lines](const QStringList& stamped) {
            for (const QString& line : stamped)
                lines << line.left(line.size() - 20);
        });
        run.start(project);
        // Stopped once the server has the command it will not answer (or, for the
        // connect, the connection it will not greet).
        QTRY_VERIFY_WITH_TIMEOUT(
            silentOn.isEmpty() ? server.connections == 1
                               : std::count_if(server.commands.cbegin(), server.commands.cend(),
                                               [&](const QByteArray& c) {
                                                   return c == silentOn ||
                                                          c.startsWith(silentOn + ' ');
                                               }) == connections,
            30000);
        const qsizetype commandsAtStop = server.commands.size();
        run.stop();
        QTRY_VERIFY_WITH_TIMEOUT(run.hasEnded(), 30000);
        QVERIFY(run.tally().cancelled);
        QVERIFY2(lines.contains("User aborted!"), qPrintable(lines.join(u'\n')));
        if (silentOn.isEmpty())
            QVERIFY(lines.last().startsWith("Connection failed! Check config settings."));
        else
            QCOMPARE(lines.last(), QStringLiteral("Disconnected from newsgroup host."));
        // Nothing but the goodbye goes to the server after the stop.
        for (const QByteArray& command : server.commands.mid(commandsAtStop))
            QCOMPARE(command, QByteArray("QUIT"));
        PostRecord record(path);
        for (const PostRow& row : record.posts().value)
            QVERIFY(row.outcome != PostOutcome::Planned); // the run's own are tidied away
        QCOMPARE(sqliteIntegrity(path), QStringLiteral("ok"));
    }

    // Rows go in, come back newest first with every field, and the queries the posting
    // run asks find what they should.
    void rowsAndQueries() {
        const QString path = freshPath();
        PostRecord record(path);
        QVERIFY2(record.opened(), qPrintable(record.opened().error));
        const QDateTime now = QDateTime::currentDateTimeUtc();

        const qint64 oldRun = record.startRun("alpha", 2, 2).value;
        PostRow first = row("alpha", 2, 1, "local.a", PostOutcome::Accepted, now.addDays(-7));
        first.run = oldRun;
        first.serverId = QStringLiteral("<server.1@news.example>");
        first.code = 240;
        first.reply = QStringLiteral("Article received");
        first.arrival = Arrival::Arrived;
        first.article.ExtraHeaders = {QStringLiteral("Expires: Sat, 1 Jan 2028 00:00:00 +0000")};
        first.article.From = QStringLiteral("Poster <p@example>");
        QVERIFY(record.addPost(first).value > 0);
        QVERIFY(record.addPost(row("alpha", 2, 2, "local.a", PostOutcome::Refused, now.addDays(-7)))
                    .value);
        PostRow beta = row("beta", 4, 1, "local.b", PostOutcome::Accepted, now.addDays(-1));
        beta.run = record.startRun("beta", 4, 2).value;
        beta.serverId = beta.messageId; // the server kept ours
        QVERIFY(record.addPost(beta).value);

        const qint64 newRun = record.startRun("alpha", 2, 2).value;
        QVERIFY(newRun > oldRun);
        PostRow unknown = row("alpha", 2, 3, "local.a", PostOutcome::Unknown);
        unknown.run = newRun;
        const qint64 unknownId = record.addPost(unknown).value;
        PostRow again = row("alpha", 2, 1, "local.a", PostOutcome::Unknown);
        again.messageId = QStringLiteral("<again@record.test>");
        const qint64 againId = record.addPost(again).value;
        QVERIFY(record.setOutcome(againId, PostOutcome::Accepted, 240, "ok", QString()));

        const QList<PostRow> all = record.posts().value;
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first().id, againId); // newest first
        QCOMPARE(all.last().messageId, first.messageId);
        const PostRow& back = all.last();
        QCOMPARE(back.serverId, first.serverId);
        QCOMPARE(back.postedId(), first.serverId);
        QCOMPARE(back.code, 240);
        QCOMPARE(back.reply, first.reply);
        QCOMPARE(back.arrival, Arrival::Arrived);
        QCOMPARE(back.article.ExtraHeaders, first.article.ExtraHeaders);
        QCOMPARE(back.article.From, first.article.From);
        QCOMPARE(back.time.toSecsSinceEpoch(), first.time.toSecsSinceEpoch());

        QCOMPARE(record.posts(PostFilter{"alpha", -1}).value.size(), 4);
        QCOMPARE(record.posts(PostFilter{{}, 4}).value.size(), 1);
        QCOMPARE(record.posts(PostFilter{"beta", 2}).value.size(), 0);
        QCOMPARE(record.projects().value, (QStringList{"alpha", "beta"}));

        const QList<PostRow> open = record.unresolved("alpha", 2).value;
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().id, unknownId);
        QCOMPARE(record.latestRun("alpha", 2, 2).value->id, newRun);
        QVERIFY(!record.latestRun("alpha", 3, 2).value);
        const QHash<int, int> since =
            record.acceptedSince("alpha", 2, record.latestRun("alpha", 2, 2).value->started).value;
        QCOMPARE(since, (QHash<int, int>{{1, 1}}));

        // Supersedes names the newest accepted copy of the message; a bulk copy (no
        // message number) only one to the same groups.
        QCOMPARE(record.lastAcceptedId("alpha", 2, 1, {}).value,
                 QStringLiteral("<again@record.test>"));
        QCOMPARE(record.lastAcceptedId("alpha", 2, 2, {}).value, QString());
        QVERIFY(record.addPost(row("alpha", 2, NoMessageNumber, "local.x", PostOutcome::Accepted))
                    .value);
        QCOMPARE(record.lastAcceptedId("alpha", 2, NoMessageNumber, "local.y").value, QString());
        QVERIFY(!record.lastAcceptedId("alpha", 2, NoMessageNumber, "local.x").value.isEmpty());

        // A cancel names the post by our Message-ID or by the one the server gave it.
        QCOMPARE(record.postWithId(first.messageId).value->id, back.id);
        QCOMPARE(record.postWithId(first.serverId).value->id, back.id);
        QCOMPARE(record.postWithId(beta.messageId).value->project, QStringLiteral("beta"));
        QCOMPARE(record.postWithId(QStringLiteral("<again@record.test>")).value->id, againId);
        QVERIFY(!record.postWithId(QStringLiteral("<nobody@record.test>")).value);

        // A second connection (the other program) sees it all, the file being in WAL mode.
        PostRecord other(path);
        QCOMPARE(other.posts().value.size(), 6);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }

    // A sent row takes the time its article went out from its outcome; an outcome
    // that names no time leaves the planned one.
    void sentRowTakesItsTimeFromItsOutcome() {
        PostRecord record(freshPath());
        const QDateTime planned = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QDateTime sent = planned.addSecs(30);
        const qint64 first =
            record.addPost(row("p", 1, 1, "local.a", PostOutcome::Planned, planned)).value;
        const qint64 second =
            record.addPost(row("p", 1, 2, "local.a", PostOutcome::Planned, planned)).value;
        QVERIFY(record.setOutcome(first, PostOutcome::Accepted, 240, "ok", {}, sent));
        QVERIFY(record.setOutcome(second, PostOutcome::Refused, 441, "no", {}));
        QCOMPARE(record.post(first).value->outcome, PostOutcome::Accepted);
        QCOMPARE(record.post(first).value->time.toSecsSinceEpoch(), sent.toSecsSinceEpoch());
        QCOMPARE(record.post(second).value->time.toSecsSinceEpoch(), planned.toSecsSinceEpoch());
    }

    // Changes written together go in whole or not at all.
    void writesTogetherAllOrNone() {
        PostRecord record(freshPath());
        const qint64 first = record.addPost(row("p", 1, 1, "local.a", PostOutcome::Planned)).value;
        const qint64 second = record.addPost(row("p", 1, 2, "local.a", PostOutcome::Planned)).value;
        QVERIFY(record.writeTogether([&] {
            const Result<> accepted =
                record.setOutcome(first, PostOutcome::Accepted, 240, "ok", {});
            return accepted ? record.setOutcome(second, PostOutcome::Unknown, 0, {}, {}) : accepted;
        }));
        QCOMPARE(record.post(first).value->outcome, PostOutcome::Accepted);
        QCOMPARE(record.post(second).value->outcome, PostOutcome::Unknown);

        const Result<> refused = record.writeTogether([&] {
            record.setOutcome(second, PostOutcome::Refused, 441, "no", {});
            return Result<>::failure(QStringLiteral("changed my mind"));
        });
        QVERIFY(!refused);
        QCOMPARE(refused.error, QStringLiteral("changed my mind"));
        QCOMPARE(record.post(second).value->outcome, PostOutcome::Unknown);
        QVERIFY(record.setOutcome(second, PostOutcome::Refused, 441, "no", {}));
        QCOMPARE(record.post(second).value->outcome, PostOutcome::Refused);
    }

    // A run's outcomes wait to share a write, but never past a read, the run's end
    // or their time.
    void heldOutcomesAreWrittenBeforeAnythingReadsThem() {
        const QString path = freshPath();
        const auto outcomeOf = [&path](qint64 id) {
            return scalar(path, QStringLiteral("SELECT outcome FROM posts WHERE id = %1").arg(id))
                .toInt();
        };
        const int planned = int(PostOutcome::Planned), accepted = int(PostOutcome::Accepted);
        RunRecord run(path);
        QVERIFY(run.open(QStringLiteral("p"), 1, 1, false, QDate::currentDate(), {}));
        const Result<QList<qint64>> ids =
            run.plan({row("p", 1, 1, "local.a", PostOutcome::Planned),
                      row("p", 1, 2, "local.a", PostOutcome::Planned),
                      row("p", 1, 3, "local.a", PostOutcome::Planned)});
        QVERIFY(ids && ids.value.size() == 3);
        const SentOutcome ok{PostOutcome::Accepted, 240, QStringLiteral("ok"), {}, {}, {}};

        // Held while young; a read writes them first.
        QElapsedTimer young; // started first: the outcomes are younger still
        young.start();
        run.hold(ids.value[0], ok);
        run.hold(ids.value[1], ok);
        QVERIFY(run.flushWhenDue());
        if (!young.hasExpired(HeldOutcomeMs))
            QCOMPARE(outcomeOf(ids.value[0]), planned);
        const Result<QList<PostRow>> read = run.acceptedInRun();
        QVERIFY(read);
        QCOMPARE(read.value.size(), 2);
        QCOMPARE(outcomeOf(ids.value[1]), accepted);

        // Held until due.
        run.hold(ids.value[2], ok);
        QTRY_VERIFY(run.flushWhenDue() && outcomeOf(ids.value[2]) == accepted);

        // The end writes what is held.
        const SentOutcome lost{PostOutcome::Unknown, 0, {}, {}, {}, {}};
        run.hold(ids.value[2], lost);
        QVERIFY(run.end());
        QCOMPARE(outcomeOf(ids.value[2]), int(PostOutcome::Unknown));
    }

    void spamIndexOverFortyFiveDays() {
        const QString path = freshPath();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(recentBodyIndex(path, "same body", now), 0.0); // no record yet
        {
            PostRecord record(path);
            auto copy = [&](const QString& groups, PostOutcome outcome, int daysAgo) {
                PostRow r = row("p", 0, 0, groups, outcome, now.addDays(-daysAgo));
                r.bodyKey = bodyKey(QStringLiteral("same body"));
                QVERIFY(record.addPost(r).value);
            };
            copy("a", PostOutcome::Accepted, 1);
            copy("b", PostOutcome::Accepted, 44);
            copy("c,d,e,f", PostOutcome::Accepted, 10); // a cross-post counts sqrt(4)
            copy("g", PostOutcome::Refused, 1);         // never went out
            copy("h", PostOutcome::Accepted, 46);       // too old
            QVERIFY(record.addPost(row("p", 0, 0, "i", PostOutcome::Accepted, now)).value);
        }
        QCOMPARE(recentBodyIndex(path, "same body", now), 4.0);
    }

    // Rows older than a year go, with the texts no row names any more and the runs
    // none of whose rows is left (a run resumed later keeps its start).
    void pruneKeepsAYear() {
        const QString path = freshPath();
        PostRecord record(path);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        PostRow old = row("p", 0, 1, "a", PostOutcome::Accepted, now.addDays(-400));
        old.run = record.startRun("p", 0, 2).value;
        PostRow resumed = row("p", 0, 3, "a", PostOutcome::Accepted, now);
        resumed.run = record.startRun("p", 0, 2).value;
        QVERIFY(scalar(path, QStringLiteral("UPDATE runs SET started = '%1' RETURNING id")
                                 .arg(now.addDays(-400).toString(Qt::ISODateWithMs)))
                    .isValid());
        QVERIFY(record.addPost(old).value);
        QVERIFY(
            record.addPost(row("p", 0, 2, "a", PostOutcome::Accepted, now.addDays(-300))).value);
        QVERIFY(record.addPost(resumed).value);
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 3);
        QCOMPARE(record.prune(30, now).value, 1); // asked for 30 days, kept a year
        QCOMPARE(record.posts().value.size(), 2);
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 2);
        QCOMPARE(scalar(path, "SELECT GROUP_CONCAT(id) FROM runs").toString(),
                 QString::number(resumed.run));
        QCOMPARE(record.prune(200, now).value, 0);
        QCOMPARE(record.prune(30, now.addDays(100)).value, 1); // 100 days on, the next goes
        QCOMPARE(record.posts().value.size(), 1);
        QCOMPARE(record.posts().value.first().message, 3);
    }

    // A weekly post repeated for a year costs one copy of its text: every week's
    // article, its own trailer and all, comes back as it was drawn up, and the text
    // goes with the last row that names it.
    void aRepeatedPostKeepsOneText() {
        const QString path = freshPath();
        PostRecord record(path);
        Project project;
        project.Name = QStringLiteral("weekly");
        project.Config.AddRandomCharacters = 1;
        project.Config.SenderAddress = QStringLiteral("poster@record.example");
        const PlannedPost post{
            Message{"alt.test", "FAQ", "The FAQ.\r\nLine two.\r\n"}, {}, 1, {}, 0};
        QList<PostRow> weeks;
        for (int week = 0; week < 52; ++week) {
            const ArticleDrawing drawing{project, 2,  "key", QDate(2026, 1, 7).addDays(7 * week),
                                         0,       {}, {}};
            PostRow r = row("weekly", 2, 1, "alt.test", PostOutcome::Accepted);
            r.article = drawUpArticle(drawing, post, {}, QDateTime::currentDateTime());
            r.messageId = r.article.MessageId;
            r.bodyKey = bodyKey(post.message.Body);
            weeks << r;
        }
        QVERIFY(weeks[0].article.Body != weeks[1].article.Body); // trailers of their own
        const QList<qint64> ids = record.addPosts(weeks).value;
        QCOMPARE(ids.size(), weeks.size());
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 1);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(fieldsOf(record.post(ids[i]).value->article), fieldsOf(weeks[i].article));

        QVERIFY(record.addPost(row("weekly", 2, 2, "alt.test", PostOutcome::Accepted)).value);
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 2);
        for (int i = 1; i < ids.size(); ++i)
            QVERIFY(record.removePost(ids[i]));
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 2);
        QVERIFY(record.removePost(ids[0]));
        QCOMPARE(scalar(path, "SELECT COUNT(*) FROM texts").toInt(), 1);
    }

    // The connection breaks after the article went out and before the reply: the row
    // stays unknown; the next run finds the article with STAT and posts nothing.
    void lostReplyFoundWithStat() {
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", Reply{"340 send it\r\n", true, false, {}, true});
        const Project project = fakeProject(server);

        const QStringList first = runBatch(project, path);
        QVERIFY(first.contains("Error during post! The server closed the connection."));
        PostRecord record(path);
        QList<PostRow> rows = record.posts().value;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().outcome, PostOutcome::Unknown);
        const QString id = rows.first().messageId;
        QVERIFY(server.lastBlock.contains("Message-ID: " + id.toUtf8()));

        server.commands.clear();
        server.on("STAT", Reply{"223 0 " + id.toUtf8() + "\r\n"});
        server.on("POST", Reply{"340 send it\r\n", false, false, "240 Article received\r\n"});
        const QStringList second = runBatch(project, path);
        QVERIFY(server.commands.contains("STAT " + id.toUtf8()));
        // The batch of that day posts anew (a fresh run), but the lost article is not
        // sent a second time.
        QVERIFY(second.contains("Found on the server: Weekly FAQ<alt.test>"));
        rows = record.posts().value;
        QCOMPARE(rows.last().outcome, PostOutcome::Accepted);
        int posts = 0;
        for (const QByteArray& c : std::as_const(server.commands))
            posts += c == "POST";
        QCOMPARE(posts, 1); // the new run's own article only
        QCOMPARE(record.unresolved("weekly", 2).value.size(), 0);
    }

    // Every row is written, planned, before the first article goes out; a batch that
    // ends early drops the rows of the articles it never sent.
    void unsentRowsGoWithTheRun() {
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        // The rule added last answers first.
        server.on("POST", Reply{"340 send it\r\n", true, false, {}, true});
        server.on("POST", Reply{"340 send it\r\n", true, false, "240 Article received\r\n"});
        Project project = fakeProject(server);
        project.Days[2].Messages = {Message{"alt.test", "One", "1\r\n"},
                                    Message{"alt.test", "Two", "2\r\n"},
                                    Message{"alt.test", "Three", "3\r\n"}};
        project.Days[2].Batch = {QStringLiteral("1<One>alt.test"), QStringLiteral("2<Two>alt.test"),
                                 QStringLiteral("3<Three>alt.test")};

        const QStringList lines = runBatch(project, path);
        QVERIFY(lines.contains("Error during post! The server closed the connection."));
        PostRecord record(path);
        const QList<PostRow> rows = record.posts().value;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().subject, QStringLiteral("One"));
        QCOMPARE(rows.last().outcome, PostOutcome::Accepted);
        QCOMPARE(rows.first().subject, QStringLiteral("Two"));
        QCOMPARE(rows.first().outcome, PostOutcome::Unknown);
        // What went out is what the row keeps, to be sent again unchanged.
        QVERIFY(server.lastBlock.contains("Message-ID: " + rows.first().messageId.toUtf8()));
        QCOMPARE(rows.first().article.Body, QStringLiteral("2\r\n"));
        QVERIFY(server.lastBlock.contains("Date: " + rows.first().article.Date.toUtf8() + "\r\n"));
    }

    // Rows a run left planned (it died, or a power cut took back their marks of being
    // sent) are looked up: one the server has counts as accepted; one it lacks never
    // went out and goes, unsent.
    void plannedRowsOfADeadRun() {
        const QString path = freshPath();
        {
            PostRecord record(path);
            PostRow arrived = row("weekly", 2, 1, "alt.test", PostOutcome::Planned);
            PostRow lost = row("weekly", 2, 1, "alt.test", PostOutcome::Planned);
            lost.messageId = QStringLiteral("<lost@record.test>");
            QCOMPARE(record.addPosts({arrived, lost}).value.size(), 2);
        }
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("STAT <weekly.2.1@record.test>", Reply{"223 0 <weekly.2.1@record.test>\r\n"});
        server.on("STAT <lost@record.test>", Reply{"430 No such article\r\n"});
        Project project = fakeProject(server);
        project.Days[2].Batch.clear();

        const QStringList lines = runBatch(project, path);
        QVERIFY(lines.contains("Found on the server: Subject 1<alt.test>"));
        QVERIFY(!server.commands.contains("POST"));
        PostRecord record(path);
        const QList<PostRow> rows = record.posts().value;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().messageId, QStringLiteral("<weekly.2.1@record.test>"));
        QCOMPARE(rows.first().outcome, PostOutcome::Accepted);
        QVERIFY(record.unresolved("weekly", 2).value.isEmpty());
    }

    // Absent from the server: the same article goes out again, Message-ID and all. A
    // 441 that says "duplicate" means the server has it already: the id is ours alone.
    void lostArticleSentAgainUnchanged() {
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", Reply{"340 send it\r\n", true, false, {}, true});
        Project project = fakeProject(server);
        runBatch(project, path);
        PostRecord record(path);
        QCOMPARE(record.posts().value.size(), 1);
        const PostRow lost = record.posts().value.first();
        const QByteArray firstBlock = server.lastBlock;

        server.on("POST", Reply{"340 send it\r\n", false, false, "441 435 Duplicate\r\n"});
        server.on("POST", Reply{"340 send it\r\n", true, false, "240 Article received\r\n"});
        server.on("STAT", Reply{"223 0 " + lost.messageId.toUtf8() + "\r\n"});
        server.on("STAT", Reply{"430 No such article\r\n", true});
        project.Days[2].Batch.clear(); // the settling alone, then a duplicate refusal
        const QStringList lines = runBatch(project, path);
        QVERIFY(lines.contains("Posting again: Weekly FAQ<alt.test>"));
        QCOMPARE(server.lastBlock, firstBlock); // byte for byte what went out before
        const PostRow settled = *record.post(lost.id).value;
        QCOMPARE(settled.outcome, PostOutcome::Accepted);
        QCOMPARE(settled.code, 240);

        project.Days[2].Batch = {QStringLiteral("1<Weekly FAQ>alt.test")};
        QVERIFY(runBatch(project, path).contains("Already on the server: Weekly FAQ"));
        const PostRow duplicate = record.posts().value.first();
        QCOMPARE(duplicate.outcome, PostOutcome::Accepted);
        QCOMPARE(duplicate.code, 441);
        QCOMPARE(duplicate.reply, QStringLiteral("435 Duplicate"));
    }

    // The first start makes the data folder and the first run the record and the log:
    // they name the user's groups, subjects and server, so they are the user's alone
    // (the record's log and shared memory too, while it is open), whatever the umask.
    // A mode the user gives them later stays.
    void firstStartMakesOwnerOnlyFiles() {
        const auto restoreMask = qScopeGuard([mask = ::umask(022)] { ::umask(mask); });
        const QString data = m_dir.filePath(QStringLiteral("first/start")) + u'/';
        const FolderResult folders = ensureDataFolders(data);
        QVERIFY2(folders.ok, qPrintable(folders.error));
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", Reply{.text = "340 send it\r\n", .afterBlock = "240 Received\r\n"});
        const QString recordPath = PostRecord::pathIn(data);
        const QString logPath = data + LogFileName;
        QVERIFY(runBatch(fakeProject(server), recordPath, false, nullptr, logPath)
                    .contains("Batch completed."));

        QCOMPARE(modeOf(m_dir.filePath(QStringLiteral("first"))), 0755); // not ours to choose
        QCOMPARE(modeOf(data), 0700);
        QCOMPARE(modeOf(data + QStringLiteral("projects")), 0700);
        QCOMPARE(modeOf(logPath), 0600);
        {
            PostRecord record(recordPath);
            QVERIFY(record.setArrival(1, Arrival::Arrived));
            for (const QString& file : {recordPath, recordPath + "-wal", recordPath + "-shm"})
                QVERIFY2(modeOf(file) == 0600, qPrintable(file));
        }

        QVERIFY(QFile::setPermissions(recordPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup));
        QVERIFY(QFile::setPermissions(logPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup));
        QVERIFY(runBatch(fakeProject(server), recordPath, false, nullptr, logPath)
                    .contains("Batch completed."));
        QVERIFY(writeLog(logPath, {QStringLiteral("by hand")}).ok);
        QCOMPARE(modeOf(recordPath), 0640);
        QCOMPARE(modeOf(logPath), 0640);
    }

    // A code that reports no error, where the article's reply should be, is shown as
    // what it is: a reply the program did not expect.
    void strayReplyIsUnexpectedNotAnError() {
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", Reply{.text = "340 send it\r\n", .afterBlock = "200 Hello again\r\n"});
        const QStringList lines = runBatch(fakeProject(server), freshPath());
        QVERIFY2(lines.contains("Unexpected reply: 200 Hello again"), qPrintable(lines.join(u'|')));
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith("Returned Error:"), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestRecord)
#include "tst_record.moc"
