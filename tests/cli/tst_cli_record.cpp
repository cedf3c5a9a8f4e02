#include "support/Gnupg.h"
#include "support/ProgramRun.h"
#include "support/ServerSession.h"
#include "support/TestFiles.h"
#include "support/TestServer.h"

#include "posting/PostHistoryModel.h"
#include "posting/PostRecord.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// tarnwell-post and the post record, against the real INN: resume, Supersedes,
// Expires, the arrival check and two programs writing the record at once.
namespace {

struct Outcome {
    int exitCode = -1;
    QStringList lines; // standard output, time stamps taken off
    QString err;
};

Outcome finished(QProcess& process) {
    const ProgramOutcome p = finishProgram(process);
    return {p.exitCode, unstampedLines(p.out, Stamps::Optional), p.err};
}

// Removes an article from the server's spool, as the news user of the test instance.
bool cancelOnServer(const QString& messageId) {
    QProcess p;
    p.start(QStringLiteral("runuser"),
            {"-u", "news", "--", "env", "INNCONF=" + TestServer::innRoot() + "/etc/inn.conf",
             "/usr/lib/news/bin/ctlinnd", "cancel", messageId});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

// How the record is spoiled before a run.
enum class Spoil { Garbage, Truncated, BitFlips, Directory, Locked, ReadOnly, DiskFull };

// A small file system of the test's own, for what an ordinary folder cannot do to a
// file owned by root (read-only, full). Gone with the object.
struct Mount {
    QString path;
    bool mounted = false;
    explicit Mount(const QString& at)
        : path(at) {
        mounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", path}) == 0;
    }
    bool remount(const QString& options) {
        return QProcess::execute("mount", {"-o", "remount," + options, path}) == 0;
    }
    ~Mount() {
        if (mounted)
            QProcess::execute("umount", {"-l", path});
    }
};

int count(const QStringList& lines, const QString& line) {
    return int(std::count(lines.cbegin(), lines.cend(), line));
}

} // namespace

Q_DECLARE_METATYPE(Spoil)

class TestCliRecord : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_home; // the per-user settings of this test alone, the programs' too
    QString m_tag;

    QString dataDir() const { return m_dir.path() + u'/'; }
    QString recordPath() const { return PostRecord::pathIn(dataDir()); }

    Project project(const QString& name, const QList<Message>& messages) {
        Project p;
        p.Name = name;
        p.Config.Host = TestServer::plainHost();
        p.Config.UserName = TestServer::userName();
        p.Config.Password = TestServer::password();
        p.Config.SenderAddress = QStringLiteral("Cron <cron@poster.example>");
        p.Days[2].Messages = messages;
        for (int i = 0; i < messages.size(); ++i)
            p.Days[2].Batch << QStringLiteral("%1<x>%2").arg(i + 1).arg(messages.at(i).Newsgroups);
        return p;
    }

    Message message(const QString& groups, const QString& subject) {
        return Message{groups, m_tag + u' ' + subject, subject + QStringLiteral(" body\r\n")};
    }

    void save(const Project& p) {
        QVERIFY(SaveProject(p, dataDir() + "projects/", [](const QString&) {}).ok);
    }

    QStringList arguments(const QString& name, const QStringList& more = {}) {
        return QStringList{
                   "--data-dir", dataDir(), "--project", name,
                   "--day",      "wed",     "--ca-file", TestServer::innRoot() + "/etc/ca.pem"} +
               more;
    }

    Outcome run(const QString& name, const QStringList& more = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(PostProgram, arguments(name, more));
        return finished(process);
    }

