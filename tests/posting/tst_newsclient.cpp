// The news client against the real INN server on loopback (scripts/news-server).
#include "posting/NewsClient.h"
#include "support/ClientRecorder.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>

namespace {

// Which roots a test client accepts for TLS. With TestCa, configure() adds the test server's own
// CA certificates; with SystemOnly it adds nothing, so the server's issuer stays unknown and the
// TLS handshake has to fail.
enum class Trust { TestCa, SystemOnly };

void configure(NewsClient& client, const QString& host, const QString& user,
               const QString& password, Trust trust = Trust::TestCa) {
    client.UserName = user;
    client.Password = password;
    client.Host = host;
    if (trust == Trust::TestCa)
        client.addCaCertificates(TestServer::caCertificates());
}

// Decodes a header value the way a mail reader would, with Python's own decoder.
QString decodeHeader(const QByteArray& value) {
    // The value goes in through standard input rather than the command line, so its bytes need no
    // quoting. If python3 cannot start or the script fails, nothing is printed and the empty
    // result makes the caller's comparison fail.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, email.header; v = sys.stdin.buffer.read().decode(); "
                                 "sys.stdout.buffer.write(str(email.header.make_header("
                                 "email.header.decode_header(v))).encode())")});
    python.write(value);
    // The script's read() returns at end of input. Without this close it would wait for more and
    // waitForFinished() would use up its ten seconds.
    python.closeWriteChannel();
    python.waitForFinished(10000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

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
    // The C locale gives English day and month names whatever the machine is set to. The zone text
    // is formatted apart so that a colon can be taken out of it: "+02:00" would become "+0200".
    a.Date = QLocale::c().toString(QDateTime::currentDateTime(),
                                   QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) +
             QDateTime::currentDateTime().toString(QStringLiteral("t")).remove(u':');
    return a;
}

} // namespace

// Drives a real client through a ClientRecorder, whose run() performs one action and returns once
// it is over. A completion of true means the action failed. The lists hold the last run's events
// alone: a post after a connect is compared with one {false}, not two.
class TestNewsClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void connectAndLogOn_data();
    void connectAndLogOn();
    void postAndReadBack();
    void refusedPostsKeepTheSession_data();
    void refusedPostsKeepTheSession();
    void postWithoutLogOnFails();
    void listActive();
    void disconnectEndsTheSession();
};

// Qt Test runs none of the test functions once initTestCase has failed, so a server that is down
// gives one failure with its reason instead of a row of misleading ones.
void TestNewsClient::initTestCase() {
    QString why;
    QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    QVERIFY(!TestServer::caCertificates().isEmpty());
}

// An errorCode of 0 means that no error event may come, even when the connection fails. A wrong
// password is answered by the server, so it expects failed and 481; an untrusted certificate fails
// in the client, so it expects failed and no error.
void TestNewsClient::connectAndLogOn_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("lastText"); // a fragment of the last status text

    const QString u = TestServer::userName(), p = TestServer::password();
    const QString none;
    QTest::newRow("plain, anonymous") << TestServer::plainHost() << none << none << true << false
                                      << 0 << "Connected to 127.0.0.1.";
    QTest::newRow("STARTTLS, log-on")
        << TestServer::starttlsHost() << u << p << true << false << 0 << "(TLS)";
    QTest::newRow("innd's port, STARTTLS, log-on")
        << QStringLiteral("localhost:%1").arg(TestServer::inndPort()) << u << p << true << false
        << 0 << "(TLS)";
    QTest::newRow("implicit TLS, log-on")
        << TestServer::tlsHost() << u << p << true << false << 0 << "(TLS)";
    QTest::newRow("implicit TLS, anonymous")
        << TestServer::tlsHost() << none << none << true << false << 0 << "(TLS)";
    // The prefix makes the password differ from the real one whatever that is.
    QTest::newRow("wrong password")
        << TestServer::starttlsHost() << u << "not-" + p << true << true << 481 << "481";
    QTest::newRow("unknown user") << TestServer::tlsHost() << "nobody" << p << true << true << 481
                                  << "481";
    QTest::newRow("implicit TLS, untrusted certificate")
        << TestServer::tlsHost() << none << none << false << true << 0
        << "Secure connection failed: The issuer certificate";
    QTest::newRow("STARTTLS, untrusted certificate")
        << TestServer::starttlsHost() << u << p << false << true << 0
        << "Secure connection failed: The issuer certificate";
    // Neither side speaks first here: a news client waits for the greeting while a TLS server
    // waits for the client's hello. The client's timeout is what ends the attempt.
    QTest::newRow("plain client on the TLS port")
        << QStringLiteral("127.0.0.1:%1").arg(TestServer::tlsPort()) << none << none << true << true
        << 0 << "No answer from the server";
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
    // Kept short for the row where no greeting comes, which lasts as long as this timeout.
    client.setTimeout(1500);
    configure(client, host, user, password, trustTestCa ? Trust::TestCa : Trust::SystemOnly);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    QCOMPARE(rec.completions, QList<bool>{failed});
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);
    QVERIFY2(rec.lastStatus().contains(lastText), qPrintable(rec.lastStatus()));
    // The password must not turn up in a text the client gave out. Anonymous rows are skipped
    // because every string contains the empty string, so the check would fail for them.
    if (!password.isEmpty()) {
        for (const QString& text : rec.allTexts())
            QVERIFY2(!text.contains(password), qPrintable(text));
    }
    // A failed connection leaves no session to end.
    if (!failed) {
        QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
        QCOMPARE(rec.completions, QList<bool>{false});
    }
}

