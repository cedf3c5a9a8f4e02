// The news client against the real INN server on loopback (scripts/news-server).
#include "nntp/NewsClient.h"
#include "support/ClientRecorder.h"
#include "support/QuotedPrintable.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Which certificates the client accepts. With SystemOnly the test CA is not added, so the server's
// certificate does not verify; that is what the refusal and fingerprint tests need.
enum class Trust { TestCa, SystemOnly };

// The per-host settings the client sees, in place of the user's own.
void useSettings(NewsClient& client, const ServerSettings& settings) {
    // The reader gives the same settings for whatever host is asked about. It holds its own copy,
    // so the caller's object may go out of scope before the client connects.
    client.setServerSettingsReader([settings](const QString&) { return settings; });
}

// Prepares a client without connecting it. It ends by installing default settings, so a test that
// needs others must call useSettings after this, not before.
void configure(NewsClient& client, const QString& host, const QString& user,
               const QString& password, Trust trust = Trust::TestCa) {
    client.UserName = user;
    client.Password = password;
    client.Host = host;
    if (trust == Trust::TestCa)
        client.addCaCertificates(TestServer::caCertificates());
    useSettings(client, {});
}

QString serverFingerprint() {
    // Read from the certificate file in the server's own directory, so the expected value does not
    // come from the client under test. value(0) gives a null certificate when the file yields
    // none, instead of reading past the end of the list.
    return certificateFingerprint(
        QSslCertificate::fromPath(TestServer::innRoot() + QStringLiteral("/etc/cert.pem"))
            .value(0));
}

// A different certificate: the test CA's own.
QString otherFingerprint() {
    return certificateFingerprint(TestServer::caCertificates().value(0));
}

// Decodes a header value the way a mail reader would, with Python's own decoder.
QString decodeHeader(const QByteArray& value) {
    QProcess python;
    // The script reads and writes bytes and does its own UTF-8 conversion, so the result does not
    // depend on the encoding Python picks for the console.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, email.header; v = sys.stdin.buffer.read().decode(); "
                                 "sys.stdout.buffer.write(str(email.header.make_header("
                                 "email.header.decode_header(v))).encode())")});
    python.write(value);
    // Python's read() returns only at the end of its input. Without closing the channel the script
    // would never finish, and the wait below has no time limit.
    python.closeWriteChannel();
    python.waitForFinished(-1); // however long a loaded machine takes to start it
    return QString::fromUtf8(python.readAllStandardOutput());
}

// Fills the fields by hand, without the composer, so that these tests depend on the client and the
// server alone. Header0 is a whole header line, name included, while the other fields hold bare
// values.
ArticleFields article(const QString& id, const QString& subject, const QString& body,
                      const QString& groups = QStringLiteral("local.test")) {
    ArticleFields a;
    a.From = QStringLiteral("Tester <tester@example.test>");
    a.Domain = QStringLiteral("example.test");
    a.Header0 = QStringLiteral("Organization: Tarnwell Tests");
    a.Subject = subject;
    a.Body = body;
    a.Newsgroups = groups;
    a.MessageId = id;
    // The C locale keeps the names of day and month English whatever the machine's language is.
    a.Date = QLocale::c().toString(QDateTime::currentDateTime(),
                                   QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) +
             QDateTime::currentDateTime().toString(QStringLiteral("t")).remove(u':');
    return a;
}

} // namespace

// Each test creates its own client and session, so none relies on what another left behind. The
// server and its stored articles are shared, which is why every article posted gets its id from
// uniqueMessageId.
class TestNewsClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void connectAndLogOn_data();
    void connectAndLogOn();
    void postAndReadBack();
    void refusedPostsKeepTheSession_data();
    void refusedPostsKeepTheSession();
    void longHeadersAreFoldedAndAccepted();
    void postWithoutLogOnFails();
    void slotWaitsForTheNextPost_data();
    void slotWaitsForTheNextPost();
    void listCounts();
    void newGroupsSinceTheServersTime();
    void disconnectEndsTheSession();
    void trustByFingerprint_data();
    void trustByFingerprint();
    void plainLogOn_data();
    void plainLogOn();
    void longBodyLineAsQuotedPrintable();
};

