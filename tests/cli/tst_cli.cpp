/*
 * Runs the posting program as a child process against a live news server and compares its exit
 * status, output and log, and the articles the server then holds, with what is expected.
 * initTestCase() picks a tag unique to this run and saves the "weekly" project, and tests that
 * need something different save a changed copy under another name. run() starts the program and
 * takes the time stamps off its output. Before each test init() removes the log and clears the
 * per-user settings, so trust or security stored by one test does not reach the next. Exit status
 * 0 stands for success, 1 for a failed post or connection and 2 for a command line that cannot be
 * carried out.
 */
#include "support/ProgramRun.h"
#include "support/TestServer.h"

#include "common/ActionLog.h"
#include "nntp/ServerSettings.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The output in two forms: lines for comparing texts, out for checks on the raw stream, such as
// that it is empty or holds no password.
struct Outcome {
    int exitCode = -1;
    QStringList lines; // standard output, time stamps taken off
    QString out;
    QString err;
};

Message message(const QString& groups, const QString& subject, const QString& body) {
    return Message{groups, subject, body};
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_home; // the per-user settings that the program reads in these tests
    QString m_tag;        // makes this run's subjects unique on the server

    // The trailing slash matters: projectsFolder() and logPath() append to this directly.
    QString dataDir() const { return m_dir.path() + u'/'; }
    QString projectsFolder() const { return dataDir() + "projects/"; }
    QString logPath() const { return dataDir() + "log.txt"; }

    // Reads m_tag for its subjects, so the tag must be set before the first call. Callers get a
    // copy of their own to change.
    Project weekly() {
        Project p;
        p.Name = QStringLiteral("weekly");
        p.Config.Host = TestServer::plainHost();
        p.Config.UserName = TestServer::userName();
        p.Config.Password = TestServer::password();
        p.Config.SenderAddress = QStringLiteral("Cron <cron@poster.example>");
        p.Config.Organization = QStringLiteral("Cron Org");
        // Days count from Monday as 0, so index 2 is the day that "--day wed" selects.
        DaySlot& wed = p.Days[2];
        wed.Messages = {message("local.test", m_tag + " first", "one\r\n"),
                        message("local.test", m_tag + " second", "two\r\n"),
                        message("local.test", m_tag + " third", "three\r\n")};
        // The number before "<" picks the message, counted from 1, and the order differs from that
        // of the list. The articles must go out as second, third, first, so posting in list order
        // would show. The "x" matches no subject, which shows that the subject comes from the
        // message.
        wed.Batch = {"2<x>local.test", "3<x>local.test", "1<x>local.test"};
        return p;
    }

    void save(const Project& p) {
        QVERIFY(SaveProject(p, projectsFolder(), [](const QString&) {}).ok);
    }

    // Waits for the program to end. Stamps::Required goes with output in which every line carries
    // a time stamp; the raw text stays available in out.
    Outcome run(const QStringList& arguments) {
        const ProgramOutcome p = runProgram(PostProgram, arguments);
        return {p.exitCode, unstampedLines(p.out, Stamps::Required), p.out, p.err};
    }

    // Returns a new list each time, so callers append their own options with <<. The CA file lets
    // the program verify the test server's certificate; trustFingerprint() builds its arguments
    // without it.
    QStringList common(const QString& project = QStringLiteral("weekly")) {
        return {"--data-dir", dataDir(),   "--project",
                project,      "--ca-file", TestServer::innRoot() + "/etc/ca.pem"};
    }

    // For comparing a project before and after a run byte by byte. A file that cannot be opened
    // gives an empty array.
    QByteArray projectBytes(const QString& name = QStringLiteral("weekly")) {
        QFile f(projectFilePath(projectsFolder(), name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_home.isValid());
        // Comes before init() opens QSettings for the first time, so that neither this process nor
        // the child touches the settings of the real user.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path())); // the child's too
        QVERIFY(QDir().mkpath(projectsFolder()));
        QVERIFY(QFile::exists(PostProgram));
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
        m_tag = TestServer::uniqueTag(QStringLiteral("cli"));
        // Has to follow the choice of m_tag, which becomes part of the stored subjects.
        save(weekly());
    }
    void init() {
        // Without this the checks that a run writes no log would find the log of an earlier test.
        QFile::remove(logPath());
        QSettings(QStringLiteral("TWL"), QStringLiteral("TWL")).clear();
    }

    // Wednesday's batch goes out in batch order, each line stamped on stdout and
    // logged; the server holds the articles in that order; the project is untouched.
    void dayBatch() {
        const QByteArray before = projectBytes();
        // Taken before the run, so that the overview read later starts at the first article this
        // run can have posted.
        const qint64 from = TestServer::nextArticleNumber("local.test");
        const Outcome o = run(common() << "--day"
                                       << "wed");
        QCOMPARE(o.exitCode, 0);
        QVERIFY2(o.err.isEmpty(), qPrintable(o.err));
        // Thirteen lines in the end: three for the log-on, two for each of the three articles, and
        // four to close.
        QStringList expected{"Starting batch process.", "Logging on to newsgroup host.",
                             "Connected to newsgroup host!"};
        for (const char* which : {" second", " third", " first"})
            expected << "Attempting to post article..."
                     << "Article posted: " + m_tag + which + "<local.test>";
        expected << "Batch completed."
                 << "Articles accepted: 3, refused: 0, unknown: 0."
                 << "Disconnecting..."
                 << "Disconnected from newsgroup host.";
        QCOMPARE(o.lines, expected);

        const LogLines log = readLog(logPath());
        QVERIFY(log.ok);
        QCOMPARE(log.lines.size(), expected.size());
        // A log line is the same text in quotes followed by more, so only its beginning is
        // compared, up to the space after the text.
        for (qsizetype i = 0; i < expected.size(); ++i)
            QVERIFY(log.lines.at(i).startsWith(u'"' + expected.at(i) + u' '));

        QStringList subjects;
        QStringList ids;
        for (const auto& [subject, id] : TestServer::overview("local.test", from)) {
            // The group may hold articles of other senders, which lack the tag. Subjects ending in
            // "only" belong to oneMessage(), which shares the tag.
            if (subject.startsWith(m_tag) && !subject.endsWith("only")) {
                subjects << subject;
                ids << id;
            }
        }
        QCOMPARE(subjects, (QStringList{m_tag + " second", m_tag + " third", m_tag + " first"}));
        const std::optional<QByteArray> article = TestServer::readArticle(ids.first());
        QVERIFY(article);
        QCOMPARE(TestServer::headerValue(*article, "From"),
                 QByteArray("Cron <cron@poster.example>"));
        QCOMPARE(TestServer::headerValue(*article, "Organization"), QByteArray("Cron Org"));
        QCOMPARE(projectBytes(), before);
    }

    void oneMessage() {
        Project p = weekly();
        p.Name = QStringLiteral("single");
        // Index 1 is the message that "--message 2" selects, since the option counts from 1. The
        // call also covers the "--day=" form and a day in capitals.
        p.Days[2].Messages[1].Subject = m_tag + " only";
        save(p);
        const qint64 from = TestServer::nextArticleNumber("local.test");
        const Outcome o = run(common("single") << "--day=WED"
                                               << "--message"
                                               << "2");
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.lines,
                 (QStringList{"Posting single message.", "Logging on to newsgroup host.",
                              "Connected to newsgroup host!", "Attempting to post article...",
                              "Article posted: " + m_tag + " only<local.test>", "Disconnecting...",
                              "Disconnected from newsgroup host."}));
        int found = 0;
        // The comparison adds 1 for a match and 0 otherwise, so an article posted twice would give
        // 2.
        for (const auto& article : TestServer::overview("local.test", from))
            found += article.first == m_tag + " only";
        QCOMPARE(found, 1);
    }

    // The articles as they would go out; nothing is sent or logged, no password shows.
    void dryRun() {
        const Outcome o = run(common() << "--day"
                                       << "wed"
                                       << "--dry-run");
        QCOMPARE(o.exitCode, 0);
        QVERIFY(!o.out.contains(TestServer::password()));
        QVERIFY(!o.out.contains("Logging on"));
        QVERIFY(!QFile::exists(logPath()));
        // The heading stands before each article, so the split leaves an empty piece in front,
        // which SkipEmptyParts drops. Any text before the first heading would count as a fourth
        // piece and fail the size check.
        const QStringList articles = o.out.split(
            QRegularExpression("--- Article \\d of 3 \\(not sent\\) ---\n"), Qt::SkipEmptyParts);
        QCOMPARE(articles.size(), 3);
        // In batch order like the subjects below: message 2 has the body "two", message 3 "three"
        // and message 1 "one".
        const QStringList bodies{"two", "three", "one"};
        for (int i = 0; i < 3; ++i) {
            const QString& a = articles.at(i);
            QVERIFY2(a.contains("\nSubject: " + m_tag + " " +
                                QStringList{"second", "third", "first"}.at(i) + "\n"),
                     qPrintable(a));
            // From may be the very first header, and then no line break comes before it.
            QVERIFY(a.startsWith("From: Cron <cron@poster.example>\n") ||
                    a.contains("\nFrom: Cron <cron@poster.example>\n"));
            QVERIFY(a.contains("\nNewsgroups: local.test\n"));
            QVERIFY(a.contains("\nOrganization: Cron Org\n"));
            // The part after the @ is the domain of the project's sender address, poster.example.
            QVERIFY(QRegularExpression("\nMessage-ID: <\\d{6}\\.[a-z2-7]{24}@poster\\.example>\n")
                        .match(a)
                        .hasMatch());
            QVERIFY(QRegularExpression(
                        "\nDate: \\w{3}, \\d\\d \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\n")
                        .match(a)
                        .hasMatch());
            // The blank line ends the headers, so this finds the text at the start of the body and
            // not in a header.
            QVERIFY2(a.contains("\n\n" + bodies.at(i) + "\n"), qPrintable(a));
        }
    }

    // A line that ends in bare CRs and a line starting with "." show as they go on the
    // wire, before dot-stuffing: every break a line break, no CR left to overwrite text.
    void dryRunShowsTheWireText() {
        Project p = weekly();
        p.Name = QStringLiteral("trailer");
        // The lone CR after "first" and the CR LF after ".dot line" are one break each. The three
        // CRs after "last" are three breaks, so two empty lines come before "<=><=>". The body
        // does not end in a break, yet the output must.
        p.Days[0].Messages = {message("local.test", "s", "first\r.dot line\r\nlast\r\r\r<=><=>")};
        p.Days[0].Batch = {"1<s>local.test"};
        save(p);
        const Outcome o = run(common("trailer") << "--day"
                                                << "mon"
                                                << "--dry-run");
        QCOMPARE(o.exitCode, 0);
        QVERIFY(!o.out.contains(u'\r'));
        QVERIFY2(o.out.endsWith("\n\nfirst\n.dot line\nlast\n\n\n<=><=>\n"), qPrintable(o.out));
    }

    // The test CA is not trusted here: the certificate is refused and named by its
    // fingerprint; trusted by that fingerprint the post goes out; trusted by another,
    // the refusal names both.
    void trustFingerprint_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("implicit TLS") << TestServer::tlsHost();
        QTest::newRow("STARTTLS") << TestServer::starttlsHost();
    }
    void trustFingerprint() {
        QFETCH(QString, host);
        // Read from the server's own certificate file, so the expected fingerprint does not depend
        // on what the program reports.
        const QString server = certificateFingerprint(
            QSslCertificate::fromPath(TestServer::innRoot() + "/etc/cert.pem").value(0));
        // A well-formed fingerprint of a real certificate, the CA's, that is not the one the
        // server shows.
        const QString other = certificateFingerprint(TestServer::caCertificates().value(0));
        QVERIFY(!server.isEmpty());
        Project p = weekly();
        p.Name = QStringLiteral("pinned");
        p.Config.Host = host;
        // Each row posts an article of its own: the same text the same day is the
        // same article, which the server would take once.
        const QString subject = m_tag + " pinned " + QTest::currentDataTag();
        p.Days[3].Messages = {message("local.test", subject, "p\r\n")};
        p.Days[3].Batch = {"1<x>local.test"};
        save(p);
        // No --ca-file here: with it the certificate would verify and no fingerprint would be
        // needed.
        const QStringList base{"--data-dir", dataDir(), "--project", "pinned", "--day", "thu"};

        Outcome o = run(base);
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.lines.last().contains("Secure connection failed: ") &&
                     o.lines.last().contains(server),
                 qPrintable(o.out));

        // The same fingerprint in lower case and without colons must be accepted as well.
        o = run(base + QStringList{"--trust-fingerprint", server.toLower().remove(u':')});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.lines.contains("Article posted: " + subject + "<local.test>"));

        o = run(base + QStringList{"--trust-fingerprint", other});
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.out.contains(server) && o.out.contains(other), qPrintable(o.out));

        // Trusted in the program (the per-user settings): the same without the option.
        trustCertificate(QStringLiteral("localhost"), server);
        // The article is on the server since the second run, so this run offers it again, and
        // status 0 is the result that counts.
        o = run(base);
        QCOMPARE(o.exitCode, 0);
    }

    // Security "None" for the host: the log-on waits for --allow-plain-login.
    void plainLogOn() {
        // The temporary QSettings writes its change out at the end of the statement, before run()
        // starts the program that reads it. The key holds the host as the project names it,
        // without a port.
        QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
            .setValue(QStringLiteral("servers/127.0.0.1/security"), QStringLiteral("none"));
        Project p = weekly();
        p.Name = QStringLiteral("plain");
        p.Days[4].Messages = {message("local.test", m_tag + " plain", "p\r\n")};
        p.Days[4].Batch = {"1<x>local.test"};
        save(p);
        Outcome o = run(common("plain") << "--day"
                                        << "fri");
        QCOMPARE(o.exitCode, 1);
        // The last line must say that the password was not sent and name the option that would
        // permit it.
        QVERIFY2(o.lines.last().contains("Log-on stopped before the password was sent"),
                 qPrintable(o.out));
        QVERIFY(o.lines.last().contains("--allow-plain-login"));
        o = run(common("plain") << "--day"
                                << "fri"
                                << "--allow-plain-login");
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.lines.contains("Article posted: " + m_tag + " plain<local.test>"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Leaves out --ca-file, because these runs are to end before any connection.
        const QStringList base{"--data-dir", dataDir()};
        QTest::newRow("unknown option")
            << (base + QStringList{"--project", "weekly", "--loud"}) << "unknown option --loud";
        QTest::newRow("option without value")
            << (base + QStringList{"--day"}) << "--day needs a value";
        QTest::newRow("bad day") << (base + QStringList{"--project", "weekly", "--day", "someday"})
                                 << "bad day";
        QTest::newRow("message zero")
            << (base + QStringList{"--project", "weekly", "--message", "0"})
            << "bad message number";
        // Wednesday has three messages, so 4 is the first number past the end; 0 in the row above
        // is the one before the start.
        QTest::newRow("message out of range")
            << (base + QStringList{"--project", "weekly", "--day", "wed", "--message", "4"})
            << "message 4 is out of range";
        QTest::newRow("missing project")
            << (base + QStringList{"--project", "nosuch"}) << "no project named \"nosuch\"";
        QTest::newRow("bad fingerprint")
            << (base + QStringList{"--project", "weekly", "--trust-fingerprint", "AB:CD"})
            << "bad fingerprint \"AB:CD\"";
        QTest::newRow("empty host")
            << (base + QStringList{"--project", "nohost", "--day", "wed"}) << "no news server host";
    }
    void usageErrors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // Saved for every row although one row names it: its unchanged bytes also show that a
        // refused command line writes to no project.
        Project nohost = weekly();
        nohost.Name = QStringLiteral("nohost");
        nohost.Config.Host.clear();
        save(nohost);
        const QByteArray before = projectBytes("nohost");

        const Outcome o = run(arguments);
        QCOMPARE(o.exitCode, 2);
        QVERIFY(o.out.isEmpty());
        // One line break in all, so the error is a single line with no usage text after it.
        QCOMPARE(o.err.count(u'\n'), 1);
        QVERIFY2(o.err.startsWith("tarnwell-post: ") && o.err.contains(message), qPrintable(o.err));
        // Asking for a project that does not exist must not create it.
        QVERIFY(!QFile::exists(projectFilePath(projectsFolder(), "nosuch")));
        QVERIFY(!QFile::exists(logPath()));
        QCOMPARE(projectBytes("nohost"), before);
    }

    void help() {
        const Outcome o = run({"--help"});
        QCOMPARE(o.exitCode, 0);
        QVERIFY(o.out.startsWith("Usage: tarnwell-post [--data-dir DIR] [--project NAME]"));
    }

    // A refused article or a failed connection: exit status 1.
    void failures() {
        Project p = weekly();
        p.Name = QStringLiteral("refused");
        // The group is one in which the server takes no posts. The batch line "1<x>y" names
        // neither this group nor the subject; its number alone leads to the message.
        p.Days[6].Messages = {message("local.noposting", m_tag + " refused", "r\r\n")};
        p.Days[6].Batch = {"1<x>y"};
        save(p);
        Outcome o = run(common("refused") << "--day"
                                          << "sun");
        QCOMPARE(o.exitCode, 1);
        QVERIFY(o.lines.contains("Articles accepted: 0, refused: 1, unknown: 0."));

        // Listening without a port number lets the system choose a free one. Once the socket is
        // closed nothing answers there, so the connection is refused at once and no time limit has
        // to run out.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        p.Name = QStringLiteral("unreachable");
        p.Config.Host = QStringLiteral("127.0.0.1:%1").arg(port);
        save(p);
        // Reuses Sunday's batch from above, but the run ends before any article is tried.
        o = run(common("unreachable") << "--day"
                                      << "sun");
        QCOMPARE(o.exitCode, 1);
        QVERIFY(o.lines.last().startsWith("Connection failed! Check config settings. "));
        QVERIFY(!o.out.contains(TestServer::password()));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
