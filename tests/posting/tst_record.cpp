#include "support/FakeNewsServer.h"

#include "common/ActionLog.h"
#include "nntp/NntpReplies.h"
#include "posting/PostRecord.h"
#include "posting/PostingWorker.h"
#include "posting/SpamIndex.h"
#include "project/DataFolder.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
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

QList<int> numbers(const QList<PlannedPost>& posts) {
    QList<int> out;
    for (const PlannedPost& p : posts)
        out << p.messageNumber;
    return out;
}

} // namespace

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
    // the run's own thread as the programs run it.
    QStringList runBatch(const Project& project, const QString& recordPath,
                         const QString& logPath = {}) {
        PostingWorker run(PostingRequest{PostingMode::DayBatch, 2, {}},
                          logPath.isEmpty() ? m_dir.filePath(QStringLiteral("log.txt")) : logPath);
        run.clientOptions().timeoutMs = 5000;
        run.setRecordPath(recordPath);
        QStringList lines;
        connect(&run, &PostingWorker::statusLines, this, [&lines](const QStringList& stamped) {
            for (const QString& line : stamped)
                lines << line.left(line.size() - 20); // without the time stamp
        });
        QSignalSpy finished(&run, &PostingWorker::finished);
        run.start(project);
        if (!finished.wait(30000))
            qWarning("The posting run did not end.");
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

    // Rows go in, come back newest first with every field, and the queries the posting
    // run asks find what they should.
    void rowsAndQueries() {
        const QString path = freshPath();
        PostRecord record(path);
        QVERIFY2(record.isOpen(), qPrintable(record.error()));
        const QDateTime now = QDateTime::currentDateTimeUtc();

        const qint64 oldRun = record.startRun("alpha", 2, 2);
        PostRow first = row("alpha", 2, 1, "local.a", PostOutcome::Accepted, now.addDays(-7));
        first.run = oldRun;
        first.serverId = QStringLiteral("<server.1@news.example>");
        first.code = 240;
        first.reply = QStringLiteral("Article received");
        first.arrival = Arrival::Arrived;
        first.article.ExtraHeaders = {QStringLiteral("Expires: Sat, 1 Jan 2028 00:00:00 +0000")};
        first.article.From = QStringLiteral("Poster <p@example>");
        QVERIFY(record.addPost(first) > 0);
        QVERIFY(
            record.addPost(row("alpha", 2, 2, "local.a", PostOutcome::Refused, now.addDays(-7))));
        QVERIFY(
            record.addPost(row("beta", 4, 1, "local.b", PostOutcome::Accepted, now.addDays(-1))));

        const qint64 newRun = record.startRun("alpha", 2, 2);
        QVERIFY(newRun > oldRun);
        PostRow unknown = row("alpha", 2, 3, "local.a", PostOutcome::Unknown);
        unknown.run = newRun;
        const qint64 unknownId = record.addPost(unknown);
        PostRow again = row("alpha", 2, 1, "local.a", PostOutcome::Unknown);
        again.messageId = QStringLiteral("<again@record.test>");
        const qint64 againId = record.addPost(again);
        QVERIFY(record.setOutcome(againId, PostOutcome::Accepted, 240, "ok", QString()));

        const QList<PostRow> all = record.posts();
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

        QCOMPARE(record.posts(PostFilter{"alpha", -1}).size(), 4);
        QCOMPARE(record.posts(PostFilter{{}, 4}).size(), 1);
        QCOMPARE(record.posts(PostFilter{"beta", 2}).size(), 0);
        QCOMPARE(record.projects(), (QStringList{"alpha", "beta"}));

        const QList<PostRow> open = record.unresolved("alpha", 2);
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().id, unknownId);
        QCOMPARE(record.latestRun("alpha", 2, 2)->id, newRun);
        QVERIFY(!record.latestRun("alpha", 3, 2));
        const QHash<int, int> since =
            record.acceptedSince("alpha", 2, record.latestRun("alpha", 2, 2)->started);
        QCOMPARE(since, (QHash<int, int>{{1, 1}}));

        // Supersedes names the newest accepted copy of the message; a bulk copy (no
        // message number) only one to the same groups.
        QCOMPARE(record.lastAcceptedId("alpha", 2, 1, {}), QStringLiteral("<again@record.test>"));
        QCOMPARE(record.lastAcceptedId("alpha", 2, 2, {}), QString());
        QVERIFY(record.addPost(row("alpha", 2, NoMessageNumber, "local.x", PostOutcome::Accepted)));
        QCOMPARE(record.lastAcceptedId("alpha", 2, NoMessageNumber, "local.y"), QString());
        QVERIFY(!record.lastAcceptedId("alpha", 2, NoMessageNumber, "local.x").isEmpty());

        // A second connection (the other program) sees it all, the file being in WAL mode.
        PostRecord other(path);
        QCOMPARE(other.posts().size(), 6);
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
    }

    // A row being sent keeps its planned time; the outcome gives the time the
    // article went out, or leaves it alone when it names none.
    void sentRowTakesItsTimeFromItsOutcome() {
        PostRecord record(freshPath());
        const QDateTime planned = QDateTime::currentDateTimeUtc().addSecs(-60);
        const QDateTime sent = planned.addSecs(30);
        const qint64 first =
            record.addPost(row("p", 1, 1, "local.a", PostOutcome::Planned, planned));
        const qint64 second =
            record.addPost(row("p", 1, 2, "local.a", PostOutcome::Planned, planned));
        ArticleFields article;
        article.Subject = QStringLiteral("as sent");
        QVERIFY(record.markSent(first, article));
        QCOMPARE(record.post(first)->outcome, PostOutcome::Unknown);
        QCOMPARE(record.post(first)->article.Subject, article.Subject);
        QCOMPARE(record.post(first)->time.toSecsSinceEpoch(), planned.toSecsSinceEpoch());

        QVERIFY(record.setOutcome(first, PostOutcome::Accepted, 240, "ok", {}, sent));
        QVERIFY(record.setOutcome(second, PostOutcome::Refused, 441, "no", {}));
        QCOMPARE(record.post(first)->outcome, PostOutcome::Accepted);
        QCOMPARE(record.post(first)->time.toSecsSinceEpoch(), sent.toSecsSinceEpoch());
        QCOMPARE(record.post(second)->time.toSecsSinceEpoch(), planned.toSecsSinceEpoch());
    }

    // Changes written together go in whole or not at all.
    void writesTogetherAllOrNone() {
        PostRecord record(freshPath());
        const qint64 first = record.addPost(row("p", 1, 1, "local.a", PostOutcome::Planned));
        const qint64 second = record.addPost(row("p", 1, 2, "local.a", PostOutcome::Planned));
        ArticleFields article;
        article.Subject = QStringLiteral("as sent");
        QVERIFY(record.writeTogether([&] {
            return record.setOutcome(first, PostOutcome::Accepted, 240, "ok", {}) &&
                   record.markSent(second, article);
        }));
        QCOMPARE(record.post(first)->outcome, PostOutcome::Accepted);
        QCOMPARE(record.post(second)->outcome, PostOutcome::Unknown);
        QCOMPARE(record.post(second)->article.Subject, article.Subject);

        QVERIFY(!record.writeTogether([&] {
            record.setOutcome(second, PostOutcome::Refused, 441, "no", {});
            return false;
        }));
        QCOMPARE(record.post(second)->outcome, PostOutcome::Unknown);
        QVERIFY(record.setOutcome(second, PostOutcome::Refused, 441, "no", {}));
        QCOMPARE(record.post(second)->outcome, PostOutcome::Refused);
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
                QVERIFY(record.addPost(r));
            };
            copy("a", PostOutcome::Accepted, 1);
            copy("b", PostOutcome::Accepted, 44);
            copy("c,d,e,f", PostOutcome::Accepted, 10); // a cross-post counts sqrt(4)
            copy("g", PostOutcome::Refused, 1);         // never went out
            copy("h", PostOutcome::Accepted, 46);       // too old
            QVERIFY(record.addPost(row("p", 0, 0, "i", PostOutcome::Accepted, now)));
        }
        QCOMPARE(recentBodyIndex(path, "same body", now), 4.0);
    }

    void pruneKeepsAYear() {
        PostRecord record(freshPath());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(record.addPost(row("p", 0, 1, "a", PostOutcome::Accepted, now.addDays(-400))));
        QVERIFY(record.addPost(row("p", 0, 2, "a", PostOutcome::Accepted, now.addDays(-300))));
        QVERIFY(record.addPost(row("p", 0, 3, "a", PostOutcome::Accepted, now)));
        QCOMPARE(record.prune(30, now), 1); // asked for 30 days, kept a year
        QCOMPARE(record.posts().size(), 2);
        QCOMPARE(record.prune(200, now), 0);
        QCOMPARE(record.prune(30, now.addDays(100)), 1); // 100 days on, the next goes
        QCOMPARE(record.posts().size(), 1);
        QCOMPARE(record.posts().first().message, 3);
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
        QList<PostRow> rows = record.posts();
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
        rows = record.posts();
        QCOMPARE(rows.last().outcome, PostOutcome::Accepted);
        int posts = 0;
        for (const QByteArray& c : std::as_const(server.commands))
            posts += c == "POST";
        QCOMPARE(posts, 1); // the new run's own article only
        QCOMPARE(record.unresolved("weekly", 2).size(), 0);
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
        const QList<PostRow> rows = record.posts();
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
            QCOMPARE(record.addPosts({arrived, lost}).size(), 2);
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
        const QList<PostRow> rows = record.posts();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().messageId, QStringLiteral("<weekly.2.1@record.test>"));
        QCOMPARE(rows.first().outcome, PostOutcome::Accepted);
        QVERIFY(record.unresolved("weekly", 2).isEmpty());
    }

    // Absent from the server: the same article goes out again, Message-ID and all. A
    // 441 that says "duplicate" counts as accepted when STAT finds the article.
    void lostArticleSentAgainUnchanged() {
        const QString path = freshPath();
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", Reply{"340 send it\r\n", true, false, {}, true});
        Project project = fakeProject(server);
        runBatch(project, path);
        PostRecord record(path);
        QCOMPARE(record.posts().size(), 1);
        const PostRow lost = record.posts().first();
        const QByteArray firstBlock = server.lastBlock;

        server.on("POST", Reply{"340 send it\r\n", false, false, "441 435 Duplicate\r\n"});
        server.on("POST", Reply{"340 send it\r\n", true, false, "240 Article received\r\n"});
        server.on("STAT", Reply{"223 0 " + lost.messageId.toUtf8() + "\r\n"});
        server.on("STAT", Reply{"430 No such article\r\n", true});
        project.Days[2].Batch.clear(); // the settling alone, then a duplicate refusal
        const QStringList lines = runBatch(project, path);
        QVERIFY(lines.contains("Posting again: Weekly FAQ<alt.test>"));
        QCOMPARE(server.lastBlock, firstBlock); // byte for byte what went out before
        const PostRow settled = *record.post(lost.id);
        QCOMPARE(settled.outcome, PostOutcome::Accepted);
        QCOMPARE(settled.code, 240);

        project.Days[2].Batch = {QStringLiteral("1<Weekly FAQ>alt.test")};
        runBatch(project, path);
        const PostRow duplicate = record.posts().first();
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
        QVERIFY(runBatch(fakeProject(server), recordPath, logPath).contains("Batch completed."));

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
        QVERIFY(runBatch(fakeProject(server), recordPath, logPath).contains("Batch completed."));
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