// Qt Test runs this first and skips all the tests when it fails, so a server that is not running
// gives one clear reason instead of a failure in every row.
void TestNewsClient::initTestCase() {
    QString why;
    QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    QVERIFY(!TestServer::caCertificates().isEmpty());
}

void TestNewsClient::connectAndLogOn_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // False leaves the client with the system's certificates alone.
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<bool>("failed");
    // The server's reply code, or 0 when no error signal is expected. A run can fail with 0 here,
    // as certificate and timeout failures come without a reply code.
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("lastText"); // a fragment of the last status text

    const QString u = TestServer::userName(), p = TestServer::password();
    const QString none;
    // The only row that checks the whole status text; it shows that TLS is taken up on the plain
    // port even when there is no log-on to protect.
    QTest::newRow("STARTTLS when offered, anonymous")
        << TestServer::plainHost() << none << none << true << false << 0
        << "Connected to 127.0.0.1 (TLS).";
    QTest::newRow("STARTTLS, log-on")
        << TestServer::starttlsHost() << u << p << true << false << 0 << "(TLS)";
    QTest::newRow("innd's port, STARTTLS, log-on")
        << QStringLiteral("localhost:%1").arg(TestServer::inndPort()) << u << p << true << false
        << 0 << "(TLS)";
    QTest::newRow("implicit TLS, log-on")
        << TestServer::tlsHost() << u << p << true << false << 0 << "(TLS)";
    QTest::newRow("implicit TLS, anonymous")
        << TestServer::tlsHost() << none << none << true << false << 0 << "(TLS)";
    // 481 is the server's reply to a failed log-on. It must show up both as an error with its code
    // and in the last status text.
    QTest::newRow("wrong password")
        << TestServer::starttlsHost() << u << "not-" + p << true << true << 481 << "481";
    QTest::newRow("unknown user") << TestServer::tlsHost() << "nobody" << p << true << true << 481
                                  << "481";
    // The certificate is refused during the TLS handshake, before any log-on, so there is no
    // server reply to report and the reason stands in the status text only.
    QTest::newRow("implicit TLS, untrusted certificate")
        << TestServer::tlsHost() << none << none << false << true << 0
        << "Secure connection failed: The issuer certificate";
    QTest::newRow("STARTTLS, untrusted certificate")
        << TestServer::starttlsHost() << u << p << false << true << 0
        << "Secure connection failed: The issuer certificate";
    // Neither side speaks: the client waits for a greeting while the server waits for a TLS
    // handshake. Only the client's timeout ends the attempt.
    QTest::newRow("plain client on the TLS port")
        << QStringLiteral("127.0.0.1:%1").arg(TestServer::tlsPort()) << none << none << true << true
        << 0 << "did not complete its reply";
}

void TestNewsClient::connectAndLogOn() {
    QFETCH(QString, host);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, trustTestCa);
    QFETCH(bool, failed);
    QFETCH(int, errorCode);
    QFETCH(QString, lastText);

    NewsClient client;
    // Bounds the row in which no reply ever comes; the others finish as soon as the server
    // answers.
    client.setTimeout(3000);
    configure(client, host, user, password, trustTestCa ? Trust::TestCa : Trust::SystemOnly);
    // The recorder is attached before the first action, so that no signal of the connection
    // attempt is missed.
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    // The value carried by a completion means "failed", so false stands for success. Comparing the
    // whole list also checks that there was exactly one completion.
    QCOMPARE(rec.completions, QList<bool>{failed});
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);
    QVERIFY2(rec.lastStatus().contains(lastText), qPrintable(rec.lastStatus()));
    // Skipped for an empty password, because every string contains the empty string and the check
    // would fail on any text.
    if (!password.isEmpty()) {
        for (const QString& text : rec.allTexts())
            QVERIFY2(!text.contains(password), qPrintable(text));
    }
    if (!failed) {
        QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
        // Still a single entry although Connect completed before: the recorder's list covers the
        // latest run alone.
        QCOMPARE(rec.completions, QList<bool>{false});
    }
}

