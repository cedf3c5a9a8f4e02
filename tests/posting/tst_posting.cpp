/*
 * Opens the posting window on small projects, lets its worker hold the conversation with a news
 * server, and compares three accounts of the run: the status lines shown, the lines in the log and
 * the articles the server holds. runWindow() plays one opening from show to "Exit" and returns a
 * WindowRun, which verifyLogged() and verifyOnServer() check. Showing the window is what starts
 * the run, so options and hooks are set before that. The worker posts from a thread of its own,
 * and tests turn the window's event loop to hear from it. Tests share one data folder, which
 * init() clears of the log and the post record.
 */
#include "support/DialogHelper.h"
#include "support/FakeNewsServer.h"
#include "support/KeyboardChecks.h"
#include "support/TestServer.h"

#include "common/ActionLog.h"
#include "posting/ui/BulkPostConfirm.h"
#include "posting/ui/PostingWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using KeyboardChecks::plainCaption;

namespace {

// Matches a tail such as " 14:05:09 03-07-2025", with the blank before it. The anchor at the end
// keeps a time inside a subject from being taken for the stamp.
const QRegularExpression stampAtEnd(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d \\d\\d-\\d\\d-\\d{4}$"));

// "Disconnecting... 14:05:09 03-07-2025" gives "Disconnecting...". A line without a stamp gets a
// prefix no expected text has, so a missing stamp fails the comparison instead of passing unseen.
QString unstamped(QString line) {
    const QRegularExpressionMatch m = stampAtEnd.match(line);
    return m.hasMatch() ? line.left(m.capturedStart()) : QStringLiteral("NO STAMP: ") + line;
}

QStringList unstamped(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out << unstamped(line);
    return out;
}

// The local offset in the form a Date header uses: 19800 seconds are 330 minutes and give "+0530".
// The sign is chosen apart from the hours, because at -30 minutes the hours are 0 and would lose
// it.
QString localZone() {
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    return QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                             std::abs(offset) % 60);
}

Message message(const QString& groups, const QString& subject, const QString& body) {
    return Message{groups, subject, body};
}

// What one opening of Form10 showed, logged and posted.
struct WindowRun {
    QStringList lines; // without time stamps
    QStringList stampedLines;
    // Filled from postFinished by its ok flag, in the order the posts ended.
    QList<ArticleFields> accepted;
    // Holds the posts that ended with ok false, which is wider than the run's own "refused" count:
    // a post cut off by "Stop" lands here while the status line still says "refused: 0".
    QList<ArticleFields> refused;
    // Starts as the failing value. runWindow() clears it before the run and sets it again if
    // "Exit" is found enabled once the run has connected.
    bool exitEnabledWhileWorking = true;
};

} // namespace