void TestNewsClient::postAndReadBack() {
    NewsClient client;
    configure(client, TestServer::starttlsHost(), TestServer::userName(), TestServer::password());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    // The server refuses a Message-ID it has already seen, so a fixed one would fail on the second
    // run of this test.
    const QString id = TestServer::uniqueMessageId(QStringLiteral("readback"));
    const QString subject = QStringLiteral("Grüße aus Köln — ☕ test");
    // A lone ".", a line starting "..", CR-only and LF-only breaks, a trailer of bare CRs.
    const QString body =
        QStringLiteral("first line\r\n.\r\n..two dots\rcr only\nlf only\r\r\r<=>=<");
    // Cuts the first and last character: "<a@b>" has five, and mid(1, 3) leaves "a@b". The stored
    // header is compared with the full id below, so the client has to put the brackets back.
    client.Article = article(id.mid(1, id.size() - 2), subject, body); // no brackets given
    QVERIFY(rec.run([&] { client.Post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(rec.errors.isEmpty());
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
    // The raw form is checked before decoding, because the decoded text alone would not show that
    // the subject travelled as an encoded word.
    QVERIFY2(rawSubject.startsWith("=?UTF-8?B?"), rawSubject);
    QCOMPARE(decodeHeader(rawSubject), subject);
    // A lone CR or LF arrives as CRLF, so the three CRs after "lf only" become one line end and
    // two empty lines, and a last CRLF closes the body. The "." line would have ended the article
    // early, and ".." lost a dot, had the client not doubled leading dots.
    QCOMPARE(TestServer::body(*stored), QByteArray("first line\r\n.\r\n..two dots\r\ncr only\r\n"
                                                   "lf only\r\n\r\n\r\n<=>=<\r\n"));

    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
}

// The two refusals differ in what must come first: a duplicate needs an accepted article with the
// same id, while local.noposting refuses its first one.
void TestNewsClient::refusedPostsKeepTheSession_data() {
    QTest::addColumn<QString>("groups");
    QTest::addColumn<bool>("repeatId");
    QTest::newRow("duplicate Message-ID") << "local.test2" << true;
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
    // The first copy has to be accepted; otherwise the 441 below could have another cause than the
    // repeated id.
    if (repeatId) {
        client.Article = article(id, QStringLiteral("first copy"), QStringLiteral("body"), groups);
        QVERIFY(rec.run([&] { client.Post(); }));
        QCOMPARE(rec.completions, QList<bool>{false});
    }
    client.Article = article(id, QStringLiteral("refused copy"), QStringLiteral("body"), groups);
    QVERIFY(rec.run([&] { client.Post(); }));
    // A refused article is an error reply alone: the run goes on with the next one.
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors.first().first, 441);
    QVERIFY(!rec.errors.first().second.isEmpty());
    QVERIFY(rec.completions.isEmpty());

    // A fresh id and the default group make this article acceptable. It is posted without
    // connecting again, so its success shows that the refusal left the session usable.
    const QString next = TestServer::uniqueMessageId(QStringLiteral("after-refusal"));
    client.Article = article(next, QStringLiteral("next"), QStringLiteral("body"));
    QVERIFY(rec.run([&] { client.Post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QVERIFY(TestServer::readArticle(next));
}

// Here 480, NNTP's demand to log on, ends the action as failed as well as giving an error. That
// differs from the 441 of a refused article, which leaves completions empty.
void TestNewsClient::postWithoutLogOnFails() {
    NewsClient client;
    configure(client, TestServer::plainHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    client.Article = article(TestServer::uniqueMessageId(QStringLiteral("anon")), "anon", "body");
    QVERIFY(rec.run([&] { client.Post(); }));
    QCOMPARE(rec.errors.size(), 1);
    QCOMPARE(rec.errors.first().first, 480);
    QCOMPARE(rec.completions, QList<bool>{true});
}

void TestNewsClient::listActive() {
    NewsClient client;
    configure(client, TestServer::plainHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    // At least one, because the number of pieces the list arrives in depends on the network.
    QVERIFY(rec.dataArrived >= 1);

    QStringList lines;
    for (qsizetype i = 0; i < client.GroupCount(); ++i)
        lines << client.GroupLine(i);
    // A test group is compared as its whole line, marks included. The prefix test also leaves out
    // local.test2 and local.test3, whose marks move too.
    for (const QString& group : TestServer::testGroups()) {
        if (!group.startsWith(QLatin1String("local.test"))) // posts move the marks of these
            QVERIFY2(lines.contains(group), qPrintable(group));
    }
    // The blank after the name keeps local.test2 from matching, so the single hit is local.test
    // itself, with whatever marks it has now.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^local\\.test \\d+ \\d+ y$"))).size() ==
            1);
    // An index one past the end gives an empty string.
    QCOMPARE(client.GroupLine(client.GroupCount()), QString());

    // Lines stay readable until the next list request, which starts afresh.
    const qsizetype count = client.GroupCount();
    // Had the second list been added to the first, the count would have doubled.
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    QCOMPARE(client.GroupCount(), count);
}

void TestNewsClient::disconnectEndsTheSession() {
    NewsClient client;
    configure(client, TestServer::tlsHost(), QString(), QString());
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    // The fields are valid, so the missing session is the one reason for the failure. The post
    // must still complete, as failed, or the caller would wait for an end that does not come.
    client.Article = article(TestServer::uniqueMessageId(QStringLiteral("late")), "late", "body");
    QVERIFY(rec.run([&] { client.Post(); }));
    QCOMPARE(rec.completions, QList<bool>{true});
    QVERIFY2(rec.lastStatus().contains(QLatin1String("Not connected")),
             qPrintable(rec.lastStatus()));
}

// The client needs an event loop but no widgets, so a core application is enough. The moc output
// is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNewsClient)
#include "tst_newsclient.moc"