void TestNewsClient::postAndReadBack() {
    NewsClient client;
    configure(client, TestServer::starttlsHost(), TestServer::userName(), TestServer::password());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    const QString id = TestServer::uniqueMessageId(QStringLiteral("readback"));
    // Characters outside ASCII force the subject into an encoded word, which the checks below look
    // at both raw and decoded.
    const QString subject = QStringLiteral("Grüße aus Köln — ☕ test");
    // A lone ".", a line starting "..", CR-only and LF-only breaks, a trailer of bare CRs.
    const QString body =
        QStringLiteral("first line\r\n.\r\n..two dots\rcr only\nlf only\r\r\r<=>=<");
    // Takes off the first and last character, so "<a@b>" is given as "a@b". The stored header is
    // compared with the full id, which shows that the client adds the brackets.
    client.Article = article(id.mid(1, id.size() - 2), subject, body); // no brackets given
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(rec.errors.isEmpty());
    // 240 is the server's reply to an article it has accepted.
    QVERIFY2(rec.lastStatus().startsWith(QLatin1String("240")), qPrintable(rec.lastStatus()));

    const auto stored = TestServer::readArticle(id);
    QVERIFY2(stored, qPrintable(id));
    using TestServer::headerValue;
    QCOMPARE(headerValue(*stored, "From"), QByteArray("Tester <tester@example.test>"));
    QCOMPARE(headerValue(*stored, "Newsgroups"), QByteArray("local.test"));
    QCOMPARE(headerValue(*stored, "Organization"), QByteArray("Tarnwell Tests"));
    QCOMPARE(headerValue(*stored, "Message-ID"), id.toUtf8());
    QCOMPARE(headerValue(*stored, "Date"), client.Article.Date.toUtf8());
    QCOMPARE(headerValue(*stored, "User-Agent"), QByteArray("Tarnwell/" TARNWELL_VERSION));
    QCOMPARE(headerValue(*stored, "MIME-Version"), QByteArray("1.0"));
    const QByteArray rawSubject = headerValue(*stored, "Subject");
    // Checked before decoding, because a subject sent as plain UTF-8 would pass through the
    // decoder unchanged and hide the missing encoding.
    QVERIFY2(rawSubject.startsWith("=?UTF-8?B?"), rawSubject);
    QCOMPARE(decodeHeader(rawSubject), subject);
    // Every lone CR or LF has become CRLF. The three CRs after "lf only" turn into one line end
    // and two empty lines, and the last line gets an end of its own. The lines starting with dots
    // come back as written: an unescaped "." would have ended the article after its first line.
    QCOMPARE(TestServer::body(*stored), QByteArray("first line\r\n.\r\n..two dots\r\ncr only\r\n"
                                                   "lf only\r\n\r\n\r\n<=>=<\r\n"));

    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
}

void TestNewsClient::refusedPostsKeepTheSession_data() {
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("repeatId");
    // The same article id is posted twice here, and the first copy must be accepted for the second
    // to count as a duplicate.
    QTest::newRow("duplicate Message-ID") << "local.test2" << true;
    // The first attempt is already refused, because of the group it names.
    QTest::newRow("group without local posting") << "local.noposting" << false;
}

void TestNewsClient::refusedPostsKeepTheSession() {
    QFETCH(QString, groups);
    QFETCH(bool, repeatId);

    NewsClient client;
    configure(client, TestServer::tlsHost(), TestServer::userName(), TestServer::password());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    const QString id = TestServer::uniqueMessageId(QStringLiteral("refused"));
    if (repeatId) {
        client.Article = article(id, QStringLiteral("first copy"), QStringLiteral("body"), groups);
        QVERIFY(rec.run([&] { client.post(); }));
        QCOMPARE(rec.completions, QList<bool>{false});
    }
    client.Article = article(id, QStringLiteral("refused copy"), QStringLiteral("body"), groups);
    // The run ends although no completion arrives, so the recorder also takes an error as the end
    // of a request.
    QVERIFY(rec.run([&] { client.post(); }));
    // A refused article is an error reply alone: the run goes on with the next one.
    QCOMPARE(rec.errors.size(), 1);
    // 441 is the reply for a posting that failed. It concerns this article alone, unlike the 480
    // in postWithoutLogOnFails, which also ends in a failed completion.
    QCOMPARE(rec.errors.first().first, 441);
    QVERIFY(!rec.errors.first().second.isEmpty());
    QVERIFY(rec.completions.isEmpty());

    const QString next = TestServer::uniqueMessageId(QStringLiteral("after-refusal"));
    // Sent over the same connection with no new Connect, to a group that accepts it. Success here
    // proves that the refusal left client and server in step.
    client.Article = article(next, QStringLiteral("next"), QStringLiteral("body"));
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(TestServer::readArticle(next));
}