class TestPosting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the tests, which all use its data folder; a test that needs another folder works
    // on a copy.
    ProgramState m_state;

    QString logPath() const { return m_state.dataFile(QStringLiteral("log.txt")); }

    // Has to be called before the window is shown, because showing it starts the run that uses
    // these options.
    static void trustTestServer(PostingWindow& window) {
        window.run().clientOptions().caCertificates = TestServer::caCertificates();
        window.run().clientOptions().timeoutMs = 10000;
    }

    // A project that can log on and post to the plain port. The domain of the sender address
    // matters: the run builds its Message-IDs with it, so these end in "@poster.example>".
    Project serverProject() {
        Project project;
        project.Config.Host = TestServer::plainHost();
        project.Config.UserName = TestServer::userName();
        project.Config.Password = TestServer::password();
        project.Config.SenderAddress = QStringLiteral("Tester <tester@poster.example>");
        project.Config.Organization = QStringLiteral("Test Org");
        return project;
    }

    // Opens Form10 for the request, lets it run to its end and presses "Exit".
    // onWindow runs once the window exists (before it is shown).
    WindowRun runWindow(Project& project, const PostingRequest& request,
                        const std::function<void(PostingWindow&)>& onWindow = {},
                        PostingWindow::HostCheck requireHost = {}) {
        // Declared before the window, so it is still there while the window, whose connections
        // write to it by reference, is being used.
        WindowRun record;
        PostingWindow window(project, m_state, request, std::move(requireHost));
        trustTestServer(window);
        window.run().setRandomDraw(RandomDraw(99));
        auto* exitButton = DialogHelper::find<QPushButton>(&window, "Command2");
        // The window is the context object, so these calls arrive on its thread through the event
        // loop and record needs no lock, although the posts end on the run's thread.
        connect(
            &window.run(), &PostingWorker::postFinished, &window,
            [&](const ArticleFields& a, bool ok) { (ok ? record.accepted : record.refused) << a; });
        // The "Connected" line serves as a moment when the run is surely under way. A run that
        // does not get that far leaves the flag false, so the flag says something about connected
        // runs alone.
        connect(&window.run(), &PostingWorker::statusLines, &window, [&](const QStringList& lines) {
            if (unstamped(lines).contains(QLatin1String("Connected to newsgroup host!")) &&
                exitButton->isEnabled())
                record.exitEnabledWhileWorking = true;
        });
        record.exitEnabledWhileWorking = false;
        // Called before show(), so connections made by the hook are in place before the run's
        // first signal.
        if (onWindow)
            onWindow(window);
        window.show();
        // qWaitFor() turns the event loop, without which the window would hear nothing from the
        // run. qFail() marks the test as failed but does not leave this function, so the record is
        // still filled and returned.
        if (!QTest::qWaitFor([&] { return window.run().hasEnded(); }, 30000))
            QTest::qFail("the posting run did not end", __FILE__, __LINE__);
        record.stampedLines = window.statusLines();
        record.lines = unstamped(record.stampedLines);
        if (exitButton->isEnabled())
            exitButton->click();
        // Reached as well when "Exit" stayed locked and was not clicked: the window is then still
        // visible.
        if (window.isVisible())
            QTest::qFail("Exit did not close the posting window", __FILE__, __LINE__);
        return record;
    }

    // The log holds the run's lines, quoted, in order, after what it held before.
    void verifyLogged(const WindowRun& record, const QStringList& before) {
        const LogLines log = readLog(logPath());
        // A failed check in this helper returns from the helper alone. The calling test goes on,
        // already marked as failed.
        QVERIFY(log.ok);
        // The run appends to the log, so older lines must stand unchanged in front of its own.
        QCOMPARE(log.lines.mid(0, before.size()), before);
        QStringList expected;
        for (const QString& line : record.lines)
            expected << u'"' + line;
        QStringList got;
        for (const QString& line : log.lines.mid(before.size())) {
            QVERIFY2(line.endsWith(u'"'), qPrintable(line));
            // A logged line is the status line and its stamp inside quotes. Dropping the last
            // quote and then the stamp turns "\"Disconnecting... 14:05:09 03-07-2025\"" into
            // "\"Disconnecting...", which is why the expected lines carry an opening quote and no
            // closing one.
            got << unstamped(line.chopped(1));
        }
        QCOMPARE(got, expected);
    }

    // The article as the server holds it, checked against what the run composed.
    QByteArray readBack(const ArticleFields& a) {
        // An article that is not found fails the test here and comes back empty, which callers
        // have to expect, since the failure does not stop them.
        const std::optional<QByteArray> article = TestServer::readArticle(a.MessageId);
        if (!article) {
            QTest::qFail(
                qPrintable(QStringLiteral("article %1 is not on the server").arg(a.MessageId)),
                __FILE__, __LINE__);
            return {};
        }
        return *article;
    }

    void verifyOnServer(const ArticleFields& a) {
        const QByteArray article = readBack(a);
        QVERIFY(!article.isEmpty());
        QCOMPARE(TestServer::headerValue(article, "Message-ID"), a.MessageId.toLatin1());
        // The id must be six digits, a dot, 24 characters from a to z and 2 to 7, and a domain, in
        // angle brackets. A second "@", a blank or a bracket inside the domain fails the match.
        QVERIFY(QRegularExpression(QStringLiteral("^<\\d{6}\\.[a-z2-7]{24}@[^@<> ]+>$"))
                    .match(a.MessageId)
                    .hasMatch());
        QCOMPARE(TestServer::headerValue(article, "From"), a.From.toUtf8());
        QCOMPARE(TestServer::headerValue(article, "Newsgroups"), a.Newsgroups.toUtf8());
        QCOMPARE(TestServer::headerValue(article, "Subject"), a.Subject.toUtf8());
        // Header0 holds the whole header line while headerValue() gives the value alone, so the
        // name is put back before comparing.
        QCOMPARE("Organization: " + TestServer::headerValue(article, "Organization"),
                 a.Header0.toUtf8());
        // The zone alone is checked: the header must end in the local offset, such as " +0200".
        // The time of day is left out, as it is not known to the second.
        QVERIFY2(TestServer::headerValue(article, "Date").endsWith(" " + localZone().toLatin1()),
                 TestServer::headerValue(article, "Date").constData());
    }