    // The record's rows of a project, oldest first.
    QList<PostRow> rows(const QString& name) {
        PostRecord record(recordPath());
        QList<PostRow> all = record.posts(PostFilter{name, -1}).value;
        std::reverse(all.begin(), all.end());
        return all;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir().mkpath(dataDir() + "projects"));
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        m_tag = TestServer::uniqueTag(QStringLiteral("rec"));
    }

    // The server refuses the middle entry; --resume then posts that entry alone, once
    // it is mended, and after that has nothing left. With --check the whole batch is
    // looked for, so an article removed from the spool meanwhile shows as missing.
    void resumeAfterARefusalAndCheck() {
        Project p = project("resume",
                            {message("local.test", "first"), message("local.nosuchgroup", "second"),
                             message("local.test", "third")});
        save(p);
        const Outcome first = run("resume", {"--check"});
        QCOMPARE(first.exitCode, 1);
        QCOMPARE(count(first.lines, "Attempting to post article..."), 3);
        QVERIFY(first.lines.contains("Arrived: 2 of 2."));
        QList<PostRow> r = rows("resume");
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.at(0).outcome, PostOutcome::Accepted);
        QCOMPARE(r.at(1).outcome, PostOutcome::Refused);
        QCOMPARE(r.at(1).code, 441);
        QVERIFY(r.at(1).reply.contains("local.nosuchgroup"));
        QCOMPARE(r.at(2).outcome, PostOutcome::Accepted);
        QCOMPARE(r.at(0).serverId, r.at(0).messageId); // INN names the id it kept
        QCOMPARE(r.at(0).arrival, Arrival::Arrived);

        QVERIFY(cancelOnServer(r.at(0).messageId));
        p.Days[2].Messages[1].Newsgroups = QStringLiteral("local.test");
        save(p);
        // A dry run shows just what --resume would post, and writes nothing.
        const Outcome preview = run("resume", {"--resume", "--dry-run"});
        QCOMPARE(preview.exitCode, 0);
        QCOMPARE(count(preview.lines, "--- Article 1 of 1 (not sent) ---"), 1);
        QVERIFY(preview.lines.contains("Subject: " + m_tag + " second"));
        QCOMPARE(rows("resume").size(), 3);
        const Outcome resumed = run("resume", {"--resume", "--check"});
        QCOMPARE(count(resumed.lines, "Attempting to post article..."), 1);
        QVERIFY(resumed.lines.contains("Article posted: " + m_tag + " second<local.test>"));
        QVERIFY(resumed.lines.contains("Arrived: 2 of 3."));
        QCOMPARE(resumed.exitCode, 1); // the first article is gone
        r = rows("resume");
        QCOMPARE(r.size(), 4);
        QCOMPARE(r.at(3).message, 2);
        QCOMPARE(r.at(3).run, r.at(0).run); // it finishes the first run
        QCOMPARE(r.at(0).arrival, Arrival::Missing);
        QCOMPARE(r.at(3).arrival, Arrival::Arrived);
        QVERIFY(TestServer::readArticle(r.at(3).messageId));

        const Outcome nothing = run("resume", {"--resume"});
        QCOMPARE(nothing.exitCode, 0);
        QCOMPARE(nothing.lines, QStringList{"Nothing to resume."});
        QCOMPARE(run("resume", {"--resume", "--dry-run"}).lines, QStringList{"Nothing to resume."});
        QCOMPARE(rows("resume").size(), 4);
    }

    // A batch of 1,000 over four connections to the real server: every entry arrives
    // once, each has its one line naming its connection, and the record holds each
    // accepted once, all of one run.
    void thousandOverFourConnections() {
        constexpr int Size = 1000;
        QList<Message> messages;
        for (int i = 1; i <= Size; ++i)
            messages << message("local.test", QStringLiteral("four %1").arg(i));
        save(project("four", messages));
        const qint64 from = TestServer::nextArticleNumber("local.test");
        const Outcome o = run("four", {"--connections", "4"});
        QVERIFY2(o.exitCode == 0, qPrintable(o.lines.join(u'\n')));
        QVERIFY(o.lines.contains(
            QStringLiteral("Articles accepted: %1, refused: 0, unknown: 0.").arg(Size)));
        QSet<QString> connectionsUsed;
        int posted = 0;
        static const QRegularExpression postedLine(
            QStringLiteral("^\\[([1-4])\\] Article posted: "));
        for (const QString& line : o.lines)
            if (const QRegularExpressionMatch m = postedLine.match(line); m.hasMatch()) {
                connectionsUsed << m.captured(1);
                ++posted;
            }
        QCOMPARE(posted, Size);
        QCOMPARE(connectionsUsed.size(), 4);

        QHash<QString, int> copies;
        for (const auto& [subject, id] : TestServer::overview("local.test", from))
            if (subject.startsWith(m_tag + " four "))
                ++copies[subject];
        QCOMPARE(copies.size(), Size);
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        const QList<PostRow> r = rows("four");
        QCOMPARE(r.size(), Size);
        QSet<int> numbers;
        for (const PostRow& row : r) {
            QCOMPARE(row.outcome, PostOutcome::Accepted);
            QCOMPARE(row.run, r.first().run);
            numbers << row.message;
        }
        QCOMPARE(numbers.size(), Size);
        QCOMPARE(sqliteIntegrity(recordPath()), QStringLiteral("ok"));
    }

    // Posted twice with --supersede, the second time with this week's text: the second
    // run's articles name the first's, with the Cancel-Key that opens their lock, and the
    // server (require-auth) removes last week's copies; with --expires 7 they expire a
    // week after they were sent.
    void supersedeAndExpire() {
        Project weekly =
            project("super", {message("local.test", "faq"), message("local.test2", "rules")});
        save(weekly);
        const Outcome first = run("super", {"--supersede"});
        QCOMPARE(first.exitCode, 0);
        const QList<PostRow> firstRun = rows("super");
        QCOMPARE(firstRun.size(), 2);
        for (const PostRow& row : firstRun) { // nothing to supersede yet: a lock alone
            QCOMPARE(row.article.ExtraHeaders.size(), 1);
            QVERIFY(row.article.ExtraHeaders.first().startsWith("Cancel-Lock: sha256:"));
        }

        // A dry run shows the headers the next run adds, and writes nothing.
        const Outcome preview = run("super", {"--supersede", "--expires", "7", "--dry-run"});
        QCOMPARE(preview.exitCode, 0);
        for (const PostRow& row : firstRun)
            QCOMPARE(count(preview.lines, "Supersedes: " + row.postedId()), 1);
        QCOMPARE(std::count_if(preview.lines.cbegin(), preview.lines.cend(),
                               [](const QString& line) { return line.startsWith("Cancel-Key: "); }),
                 2);
        QCOMPARE(std::count_if(preview.lines.cbegin(), preview.lines.cend(),
                               [](const QString& line) { return line.startsWith("Expires: "); }),
                 2);
        QCOMPARE(rows("super").size(), 2);

        for (Message& m : weekly.Days[2].Messages)
            m.Body = m.Body.toString() + QStringLiteral("Updated this week.\r\n");
        save(weekly);
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const Outcome second = run("super", {"--supersede", "--expires", "7"});
        QCOMPARE(second.exitCode, 0);
        const QList<PostRow> all = rows("super");
        QCOMPARE(all.size(), 4);
        ServerSession session;
        QVERIFY2(session.connect(), qPrintable(session.lastText()));
        for (int i = 0; i < 2; ++i) {
            const PostRow& row = all.at(2 + i);
            QCOMPARE(row.message, firstRun.at(i).message);
            const std::optional<QByteArray> article = TestServer::readArticle(row.messageId);
            QVERIFY(article);
            QCOMPARE(TestServer::headerValue(*article, "Supersedes"),
                     firstRun.at(i).postedId().toUtf8());
            // Last week's copy is gone, taken out by the key that opens its lock.
            QCOMPARE(session.has(firstRun.at(i).postedId()), std::optional<bool>(false));
            const QByteArray oldLock =
                firstRun.at(i).article.ExtraHeaders.first().mid(13).toLatin1();
            QVERIFY(canlockOpens(TestServer::headerValue(*article, "Cancel-Key"), oldLock));
            QVERIFY(!canlockOpens(TestServer::headerValue(*article, "Cancel-Key"),
                                  TestServer::headerValue(*article, "Cancel-Lock")));
            const QDateTime expires = QDateTime::fromString(
                QString::fromLatin1(TestServer::headerValue(*article, "Expires")), Qt::RFC2822Date);
            QVERIFY(expires.isValid());
            // A week of local time: a change to or from summer time moves it an hour.
            const qint64 ahead = before.secsTo(expires);
            QVERIFY2(ahead >= 7 * 86400 - 3601 && ahead < 7 * 86400 + 7200,
                     TestServer::headerValue(*article, "Expires").constData());
        }
    }

    // --cancel withdraws an accepted article of the record: the dry run shows the cancel,
    // the server (require-auth) removes the article for its Cancel-Key, and the row
    // shows "cancelled". The same cancel again is the same article, which the server
    // already has; an id the record does not hold as accepted cancels nothing.
    void cancelFromTheCommandLine() {
        save(project("withdraw", {message("local.test", "mistake")}));
        QCOMPARE(run("withdraw").exitCode, 0);
        const PostRow posted = rows("withdraw").first();
        QCOMPARE(posted.outcome, PostOutcome::Accepted);
        const QString id = posted.postedId();
        ServerSession session;
        QVERIFY2(session.connect(), qPrintable(session.lastText()));
        QCOMPARE(session.has(id), std::optional<bool>(true));

        // Without the brackets, as a user may copy it; --project is the row's own.
        QString bare = id;
        bare.remove(0, 1).chop(1);
        const QStringList cancel{"--cancel", bare};
        const Outcome preview = run("default", cancel + QStringList{"--dry-run"});
        QCOMPARE(preview.exitCode, 0);
        QVERIFY(preview.lines.contains("Control: cancel " + id));
        QVERIFY(preview.lines.contains("Subject: cmsg cancel " + id));
        QVERIFY(preview.lines.contains("Newsgroups: local.test"));
        QVERIFY(preview.lines.contains("From: " + posted.article.From));
        const auto keyLine =
            std::find_if(preview.lines.cbegin(), preview.lines.cend(),
                         [](const QString& line) { return line.startsWith("Cancel-Key: "); });
        QVERIFY(keyLine != preview.lines.cend());
        QVERIFY(canlockOpens(keyLine->mid(12).toLatin1(),
                             posted.article.ExtraHeaders.first().mid(13).toLatin1()));
        QCOMPARE(rows("withdraw").first().outcome, PostOutcome::Accepted);

        const Outcome cancelled = run("default", cancel);
        QVERIFY2(cancelled.exitCode == 0, qPrintable(cancelled.lines.join(u'\n')));
        QVERIFY(cancelled.lines.contains("Article cancelled: " + m_tag + " mistake<local.test>"));
        QCOMPARE(session.has(id), std::optional<bool>(false));
        const QList<PostRow> after = rows("withdraw");
        QCOMPARE(after.size(), 1); // the cancel is no post of the project's
        QCOMPARE(after.first().outcome, PostOutcome::Cancelled);
        QCOMPARE(outcomeName(after.first().outcome), QStringLiteral("cancelled"));
        QVERIFY(after.first().reply.startsWith("cancelled by <"));

        const Outcome again = run("default", cancel);
        QVERIFY2(again.exitCode == 0, qPrintable(again.lines.join(u'\n')));
        QVERIFY(again.lines.contains("Already on the server: cmsg cancel " + id) ||
                again.lines.contains("Article cancelled: " + m_tag + " mistake<local.test>"));

        const Outcome unknown = run("default", {"--cancel", "<not-in-the-record@example.test>"});
        QCOMPARE(unknown.exitCode, 1);
        QVERIFY(unknown.err.contains("no accepted article <not-in-the-record@example.test>"));
    }

    // --sign: every article carries X-PGP-Sig, which INN's pgpverify accepts as read back
    // from the server and refuses once a byte of the body changes; the record keeps the
    // signed article, so a resend goes out with the same signature. A key the keyring
    // does not have stops the run before it connects.
    void signedRunVerifiesWithPgpverify() {
        const Gnupg::PgpVerifiedKey signer("Weekly Poster <poster@example.test>");
        QVERIFY2(signer.problem.isEmpty(), qPrintable(signer.problem));
        const QString& key = signer.key;
        const QProcessEnvironment& environment = signer.environment;

        save(project("signed", {message("local.test", "signed faq")}));
        const Outcome wrongKey = run("signed", {"--sign", "nobody@example.test"}, environment);
        QCOMPARE(wrongKey.exitCode, 1);
        QVERIFY(!wrongKey.lines.contains("Logging on to newsgroup host."));
        QVERIFY(std::any_of(wrongKey.lines.cbegin(), wrongKey.lines.cend(), [](const QString& l) {
            return l.startsWith("Cannot sign with key nobody@example.test: ") &&
                   l.endsWith("Nothing was posted.");
        }));
        QVERIFY(rows("signed").isEmpty());

        const Outcome preview = run("signed", {"--sign", key, "--dry-run"}, environment);
        QCOMPARE(preview.exitCode, 0);
        QVERIFY(std::any_of(preview.lines.cbegin(), preview.lines.cend(),
                            [](const QString& l) { return l.startsWith("X-PGP-Sig: "); }));

        const Outcome signedRun = run("signed", {"--sign", key.right(16)}, environment);
        QVERIFY2(signedRun.exitCode == 0, qPrintable(signedRun.lines.join(u'\n')));
        QVERIFY(
            std::any_of(signedRun.lines.cbegin(), signedRun.lines.cend(), [&](const QString& l) {
                return l.startsWith("Signing with key " + key.right(16));
            }));
        const PostRow row = rows("signed").first();
        const std::optional<QByteArray> stored = TestServer::readArticle(row.postedId());
        QVERIFY(stored);
        const ProgramOutcome verified = Gnupg::pgpverify(signer.readerHome, *stored);
        QVERIFY2(verified.exitCode == 0, qPrintable(verified.out + verified.err));
        QCOMPARE(verified.out.trimmed(), QStringLiteral("Weekly")); // the signer, as it names one
        const QString recorded =
            *std::find_if(row.article.ExtraHeaders.cbegin(), row.article.ExtraHeaders.cend(),
                          [](const QString& l) { return l.startsWith("X-PGP-Sig: "); });
        static const QRegularExpression blanks("\\s");
        QCOMPARE(QString::fromLatin1(TestServer::headerValue(*stored, "X-PGP-Sig")).remove(blanks),
                 recorded.mid(11).remove(blanks));
        // The history's details name the key, as the signature itself says it.
        QVERIFY2(postRowDetails(row, {}).contains("Signed: yes, with key " + key.right(16)),
                 qPrintable(postRowDetails(row, {})));
        QByteArray changed = *stored;
        const qsizetype body = changed.indexOf("signed faq body");
        QVERIFY(body > 0);
        changed[body] = 'S';
        QVERIFY(Gnupg::pgpverify(signer.readerHome, changed).exitCode != 0);
    }

    // A record that cannot be kept posts nothing: the run says why and exits 1, and
    // the record is left as it was. --no-record posts all the same.
    void recordThatCannotBeKept_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::newRow("garbage") << Spoil::Garbage;
        QTest::newRow("truncated") << Spoil::Truncated;
        QTest::newRow("bit flips") << Spoil::BitFlips;
        QTest::newRow("a directory in its place") << Spoil::Directory;
        QTest::newRow("locked by another writer") << Spoil::Locked;
        QTest::newRow("read-only") << Spoil::ReadOnly;
        QTest::newRow("disk full") << Spoil::DiskFull;
    }
    void recordThatCannotBeKept() {
        QFETCH(Spoil, spoil);
        QTemporaryDir dir;
        Mount mount(dir.path());
        if ((spoil == Spoil::ReadOnly || spoil == Spoil::DiskFull) && !mount.mounted)
            QSKIP("this needs a file system of the test's own: run the test as root");
        const QString data = dir.path() + u'/';
        const QString record = PostRecord::pathIn(data);
        QVERIFY(QDir().mkpath(data + "projects"));
        const QString name = QStringLiteral("spoilt");
        Project p =
            project(name, {message("local.test", QStringLiteral("spoilt %1").arg(int(spoil)))});
        QVERIFY(SaveProject(p, data + "projects/", [](const QString&) {}).ok);
        {
            PostRecord made(record); // a good record with a row in it, to spoil
            QVERIFY(made.opened());
            QVERIFY(made.addPost(PostRow{}).value > 0);
        }
        QFile file(record);
        std::optional<QSqlDatabase> holder;
        switch (spoil) {
        case Spoil::Garbage:
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(20000, 'x'));
            file.close();
            break;
        case Spoil::Truncated:
            QVERIFY(file.resize(60));
            break;
        case Spoil::BitFlips: {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QByteArray header = file.read(100);
            for (int i = 16; i < 24; ++i)
                header[i] = char(header[i] ^ 0x5a);
            QVERIFY(file.seek(0));
            file.write(header);
            file.close();
            break;
        }
        case Spoil::Directory:
            QVERIFY(file.remove());
            QVERIFY(QDir().mkpath(record));
            break;
        case Spoil::Locked: {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
            holder->setDatabaseName(record);
            QVERIFY(holder->open());
            QSqlQuery lock(*holder);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            break;
        }
        case Spoil::ReadOnly:
            QVERIFY(mount.remount("ro"));
            break;
        case Spoil::DiskFull: {
            QFile filler(data + "filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, '\0');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            break;
        }
        }
        const QByteArray before = QFileInfo(record).isFile() && file.open(QIODevice::ReadOnly)
                                      ? file.readAll()
                                      : QByteArray();
        file.close();

        const qint64 from = TestServer::nextArticleNumber("local.test");
        const QStringList args{
            "--data-dir", data,  "--project", name,
            "--day",      "wed", "--ca-file", TestServer::innRoot() + "/etc/ca.pem"};
        QProcess process;
        process.start(PostProgram, args);
        const Outcome refused = finished(process);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(std::any_of(refused.lines.cbegin(), refused.lines.cend(),
                             [](const QString& line) {
                                 return line.startsWith("The post record cannot be opened: ") &&
                                        line.endsWith(". Nothing was posted.");
                             }),
                 qPrintable(refused.lines.join(u'\n')));
        QVERIFY(!refused.lines.contains("Logging on to newsgroup host."));
        const QString subject = p.Days[2].Messages[0].Subject.toString();
        for (const auto& [postedSubject, id] : TestServer::overview("local.test", from))
            QVERIFY(postedSubject != subject);
        if (QFileInfo(record).isFile() && file.open(QIODevice::ReadOnly))
            QCOMPARE(file.readAll(), before);
        file.close();

        if (spoil == Spoil::Garbage) {
            process.start(PostProgram, args + QStringList{"--no-record"});
            const Outcome posted = finished(process);
            QCOMPARE(posted.exitCode, 0);
            QVERIFY(posted.lines.contains("Article posted: " + subject + "<local.test>"));
        }
        if (holder) {
            holder->close();
            holder.reset();
            QSqlDatabase::removeDatabase("holder");
        }
    }

    // Two tarnwell-post at once, and a third writer (the window's part) meanwhile: every
    // row of each arrives whole.
    void bothProgramsWriteAtOnce() {
        QList<Message> messages;
        for (int i = 0; i < 6; ++i)
            messages << message("local.test", QStringLiteral("busy %1").arg(i));
        save(project("busy1", messages));
        save(project("busy2", messages));
        QProcess one, two;
        one.start(PostProgram, arguments("busy1"));
        two.start(PostProgram, arguments("busy2"));
        QVERIFY(one.waitForStarted() && two.waitForStarted());
        int written = 0;
        {
            PostRecord window(recordPath());
            QVERIFY2(window.opened(), qPrintable(window.opened().error));
            // A row every few milliseconds for as long as both programs run: a window
            // writes far less often, but a writer that never pauses would keep the
            // others waiting longer than the few seconds a run waits for the record.
            QTimer writer;
            QString writeFailed;
            connect(&writer, &QTimer::timeout, this, [&] {
                PostRow row;
                row.project = QStringLiteral("window");
                row.subject = QStringLiteral("row %1").arg(written);
                row.messageId = QStringLiteral("<w%1@record.test>").arg(written);
                if (const Result<qint64> added = window.addPost(row); added)
                    ++written;
                else
                    writeFailed = added.error;
            });
            writer.start(5);
            QTRY_VERIFY_WITH_TIMEOUT(!writeFailed.isEmpty() ||
                                         (one.state() == QProcess::NotRunning &&
                                          two.state() == QProcess::NotRunning && written >= 20),
                                     120000);
            writer.stop();
            QVERIFY2(writeFailed.isEmpty(), qPrintable(writeFailed));
        }
        const Outcome first = finished(one), second = finished(two);
        QVERIFY2(first.exitCode == 0, qPrintable(first.lines.join(u'\n')));
        QVERIFY2(second.exitCode == 0, qPrintable(second.lines.join(u'\n')));
        for (const QString& name : {QStringLiteral("busy1"), QStringLiteral("busy2")}) {
            const QList<PostRow> r = rows(name);
            QCOMPARE(r.size(), 6);
            for (int i = 0; i < 6; ++i) {
                QCOMPARE(r.at(i).outcome, PostOutcome::Accepted);
                QCOMPARE(r.at(i).subject, m_tag + QStringLiteral(" busy %1").arg(i));
            }
        }
        QCOMPARE(rows("window").size(), written);

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(recordPath());
        QVERIFY(db.open());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("integrity");
    }
};

QTEST_GUILESS_MAIN(TestCliRecord)
#include "tst_cli_record.moc"