void TestNewsClient::longHeadersAreFoldedAndAccepted() {
    NewsClient client;
    configure(client, TestServer::tlsHost(), TestServer::userName(), TestServer::password());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    // Unfolded, either header would be far over the 998-octet limit the server enforces.
    QString subject;
    for (int i = 0; subject.size() < 2500; ++i)
        subject += QStringLiteral("word%1 ").arg(i);
    // The loop leaves a blank at the end, which has to go because the stored header is compared
    // character by character.
    subject = subject.trimmed();
    // One group that exists, so that the server has a place to file the article. The 60 unknown
    // names only add length: about 1,900 characters in all.
    QStringList groups{QStringLiteral("local.test3")};
    for (int i = 0; i < 60; ++i)
        groups << QStringLiteral("local.unknown.crosspost.group%1").arg(i);
    const QString id = TestServer::uniqueMessageId(QStringLiteral("long"));
    client.Article = article(id, subject, QStringLiteral("body"), groups.join(u','));
    QVERIFY(rec.run([&] { client.post(); }));
    QVERIFY2(rec.errors.isEmpty(), qPrintable(rec.lastStatus()));
    QCOMPARE(rec.completions, QList<bool>{false});

    const auto stored = TestServer::readArticle(id);
    QVERIFY(stored);
    // Equality with the original shows that folding neither lost nor doubled a blank between the
    // words.
    QCOMPARE(QString::fromUtf8(TestServer::headerValue(*stored, "Subject")), subject);
    // The groups were given with bare commas and come back with a blank after each one, which is
    // what gives this header places to fold.
    QCOMPARE(QString::fromUtf8(TestServer::headerValue(*stored, "Newsgroups")),
             groups.join(QLatin1String(", ")));
}

void TestNewsClient::slotWaitsForTheNextPost_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("TLS") << true;
    QTest::newRow("plain") << false;
}

// A straight sequence of steps on a worker thread may wait in a local event loop, even
// from a slot of the client's own signal: the reply to the next request still arrives.
void TestNewsClient::slotWaitsForTheNextPost() {
    QFETCH(bool, tls);
    NewsClient client;
    if (tls) {
        configure(client, TestServer::tlsHost(), TestServer::userName(), TestServer::password());
    } else {
        configure(client, TestServer::plainHost(), TestServer::userName(), TestServer::password());
        // Both settings are needed to log on without TLS: None keeps the client from taking up
        // STARTTLS, and without allowPlainLogin it would stop before sending the password.
        ServerSettings settings;
        settings.security = ServerSecurity::None;
        settings.allowPlainLogin = true;
        useSettings(client, settings);
    }
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    const QString second = TestServer::uniqueMessageId(QStringLiteral("waited-for"));
    QList<bool> secondCompletions;
    bool waited = false;
    // Connected after the log-on has completed, so the first completion this slot sees belongs to
    // the first article.
    connect(&client, &NewsClient::ActionComplete, this, [&] {
        // The completion of the second article reaches this slot too, while its first call is
        // still waiting in the loop below. Without the flag it would post again and nest another
        // loop.
        if (waited)
            return;
        waited = true;
        client.Article = article(second, QStringLiteral("second"), QStringLiteral("body"));
        QEventLoop loop;
        // The loop is the context object, so this connection ends with it when the slot returns
        // and the lambda is not called later.
        connect(&client, &NewsClient::ActionComplete, &loop, [&](bool failed) {
            secondCompletions << failed;
            loop.quit();
        });
        QTimer limit;
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // If the reply never arrives, the loop still ends after a minute and the empty list fails
        // the check below, instead of the test hanging.
        limit.start(60000);
        client.post();
        loop.exec();
    });
    client.Article = article(TestServer::uniqueMessageId(QStringLiteral("first")),
                             QStringLiteral("first"), QStringLiteral("body"));
    // The slot runs inside this call and holds it up until the inner loop has ended, so the result
    // of the second post is already there for the next line.
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(secondCompletions, QList<bool>{false});
    QVERIFY(TestServer::readArticle(second));
}