private slots:
    // A failure here keeps Qt Test from running the tests, so a missing server is reported once,
    // with its reason.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_state.DataDirectory = m_dir.path() + u'/';
        QString why;
        QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    }
    // Runs before each test function. With the log gone, a test can pass an empty list as the
    // lines held before its run.
    void init() {
        QFile::remove(logPath());
        // A run looks up the posts an earlier one left unsettled; each test starts clean.
        QFile::remove(PostRecord::pathIn(m_state.DataDirectory));
    }

    // The window asks for a host first; then one message goes out with the trailer.
    void singlePost() {
        Project project = serverProject();
        const QString host = project.Config.Host;
        // An empty host is what makes the window call its host check; the name is kept aside for
        // the check to give back.
        project.Config.Host.clear();
        // Switches on the random trailer that the body check at the end looks for.
        project.Config.AddRandomCharacters = 1;
        int asked = 0;
        PostingRequest request{PostingMode::Single, 0,
                               message("local.test", "Single post", "Line one\r\n.dot line\r\n")};
        QStringList before{"\"an older line\""};
        QVERIFY(writeLog(logPath(), before).ok);

        // Plays the user who fills in the host. The project is changed before then(true) is
        // called, because the run that this answer lets go on needs the host.
        const WindowRun r = runWindow(project, request, {}, [&](std::function<void(bool)> then) {
            ++asked;
            project.Config.Host = host;
            then(true);
        });
        QCOMPARE(asked, 1);
        QCOMPARE(r.lines,
                 (QStringList{"Posting single message.", "Logging on to newsgroup host.",
                              "Connected to newsgroup host!", "Attempting to post article...",
                              "Article posted: Single post<local.test>", "Disconnecting...",
                              "Disconnected from newsgroup host."}));
        QVERIFY(!r.exitEnabledWhileWorking);
        verifyLogged(r, before);
        QCOMPARE(r.accepted.size(), 1);
        verifyOnServer(r.accepted.first());
        QCOMPARE(r.accepted.first().From, project.Config.SenderAddress);
        QCOMPARE(r.accepted.first().Header0, QStringLiteral("Organization: Test Org"));
        // The domain comes from the sender address, not from the news server's host.
        QVERIFY(r.accepted.first().MessageId.endsWith(QLatin1String("@poster.example>")));

        // The trailer's bare CRs arrive as line breaks: 4 to 8 of them, then 20 marks.
        const QByteArray body = TestServer::body(readBack(r.accepted.first()));
        QVERIFY2(QRegularExpression(QStringLiteral("^Line one\\r\\n\\.dot line\\r\\n(\\r\\n){4,8}"
                                                   "[<=>]{20}\\r\\n$"))
                     .match(QString::fromLatin1(body))
                     .hasMatch(),
                 body.toPercentEncoding().constData());
    }

    // A subject with line breaks: the status line stays one line, as the log's does.
    void subjectLineBreaksShowAsBlanks() {
        Project project = serverProject();
        const WindowRun r =
            runWindow(project, {PostingMode::Single, 0,
                                message("local.test", "Two\r\nlines\nhere", "b\r\n")});
        QCOMPARE(r.accepted.size(), 1);
        // Each CR and each LF becomes one blank, so the CRLF after "Two" leaves two blanks and the
        // lone LF after "lines" leaves one.
        QVERIFY2(r.lines.contains(QStringLiteral("Article posted: Two  lines here<local.test>")),
                 qPrintable(r.lines.join(u'|')));
        // The stamped lines are looked at because they are the text the window shows. A break left
        // in the log would also split one entry in two and upset verifyLogged().
        for (const QString& line : r.stampedLines)
            QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));
        verifyLogged(r, {});
    }

    // Entries post in list order by their number; the server refuses the second
    // (a group that takes no posts) and the run goes on with the third.
    void batchGoesOnAfterARefusal() {
        Project project = serverProject();
        project.Config.UseRandomLists = 1;
        project.Senders = {"one@first.example", "two@second.example"};
        project.Organizations = {"Org A", "Org B"};
        DaySlot& tuesday = project.Days[1];
        tuesday.Messages = {message("local.test", "Batch msg 1", "b1\r\n"),
                            message("local.noposting", "Batch msg 2", "b2\r\n"),
                            message("local.test2", "Batch msg 3", "b3\r\n")};
        // The number before "<" picks the message, counted from 1; the text after it is not what
        // gets posted. The second entry has a stale subject and group, yet Batch msg 2 goes to
        // local.noposting, as the refused article shows below.
        tuesday.Batch = {"3<Batch msg 3>local.test2", "2<stale subject>x",
                         "1<Batch msg 1>local.test"};

        const WindowRun r = runWindow(project, {PostingMode::DayBatch, 1, {}});
        // Three opening lines, an attempt and an outcome for each of three entries, then the
        // completion, the counts and two lines of goodbye: 3 + 6 + 4 = 13.
        QCOMPARE(r.lines.size(), 13);
        QCOMPARE(r.lines.mid(0, 6),
                 (QStringList{"Starting batch process.", "Logging on to newsgroup host.",
                              "Connected to newsgroup host!", "Attempting to post article...",
                              "Article posted: Batch msg 3<local.test2>",
                              "Attempting to post article..."}));
        // The text after 441 is the server's own wording, so the number alone is compared.
        QVERIFY2(r.lines.at(6).startsWith("Returned Error: 441 "), qPrintable(r.lines.at(6)));
        QCOMPARE(
            r.lines.mid(7),
            (QStringList{"Attempting to post article...", "Article posted: Batch msg 1<local.test>",
                         "Batch completed.", "Articles accepted: 2, refused: 1, unknown: 0.",
                         "Disconnecting...", "Disconnected from newsgroup host."}));
        verifyLogged(r, {});

        QCOMPARE(r.accepted.size(), 2);
        QCOMPARE(r.refused.size(), 1);
        QCOMPARE(r.refused.first().Subject, QStringLiteral("Batch msg 2"));
        // The refused article's id counts too: three attempts must give three different ids.
        QSet<QString> ids{r.refused.first().MessageId};
        for (const ArticleFields& a : r.accepted) {
            verifyOnServer(a);
            QVERIFY(project.Senders.contains(a.From));
            QVERIFY(a.MessageId.endsWith(a.From.section(u'@', 1) + u'>'));
            QVERIFY(
                QStringList({"Organization: Org A", "Organization: Org B"}).contains(a.Header0));
            ids << a.MessageId;
        }
        QCOMPARE(ids.size(), 3);
    }

    // "Stop" while the second of three posts waits: the run says so, that post is
    // not counted as taken, the third never starts, and the run still says goodbye.
    void batchStopped() {
        Project project = serverProject();
        DaySlot& day = project.Days[4];
        day.Messages = {message("local.test", "Stop 1", "s1\r\n"),
                        message("local.test", "Stop 2", "s2\r\n"),
                        message("local.test", "Stop 3", "s3\r\n")};
        day.Batch = {"1<Stop 1>local.test", "2<Stop 2>local.test", "3<Stop 3>local.test"};

        const WindowRun r =
            runWindow(project, {PostingMode::DayBatch, 4, {}}, [](PostingWindow& w) {
                // Asked for on the run's thread as the first post ends, so the request
                // is waiting there when the second post starts to wait for its reply.
                auto stopped = std::make_shared<bool>(false);
                // The direct connection runs the lambda inside the signal, on the run's own
                // thread. Queued, the stop could come after the second post had already had its
                // answer, and the lines expected below would not be certain.
                connect(
                    &w.run(), &PostingWorker::postFinished, &w.run(),
                    [&w, stopped](const ArticleFields&, bool) {
                        // The second post also ends with postFinished when it is cut off; the flag
                        // keeps that from asking for another stop.
                        if (!std::exchange(*stopped, true))
                            w.run().stop();
                    },
                    Qt::DirectConnection);
            });
        QCOMPARE(r.accepted.size(), 1);
        // The interrupted post is reported with ok false and so lands in this list, although the
        // run's own line below counts no refusal.
        QCOMPARE(r.refused.size(), 1);
        QCOMPARE(
            r.lines.mid(0, 6),
            (QStringList{"Starting batch process.", "Logging on to newsgroup host.",
                         "Connected to newsgroup host!", "Attempting to post article...",
                         "Article posted: Stop 1<local.test>", "Attempting to post article..."}));
        QCOMPARE(r.lines.at(6), QStringLiteral("User aborted!"));
        QVERIFY(r.lines.at(7).startsWith("Error during post! "));
        // The second article went out or not, depending on where the stop found it;
        // either way it is not counted as taken.
        QVERIFY2(r.lines.at(8).startsWith("Articles accepted: 1, refused: 0, unknown: "),
                 qPrintable(r.lines.at(8)));
        // The goodbye follows the counts directly. A stopped batch has no "Batch completed." line
        // and no third attempt.
        QCOMPARE(r.lines.mid(9),
                 (QStringList{"Disconnecting...", "Disconnected from newsgroup host."}));
        verifyLogged(r, {});
        verifyOnServer(r.accepted.first());
    }

    // The work groups replace the group of the message, so "ignored.group" must not show up. Every
    // group gets an article of its own, not one article sent to three groups, which is why three
    // different ids are expected.
    void bulkToThreeWorkGroups() {
        Project project = serverProject();
        project.WorkGroups = {"local.test", "local.test2", "local.test3"};
        const WindowRun r = runWindow(
            project, {PostingMode::Bulk, 0, message("ignored.group", "Bulk subject", "bulk\r\n")});
        QStringList expected{"STARTING BULK WORK NEWSGROUPS POST!", "Logging on to newsgroup host.",
                             "Connected to newsgroup host!"};
        for (const QString& g : project.WorkGroups)
            expected << "Attempting to post article..."
                     << "Article posted: Bulk subject<" + g + ">";
        // Appended once, after the loop: the counts cover the whole bulk run, not a single group.
        expected << "BULK POST COMPLETED!!!"
                 << "Articles accepted: 3, refused: 0, unknown: 0."
                 << "Disconnecting..."
                 << "Disconnected from newsgroup host.";
        QCOMPARE(r.lines, expected);
        verifyLogged(r, {});
        QSet<QString> ids;
        for (const ArticleFields& a : r.accepted) {
            verifyOnServer(a);
            ids << a.MessageId;
        }
        QCOMPARE(ids.size(), 3);
    }

    // With nothing to post the run still logs on and says goodbye, but gives neither the
    // completion line nor the counts.
    void bulkWithoutWorkGroups() {
        Project project = serverProject();
        const WindowRun r =
            runWindow(project, {PostingMode::Bulk, 0, message("", "Nothing", "nothing\r\n")});
        QCOMPARE(r.lines,
                 (QStringList{"STARTING BULK WORK NEWSGROUPS POST!",
                              "Logging on to newsgroup host.", "Connected to newsgroup host!",
                              "Disconnecting...", "Disconnected from newsgroup host."}));
        QVERIFY(r.accepted.isEmpty() && r.refused.isEmpty());
    }

    // Without a sender address the server would refuse every article: the window says
    // where to set one and never connects.
    void noSenderAddressPostsNothing_data() {
        // An address of blanks has to be treated like an empty one, though it is not an empty
        // string.
        QTest::addColumn<QString>("sender");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void noSenderAddressPostsNothing() {
        QFETCH(QString, sender);
        Project project = serverProject();
        project.Config.SenderAddress = sender;
        // Built by hand rather than through runWindow(), whose steps are meant for a run that
        // starts and ends.
        PostingWindow window(project, m_state,
                             {PostingMode::Single, 0, message("local.test", "s", "b")}, {});
        window.show();
        auto* exitButton = DialogHelper::find<QPushButton>(&window, "Command2");
        QTRY_VERIFY(!window.statusLines().isEmpty());
        QVERIFY2(window.statusLines().first().startsWith(NoSenderAddressText),
                 qPrintable(window.statusLines().join(u'\n')));
        // The message must name the place and the field where the address is set, or the user
        // would learn that nothing was posted but not how to go on.
        QVERIFY(NoSenderAddressText.contains("Config") &&
                NoSenderAddressText.contains("\"Email Address\""));
        // The hint stands alone: even the opening line "Posting single message." would mean that a
        // run had begun.
        QCOMPARE(window.statusLines().size(), 1);
        QVERIFY(!window.run().hasStarted());
        QVERIFY(exitButton->isEnabled());
        exitButton->click();
        QVERIFY(!window.isVisible());
    }

    // A refused log-on ends the run without a disconnect, and the password shows nowhere.
    void wrongPassword() {
        // A password found nowhere else, so that a hit in the log or the window can only be a
        // leak.
        Project project = serverProject();
        project.Config.Password = QStringLiteral("Wrong-Secret-77");
        project.Days[0].Messages = {message("local.test", "Never", "never\r\n")};
        project.Days[0].Batch = {"1<Never>local.test"};
        const WindowRun r = runWindow(project, {PostingMode::DayBatch, 0, {}});
        QCOMPARE(r.lines.mid(0, 2),
                 (QStringList{"Starting batch process.", "Logging on to newsgroup host."}));
        QVERIFY2(r.lines.at(2).startsWith("Returned Error: 481 "), qPrintable(r.lines.at(2)));
        QVERIFY2(r.lines.last().startsWith("Connection failed! Check config settings. "),
                 qPrintable(r.lines.last()));
        // The opening, the log-on, the server's 481 and the failed connection. No article was
        // attempted, so both lists stay empty as well.
        QCOMPARE(r.lines.size(), 4);
        QVERIFY(r.accepted.isEmpty() && r.refused.isEmpty());
        verifyLogged(r, {});
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Searches the raw bytes of the file, so that a leak outside well-formed log lines is
        // found too.
        QVERIFY(!log.readAll().contains("Wrong-Secret-77"));
        QVERIFY(!r.stampedLines.join(u'\n').contains("Wrong-Secret-77"));
    }

    // A server that accepts the connection and never greets: only "Stop" ends the wait.
    void stopWhileConnectNeverAnswers() {
        // The system completes the TCP connection for a listening socket, so the client connects
        // and then waits for a greeting nobody sends. Listening without a port number takes a free
        // one, which goes into the host setting.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Project project = serverProject();
        project.Config.Host = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        const WindowRun r =
            runWindow(project, {PostingMode::Single, 0, message("local.test", "x", "x")},
                      [&](PostingWindow& w) {
                          auto* stop = DialogHelper::find<QPushButton>(&w, "Command1");
                          // The arrival of the connection shows that the client is past connecting
                          // and waiting. The click is put off to the next turn of the event loop,
                          // so it does not run inside the server's signal, and the button as
                          // context drops it if the window goes first.
                          connect(&silent, &QTcpServer::newConnection, stop,
                                  [stop] { QTimer::singleShot(0, stop, &QPushButton::click); });
                      });
        // The stop is the connection's failure, and there is nothing to disconnect.
        QCOMPARE(r.lines.mid(0, 3),
                 (QStringList{"Posting single message.", "Logging on to newsgroup host.",
                              "User aborted!"}));
        // Four lines and no goodbye, unlike a stop in the middle of a batch, where a session is
        // open.
        QCOMPARE(r.lines.size(), 4);
        QVERIFY2(r.lines.at(3).startsWith("Connection failed! Check config settings. "),
                 qPrintable(r.lines.at(3)));
        verifyLogged(r, {});
    }

    // Without a data folder there is no post record: the run posts nothing and the
    // window asks, No first; Yes posts without a record. Without a writable log every
    // line still shows; a post whose line cannot be logged is abandoned, and the run
    // still disconnects.
    void unwritableLogAndRecord() {
        // A copy, so the other tests keep the folder that exists. The log and the post record are
        // both looked for in the data folder, so one missing folder takes away both.
        ProgramState missing = m_state;
        missing.DataDirectory = m_dir.path() + QStringLiteral("/no-such-folder/");
        Project project = serverProject();
        project.Days[2].Messages = {message("local.test", "Unlogged", "u\r\n")};
        project.Days[2].Batch = {"1<Unlogged>local.test"};
        PostingWindow window(project, missing, {PostingMode::DayBatch, 2, {}}, {});
        trustTestServer(window);
        QString question;
        // Set up before show(), because the question comes up while the loop below is turning and
        // nobody else would answer it.
        DialogHelper::answerNextModal(QStringLiteral("postWithoutRecord"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            question = box->text();
            // With No as the default, pressing Enter does not start a run without a record.
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        });
        window.show();
        // Two runs take place here, and hasEnded() alone could be met by the first, which was
        // refused for want of a record. The recordRefused flag tells them apart: the wait is over
        // when a run without that refusal has ended.
        QTRY_VERIFY_WITH_TIMEOUT(window.run().hasEnded() && window.run().hasStarted() &&
                                     !window.run().tally().recordRefused,
                                 30000);
        const QStringList lines = unstamped(window.statusLines());
        QCOMPARE(lines.at(0), QStringLiteral("Starting batch process."));
        QVERIFY2(lines.at(1).startsWith("The post record cannot be opened: ") &&
                     lines.at(1).endsWith(". Nothing was posted."),
                 qPrintable(lines.at(1)));
        QVERIFY(question.startsWith(lines.at(1)));
        // Yes starts a new run, so the opening lines appear again after the refusal instead of the
        // first run going on.
        QCOMPARE(lines.mid(2, 3),
                 (QStringList{"Starting batch process.", "Logging on to newsgroup host.",
                              "Connected to newsgroup host!"}));
        QCOMPARE(lines.at(5), QStringLiteral("Attempting to post article..."));
        // The error line names the log and why it could not be written.
        QCOMPARE(lines.at(6),
                 QStringLiteral("Error during post! Cannot write the log %1: No such file or "
                                "directory")
                     .arg(QDir::toNativeSeparators(missing.dataFile("log.txt"))));
        // The post is given up before the article goes out, so it counts neither as refused nor as
        // unknown.
        QCOMPARE(lines.mid(7),
                 (QStringList{"Articles accepted: 0, refused: 0, unknown: 0.", "Disconnecting...",
                              "Disconnected from newsgroup host."}));
        // The failed attempts to write must not have created the folder or the log.
        QVERIFY(!QFile::exists(missing.dataFile("log.txt")));
    }

    // The window closed while its run waits on the server (the program ending): the
    // run ends its own way before the window is gone, its record tidied and its log
    // ending with the goodbye.
    void closingTheWindowEndsItsRun() {
        FakeNewsServer server;
        QVERIFY(server.listen());
        server.on("POST", FakeNewsServer::Reply{.text = ""}); // never answered
        Project project = serverProject();
        project.Config.Host = server.host();
        // Without a name and password the run has no reason to log on, so the server need not
        // answer for that.
        project.Config.UserName.clear();
        project.Config.Password.clear();
        project.Days[3].Messages = {message("alt.test", "Closing", "c\r\n")};
        project.Days[3].Batch = {"1<Closing>alt.test"};
        {
            // The inner block ends the window's life while the run is still waiting. The log is
            // read right after it, which works because the window does not go before its run has
            // written the goodbye.
            PostingWindow window(project, m_state, {PostingMode::DayBatch, 3, {}}, {});
            window.show();
            // Once the server has seen POST, the run is waiting for the reply, the state in which
            // the window is to be closed.
            QTRY_VERIFY_WITH_TIMEOUT(server.commands.contains("POST"), 30000);
        }
        const QStringList log = readLog(logPath()).lines;
        QVERIFY(!log.isEmpty());
        QVERIFY2(log.last().startsWith("\"Disconnected from newsgroup host. "),
                 qPrintable(log.join(u'\n')));
        PostRecord record(PostRecord::pathIn(m_state.DataDirectory));
        // POST was asked for but no go-ahead came, so the article's text was not sent and no entry
        // may remain for a later run to look up.
        QVERIFY(record.posts().value.isEmpty()); // the article never went out
        QVERIFY(!record.latestRun(project.Name, 3, int(PostingMode::DayBatch)).value);
    }

    // The conversation runs on a thread of its own: it goes from the first line to
    // the disconnect while the window's thread is held and never turns its event loop.
    void runsOffTheWindowThread() {
        Project project = serverProject();
        project.Days[3].Messages = {message("local.test", "Off thread", "o\r\n")};
        project.Days[3].Batch = {"1<Off thread>local.test"};
        PostingWindow window(project, m_state, {PostingMode::DayBatch, 3, {}}, {});
        trustTestServer(window);
        QSemaphore ended;
        // Atomic because the run's thread writes it while the test reads it from the window's
        // thread.
        std::atomic<QThread*> emittedOn = nullptr;
        // A direct connection calls the lambda on the thread that emits the signal, so
        // currentThread() names the run's thread. A queued one would name the receiver's.
        connect(
            &window.run(), &PostingWorker::statusLines, &window.run(),
            [&](const QStringList&) { emittedOn = QThread::currentThread(); },
            Qt::DirectConnection);
        // Direct as well, so that the release needs no event loop. Delivered through the window's
        // loop, it could not arrive while that thread is held below.
        connect(
            &window.run(), &PostingWorker::finished, &window.run(), [&] { ended.release(); },
            Qt::DirectConnection);
        window.show();
        // Showing the window only queues the start, so the loop is turned until the run has begun;
        // holding the thread earlier would keep it from starting.
        QTRY_VERIFY(window.run().hasStarted());

        // Held here, without the event loop, until the run's own thread says it ended.
        QVERIFY(ended.tryAcquire(1, 30000));
        QVERIFY(emittedOn.load() && emittedOn.load() != QThread::currentThread());
        // The log is complete already, though the window has not yet been told of the end, so the
        // run writes it without the window's help.
        const QStringList log = readLog(logPath()).lines;
        QVERIFY2(!log.isEmpty() && log.last().startsWith("\"Disconnected from newsgroup host. "),
                 qPrintable(log.join(u'\n')));

        // The window hears of it all once its thread is free again.
        QTRY_VERIFY(window.run().hasEnded());
        // The signals queued while the thread was held are delivered now, and none of them may be
        // lost: the count and the last line have to be there.
        QCOMPARE(window.run().acceptedCount(), 1);
        QCOMPARE(unstamped(window.statusLines()).last(),
                 QStringLiteral("Disconnected from newsgroup host."));
        auto* exit = DialogHelper::find<QPushButton>(&window, "Command2");
        QVERIFY(exit->isEnabled());
        exit->click();
    }

    // Form10 itself: names, captions, the locked "Exit", one run per opening, a
    // "Stop" that is usable only while the run goes, and Escape that does what
    // "Exit" does.
    void form10() {
        Project project = serverProject();
        // A bulk run without work groups connects and ends without posting, which is enough to
        // watch the buttons through a whole run.
        PostingWindow window(project, m_state, {PostingMode::Bulk, 0, {}}, {});
        QCOMPARE(window.objectName(), QStringLiteral("Form10"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Newgroup Posting Status:"));
        QVERIFY(window.isModal());
        // With no close button in the title bar, the way out is "Exit" or Escape.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(window.minimumSize() != window.maximumSize()); // resizable
        auto* list = DialogHelper::find<QListWidget>(&window, "List1");
        QVERIFY(list->font().bold());
        auto* caption = window.findChild<QLabel*>();
        QVERIFY(caption);
        QCOMPARE(plainCaption(caption->text()), QStringLiteral("Status:"));
        // The buddy is what the label's shortcut key moves the focus to.
        QCOMPARE(caption->buddy(), list);
        auto* stop = DialogHelper::find<QPushButton>(&window, "Command1");
        auto* exit = DialogHelper::find<QPushButton>(&window, "Command2");
        QCOMPARE(plainCaption(stop->text()), QStringLiteral("Stop"));
        QCOMPARE(plainCaption(exit->text()), QStringLiteral("Exit"));
        QVERIFY(!stop->isEnabled());

        int runs = 0;
        bool stopUsableWhileWorking = false;
        // Adding the bool counts starts alone: true adds 1 and false adds 0. The second flag keeps
        // a true once seen, because "Stop" is locked again by the time it is checked.
        connect(&window.run(), &PostingWorker::workingChanged, this, [&](bool w) {
            runs += w;
            stopUsableWhileWorking = stopUsableWhileWorking || (w && stop->isEnabled());
        });
        window.show();
        QVERIFY(QTest::qWaitFor([&] { return window.run().hasEnded(); }, 30000));
        QVERIFY(exit->isEnabled());
        QVERIFY(stopUsableWhileWorking);
        QVERIFY(!stop->isEnabled());
        // The newest line is the current one, so the list follows the run.
        QCOMPARE(list->currentRow(), list->count() - 1);
        // Remembered to show below that a stop after the end adds no line.
        const int shown = list->count();

        // Showing the same window a second time must not post everything again.
        window.hide();
        window.show();
        // A second start would be queued by the showing, ahead of this one.
        bool turned = false;
        QTimer::singleShot(0, this, [&] { turned = true; });
        QTRY_VERIFY(turned);
        QCOMPARE(runs, 1);
        window.run().stop(); // no run going: nothing to stop, nothing to say
        // Delivers what the stop may have queued, so that a late line would be in the count below.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.statusLines().size(), shown);

        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
    }

    void bulkConfirmations() {
        QWidget parent;
        QString first, second, title1, title2;
        // Yes, then Yes.
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            first = box->text();
            title1 = box->windowTitle();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            // The answer to the final check has to be waiting before Yes is clicked, since that
            // click leads to the second box.
            DialogHelper::answerNextMessageBox(QMessageBox::Yes, &second, &title2);
            box->button(QMessageBox::Yes)->click();
        });
        // Turns the answer handed to a callback into a return value. The 0 is the index of earlier
        // posts, shown as "0.0" in the text.
        const auto confirm = [&parent](qsizetype groups) {
            return DialogHelper::answerOf<BulkChoice>(
                [&](auto answer) { confirmBulkPost(&parent, groups, 0, answer); });
        };
        QCOMPARE(confirm(3), BulkChoice::PostEach);
        // Separate articles to one group each add 1 to the index, so three groups give 3.0; with
        // 0.0 from earlier posts the sum is 3.0, well under the limit of 20.0.
        QCOMPARE(first, QStringLiteral("You have selected the Bulk Post Option!\n"
                                       "This will attempt to post the currently selected "
                                       "message to all of your current Work Newsgroups!\n"
                                       "Are you sure this is what you want to do?\n \n"
                                       "Number of work newsgroups=3\n"
                                       "Breidbart index of this post: 3.0\n"
                                       "Index of this message over the last 45 days: 0.0\n"
                                       "Both together: 3.0 (the limit is 20.0)"));
        QCOMPARE(second, QStringLiteral("Final check: Are you sure?"));
        QCOMPARE(title1, QStringLiteral("Warning! Bulk Post to Work Newsgroups"));
        QCOMPARE(title2, title1);

        // No at the first box asks nothing more; No at the final check refuses too.
        DialogHelper::answerNextMessageBox(QMessageBox::No);
        // One answer is set up and no more, so a second box would find nobody to close it. The
        // question is asked even with no work groups.
        QCOMPARE(confirm(0), BulkChoice::Cancel);
        DialogHelper::answerNextModal(QStringLiteral("QMessageBox"), [&](QWidget* w) {
            DialogHelper::answerNextMessageBox(QMessageBox::No);
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
        });
        // Twelve groups stay under the limit of 20, so the refusal comes from the No at the final
        // check and not from the index.
        QCOMPARE(confirm(12), BulkChoice::Cancel);
    }
};

// The windows and message boxes are widgets and need a full application object, which the guiless
// variant does not create.
QTEST_MAIN(TestPosting)
#include "tst_posting.moc"