// An anonymous session may connect but not post. The server answers 480, log-on required, and as
// no later article could fare better, the client reports the request as failed besides the error.
void TestNewsClient::postWithoutLogOnFails() {
    NewsClient client;
    configure(client, TestServer::plainHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    client.Article = article(TestServer::uniqueMessageId(QStringLiteral("anon")), "anon", "body");
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors.first().first, 480);
    QCOMPARE(rec.completions, QList<bool>{true});
}

// INN offers LIST COUNTS: the client asks for it, and every line carries the group's
// exact count beside the article numbers (which LIST ACTIVE alone would give).
void TestNewsClient::listCounts() {
    NewsClient client;
    configure(client, TestServer::plainHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    // The list may arrive in several portions, so only a lower bound is certain.
    QVERIFY(rec.dataArrived >= 1);
    QVERIFY(client.listHasCounts());

    QStringList lines;
    for (qsizetype i = 0; i < client.GroupCount(); ++i)
        lines << client.GroupLine(i);
    // The marks of local.count.d span 20,000 articles; the group holds none.
    for (const QString& group : TestServer::testGroups()) {
        // Each test group is described by a line whose first field is the name and whose fourth is
        // the posting flag; the numbers in between change as articles arrive and are not compared.
        const QString name = group.section(u' ', 0, 0);
        const QString flag = group.section(u' ', 3, 3);
        // Name, three numbers, flag: a line of LIST ACTIVE has only two numbers and would not
        // match. The name is escaped because its dots would otherwise match any character.
        const QRegularExpression form(
            QStringLiteral("^%1 \\d+ \\d+ \\d+ %2$").arg(QRegularExpression::escape(name), flag));
        // Exactly one match, so a group that is missing and a group that is listed twice both
        // fail.
        QVERIFY2(lines.filter(form).size() == 1, qPrintable(group));
    }
    QVERIFY(
        lines.contains(QRegularExpression(QStringLiteral("^local\\.count\\.d \\d+ \\d+ 0 y$"))));
    // The index just past the last line gives an empty string and not an error.
    QCOMPARE(client.GroupLine(client.GroupCount()), QString());

    // Lines stay readable until the next list request, which starts afresh.
    const qsizetype count = client.GroupCount();
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    // The same number as before shows that the second list replaced the first; had its lines been
    // appended, the count would have doubled.
    QCOMPARE(client.GroupCount(), count);
}

// DATE gives the server's clock; NEWGROUPS from it lists the groups its operator
// made since, in the form of LIST ACTIVE, and none made before.
void TestNewsClient::newGroupsSinceTheServersTime() {
    NewsClient client;
    configure(client, TestServer::plainHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    // Created before the time is asked for, so this group must not appear in the answer.
    const QStringList before = TestServer::uniqueGroupNames(QStringLiteral("client"), 1);
    TestServer::createGroups(before);
    const auto serverTime = [&] {
        // A failed request gives an invalid date, which the validity check below catches, instead
        // of a date left from an earlier call.
        return rec.run([&] { client.date(); }) ? client.serverDate() : QDateTime();
    };
    const QDateTime since = serverTime();
    QVERIFY(since.isValid());
    QCOMPARE(since.timeSpec(), Qt::UTC);
    // A loose bound of ten minutes: it catches a wrong time zone or a misread field without
    // demanding that both clocks agree.
    QVERIFY(qAbs(since.secsTo(QDateTime::currentDateTimeUtc())) < 600);

    // The server counts a group made in the very second asked for as new: the time
    // asked for is a second on the server's clock after the first group was made.
    QDateTime later;
    // The macro evaluates its expression again at each try, so the server is asked anew until its
    // clock has moved on, and the assignment keeps the last answer. If since is 12:00:05, the
    // first group was made by then and later is at least 12:00:06, so only groups made from here
    // on can count as new.
    QTRY_VERIFY_WITH_TIMEOUT((later = serverTime()) > since, 5000);
    const QStringList made = TestServer::uniqueGroupNames(QStringLiteral("client"), 2);
    TestServer::createGroups(made);
    QVERIFY(rec.run([&] { client.newGroups(later); }));
    QCOMPARE(rec.completions.last(), false);
    // These lines carry no article counts, so the flag must be off for this list.
    QVERIFY(!client.listHasCounts());
    QStringList lines;
    for (qsizetype i = 0; i < client.GroupCount(); ++i)
        lines << client.GroupLine(i);
    // Removed before the lines are checked, because a failing check leaves the function and the
    // groups would stay on the server.
    TestServer::removeGroups(before + made);
    QCOMPARE(lines.size(), 2);
    // With two lines in all and one match for each new name, there is no room for the group made
    // earlier.
    for (int i = 0; i < 2; ++i)
        QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^%1 \\d+ \\d+ y$")
                                                     .arg(QRegularExpression::escape(made[i]))))
                         .size() == 1,
                 qPrintable(lines.join(u'|')));
}

void TestNewsClient::disconnectEndsTheSession() {
    NewsClient client;
    configure(client, TestServer::tlsHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    client.Article = article(TestServer::uniqueMessageId(QStringLiteral("late")), "late", "body");
    // The client answers this itself: with the session closed it reports a failed completion and a
    // status text instead of waiting for a reply that cannot come.
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{true});
    QVERIFY2(rec.lastStatus().contains(QLatin1String("Not connected")),
             qPrintable(rec.lastStatus()));
}

void TestNewsClient::trustByFingerprint_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("trusted"); // the fingerprint trusted for the host
    QTest::addColumn<bool>("refused");

    const QString server = serverFingerprint();
    const QString other = otherFingerprint();
    // Guards the rows below: an empty fingerprint stands for "nothing trusted", and two equal ones
    // would make the changed certificate look like the trusted one.
    QVERIFY(!server.isEmpty() && !other.isEmpty() && server != other);
    // Both ways into TLS get the same three rows, since the certificate is checked at a different
    // point of the session in each: at once, or after a plain greeting.
    for (const auto& [kind, host] : {std::pair{"implicit TLS", TestServer::tlsHost()},
                                     std::pair{"STARTTLS", TestServer::starttlsHost()}}) {
        QTest::addRow("%s, not trusted", kind) << host << QString() << true;
        QTest::addRow("%s, trusted by fingerprint", kind) << host << server << false;
        QTest::addRow("%s, a second certificate", kind) << host << other << true;
    }
}

// A certificate that does not verify (the test CA is not trusted here) is refused,
// and the client describes it; trusting its fingerprint lets the post through; a
// different certificate than the trusted one is refused naming both fingerprints.
void TestNewsClient::trustByFingerprint() {
    QFETCH(QString, host);
    QFETCH(QString, trusted);
    QFETCH(bool, refused);

    NewsClient client;
    client.setTimeout(5000);
    // The test CA is left out on purpose. If it were trusted, the certificate would verify and the
    // fingerprint would decide nothing.
    configure(client, host, TestServer::userName(), TestServer::password(), Trust::SystemOnly);
    ServerSettings settings;
    settings.trustedFingerprint = trusted;
    useSettings(client, settings);
    // Attached before Connect, as the signal is sent during the handshake.
    QSignalSpy problems(&client, &NewsClient::certificateRefused);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{refused});
    // A trusted fingerprint must also silence the report, not just let the connection through.
    QCOMPARE(problems.size(), refused ? 1 : 0);

    const QString server = serverFingerprint();
    if (refused) {
        const auto problem = problems.first().first().value<CertificateProblem>();
        // The name alone, without the port that the host setting may carry.
        QCOMPARE(problem.hostName, QStringLiteral("localhost"));
        QCOMPARE(problem.fingerprint, server);
        QCOMPARE(problem.subject, QStringLiteral("CN=localhost"));
        QCOMPARE(problem.issuer, QStringLiteral("CN=Tarnwell Test CA"));
        // The certificate is within its dates, so the refusal comes from its issuer and not from
        // its age.
        QVERIFY(problem.validFrom < QDateTime::currentDateTime());
        QVERIFY(problem.validUntil > QDateTime::currentDateTime());
        QVERIFY(!problem.reason.isEmpty());
        // The status names what the user can check and trust: the fingerprint, and,
        // when the certificate changed, the one trusted before as well.
        QVERIFY2(rec.lastStatus().startsWith("Secure connection failed: "),
                 qPrintable(rec.lastStatus()));
        QVERIFY2(rec.lastStatus().contains(server), qPrintable(rec.lastStatus()));
        // A certificate counts as changed only when another one was trusted for the host before; a
        // first meeting is just unknown.
        QCOMPARE(problem.certificateChanged(), !trusted.isEmpty());
        if (!trusted.isEmpty()) {
            QCOMPARE(problem.trustedFingerprint, trusted);
            QVERIFY2(rec.lastStatus().contains(trusted), qPrintable(rec.lastStatus()));
            QVERIFY(rec.lastStatus().contains("changed"));
        }
        // There is no session to post through after a refusal.
        return;
    }
    QVERIFY2(rec.lastStatus().contains("(TLS)"), qPrintable(rec.lastStatus()));
    // Posting and reading back shows that the trusted connection carries a log-on and an article,
    // not merely a finished handshake.
    const QString id = TestServer::uniqueMessageId(QStringLiteral("pinned"));
    client.Article = article(id, QStringLiteral("trusted by fingerprint"), QStringLiteral("body"));
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(TestServer::readArticle(id));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
}

void TestNewsClient::plainLogOn_data() {
    QTest::addColumn<bool>("allowed");
    QTest::newRow("refused by default") << false;
    QTest::newRow("allowed by the choice") << true;
}

// Security "None" on the plain port: the password would go out in clear, so the
// log-on waits for the user's explicit choice.
void TestNewsClient::plainLogOn() {
    QFETCH(bool, allowed);
    NewsClient client;
    client.setTimeout(5000);
    configure(client, TestServer::plainHost(), TestServer::userName(), TestServer::password());
    ServerSettings settings;
    // This port offers STARTTLS, as the first row of connectAndLogOn shows, so None is what keeps
    // the connection in clear here.
    settings.security = ServerSecurity::None;
    settings.allowPlainLogin = allowed;
    useSettings(client, settings);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{!allowed});
    if (!allowed) {
        // The start of the text matters: it tells the user that the password has not left the
        // machine.
        QVERIFY2(rec.lastStatus().startsWith("Log-on stopped before the password was sent"),
                 qPrintable(rec.lastStatus()));
        return;
    }
    // Compared in full, because the missing "(TLS)" is the only sign in the text that the
    // connection is not encrypted.
    QCOMPARE(rec.lastStatus(), QStringLiteral("Connected to 127.0.0.1."));
    const QString id = TestServer::uniqueMessageId(QStringLiteral("plain"));
    client.Article = article(id, QStringLiteral("posted without TLS"), QStringLiteral("body"));
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(TestServer::readArticle(id));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
}

// A body line over 998 octets: the article goes out quoted-printable, the server takes
// it, and a standard decoder gives back the body as written.
void TestNewsClient::longBodyLineAsQuotedPrintable() {
    NewsClient client;
    configure(client, TestServer::tlsHost(), TestServer::userName(), TestServer::password());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    const QString id = TestServer::uniqueMessageId(QStringLiteral("qp"));
    // The repeated piece has 14 characters but 16 octets, as "ü" and "ß" take two each in UTF-8;
    // 120 of them make 1,920 octets without a break. The rest holds what the encoding must handle
    // with care: "=" itself, a blank before a line end, a lone dot and a last line with no end.
    const QString body = QStringLiteral("short line\r\n") +
                         QStringLiteral("Grüße = 100%, ").repeated(120) +
                         QStringLiteral("trailing blank \r\n.\r\nlast");
    client.Article = article(id, QStringLiteral("a very long body line"), body);
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    const auto stored = TestServer::readArticle(id);
    QVERIFY(stored);
    QCOMPARE(TestServer::headerValue(*stored, "Content-Transfer-Encoding"),
             QByteArray("quoted-printable"));
    const QByteArray wireBody = TestServer::body(*stored);
    // Quoted-printable allows 76 characters in a line. Splitting at LF leaves the CR in place,
    // hence 77.
    for (const QByteArray& line : wireBody.split('\n'))
        QVERIFY2(line.size() <= 77, line);
    QCOMPARE(decodeQuotedPrintable(wireBody).value_or("not quoted-printable"),
             body.toUtf8() + "\r\n");
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
}

QTEST_GUILESS_MAIN(TestNewsClient)
#include "tst_newsclient.moc"
