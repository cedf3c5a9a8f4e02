// The news client against a scripted fake server: the faults a real server will not
// produce on demand, and the order of the log-on commands.
#include "nntp/NewsClient.h"
#include "nntp/NntpArticle.h"
#include "support/ClientRecorder.h"
#include "support/FakeNewsServer.h"
#include "support/QuotedPrintable.h"

#include <QDateTime>
#include <QTcpServer>
#include <QTest>
#include <QTimeZone>

using Reply = FakeNewsServer::Reply;
using Rules = QList<QPair<QByteArray, Reply>>;
// QTest keeps each data cell in a QVariant, so the rule list has to be a declared metatype before
// it can be a column. The alias is needed too: the comma in QPair<QByteArray, Reply> would split
// the type into two macro arguments, both here and in QFETCH.
Q_DECLARE_METATYPE(Rules)

namespace {

// The password handed to the client. logOn and postFaults search the texts the client reports for
// this word, so a scripted reply may contain it only on purpose, as the row with the echoing
// server does; anywhere else it would make those searches fail for the wrong reason.
const QString Secret = QStringLiteral("secret-word");

// Wraps fixed settings in the reader callback that the client takes, ignoring the argument. The
// capture is by value because connectTo passes a local that is gone by the time the client logs
// on.
std::function<ServerSettings(const QString&)> settingsOf(ServerSettings settings) {
    return [settings](const QString&) { return settings; };
}

// The fake server speaks no TLS: its log-on tests allow the password in clear.
void connectTo(NewsClient& client, const FakeNewsServer& server, const QString& user = {},
               const QString& password = {}) {
    // This only fills in the client. Each test starts Connect itself through ClientRecorder::run,
    // so it can still change limits, time-outs or the settings reader in between.
    client.UserName = user;
    client.Password = password;
    client.Host = server.host();
    ServerSettings plain;
    plain.allowPlainLogin = true;
    client.setServerSettingsReader(settingsOf(plain));
}

// Turns a block as the server received it back into the text before sending. The block must end in
// the three octets ".\r\n", which are cut off first. Example: "a\r\n..b\r\n.\r\n" becomes
// "a\r\n..b\r\n" and then "a\r\n.b\r\n".
QByteArray unstuffed(const QByteArray& block) {
    QByteArray text = block.chopped(3); // the closing "." line
    // The line end is part of the pattern, so two dots inside a line stay as they are. A doubled
    // dot at the very start of the block is not undone either; an article starts with a header
    // line, so that does not arise here.
    text.replace("\r\n..", "\r\n.");
    return text;
}

QByteArray activeLines(int count) {
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines +=
            "alt.bench.g" + QByteArray::number(i) + " " + QByteArray::number(i + 10) + " 1 y\r\n";
    return lines;
}

} // namespace

// Each test scripts a FakeNewsServer, points a NewsClient at it and lets a ClientRecorder run one
// action at a time, then compares what was recorded with what the server received. In the recorded
// completions true means failure. A run starts with a fresh list of them, which is why tests that
// run Connect and then a second action still expect a single entry. Server, client and recorder
// are declared in that order, so the recorder goes first and the server last.
class TestNewsClientFaults : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs a test with its data by name: logOn_data fills the table and logOn then runs
    // once for each row. Both names have to change together.
    void logOn_data();
    void logOn();
    void connectionFailures_data();
    void connectionFailures();
    void listFaults_data();
    void listFaults();
    void hundredThousandGroups();
    void listAsksForCountsWhenOffered_data();
    void listAsksForCountsWhenOffered();
    void dateReplies_data();
    void dateReplies();
    void postFaults_data();
    void postFaults();
    // These two slots hide QObject::disconnect inside the class. A test that wants to cut a signal
    // connection has to write QObject::disconnect in full.
    void disconnect_data();
    void disconnect();
    void floodsAreCut_data();
    void floodsAreCut();
    void slowRepliesEndInTime_data();
    void slowRepliesEndInTime();
    void strictServerGetsShortLines();
    void plainLogOn_data();
    void plainLogOn();
};

// Each row gives the server's script and the exact commands the client must send, in order. An
// errorCode of 0 stands for a log-on that succeeds; otherwise it is the reply code that the client
// must report.
void TestNewsClientFaults::logOn_data() {
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("capabilities");
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QList<QByteArray>>("expectedCommands");
    QTest::addColumn<int>("errorCode");

    const QByteArray ok = "200 ready\r\n";
    const QByteArray reader = "VERSION 2\r\nREADER\r\nAUTHINFO USER\r\n";
    // A rule's key is the start of a command, so "AUTHINFO USER" also answers "AUTHINFO USER
    // tester".
    const Rules userPass = {{"AUTHINFO USER", Reply{.text = "381 Password please\r\n"}},
                            {"AUTHINFO PASS", Reply{.text = "281 Welcome\r\n"}}};
    const QByteArray pass = "AUTHINFO PASS " + Secret.toUtf8();

    // The server offers MODE-READER in every capability list of the session, including the one
    // asked for after log-on. The client must act on it the first time only, since MODE READER is
    // not allowed once a user is logged on. CAPABILITIES is asked again after each of the two
    // steps, because either can change what the server offers.
    QTest::newRow("MODE READER first, never again after log-on")
        << QByteArray("201 no posting\r\n")
        << QByteArray("VERSION 2\r\nMODE-READER\r\nAUTHINFO USER\r\n")
        << (Rules{{"MODE READER", Reply{.text = "200 reader now\r\n"}}} + userPass) << "tester"
        << QList<QByteArray>{"CAPABILITIES",         "MODE READER", "CAPABILITIES",
                             "AUTHINFO USER tester", pass,          "CAPABILITIES"}
        << 0;
    QTest::newRow("no MODE READER unless advertised; anonymous")
        << ok << reader << Rules{} << QString() << QList<QByteArray>{"CAPABILITIES"} << 0;
    // 281 already completes the log-on, so sending the password as well would expose it for
    // nothing. The capabilities are still read again afterwards.
    QTest::newRow("281 to USER: no password sent")
        << ok << reader << Rules{{"AUTHINFO USER", Reply{.text = "281 Trusted\r\n"}}} << "tester"
        << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester", "CAPABILITIES"} << 0;
    QTest::newRow("482 to USER")
        << ok << reader << Rules{{"AUTHINFO USER", Reply{.text = "482 Out of sequence\r\n"}}}
        << "tester" << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester"} << 482;
    QTest::newRow("502 to PASS") << ok << reader
                                 << Rules{{"AUTHINFO USER", Reply{.text = "381 Password\r\n"}},
                                          {"AUTHINFO PASS", Reply{.text = "502 Not for you\r\n"}}}
                                 << "tester"
                                 << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester", pass}
                                 << 502;
    // Here the refusal itself carries the password, which gives the search at the end of logOn
    // something to find if the client passes server text on unchanged.
    QTest::newRow("a server that echoes the password")
        << ok << reader
        << Rules{{"AUTHINFO USER", Reply{.text = "381 Password\r\n"}},
                 {"AUTHINFO PASS", Reply{.text = "481 Rejected " + Secret.toUtf8() + "\r\n"}}}
        << "tester" << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester", pass} << 481;
    // The rule for CAPABILITIES takes the place of the list set for the row. A 500 tells the
    // client nothing about AUTHINFO, so it tries the log-on, and asks again afterwards although
    // the first attempt failed.
    QTest::newRow("no CAPABILITIES command: log on anyway")
        << ok << reader << (Rules{{"CAPABILITIES", Reply{.text = "500 What?\r\n"}}} + userPass)
        << "tester"
        << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester", pass, "CAPABILITIES"} << 0;
    // connectTo allows a password in clear, so that setting is not what stops this log-on. After
    // the refused STARTTLS neither the user name nor the password may follow.
    QTest::newRow("STARTTLS refused: no fall back to a clear password")
        << ok << QByteArray("VERSION 2\r\nREADER\r\nSTARTTLS\r\n")
        << Rules{{"STARTTLS", Reply{.text = "580 Can not initiate TLS\r\n"}}} << "tester"
        << QList<QByteArray>{"CAPABILITIES", "STARTTLS"} << 580;
    // With a refusing greeting the session ends before it starts: the empty command list shows
    // that not even CAPABILITIES was sent.
    QTest::newRow("greeting 400") << QByteArray("400 Service temporarily unavailable\r\n") << reader
                                  << Rules{} << QString() << QList<QByteArray>{} << 400;
    QTest::newRow("greeting 502") << QByteArray("502 Go away\r\n") << reader << Rules{} << QString()
                                  << QList<QByteArray>{} << 502;
}

void TestNewsClientFaults::logOn() {
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, capabilities);
    QFETCH(Rules, rules);
    QFETCH(QString, user);
    QFETCH(QList<QByteArray>, expectedCommands);
    QFETCH(int, errorCode);

    FakeNewsServer server;
    QVERIFY(server.listen());
    server.setGreeting(greeting);
    server.setCapabilities(capabilities);
    // The rules go in as the table has them. That is enough here because no row uses the same
    // prefix twice; listFaults and postFaults have such rows and need the reverse order.
    for (const auto& [prefix, reply] : rules)
        server.on(prefix, reply);

    NewsClient client;
    client.setTimeout(3000);
    connectTo(client, server, user, Secret);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    // A list with exactly one entry: the action must complete once, and the entry is true when it
    // failed. A second completion would fail the comparison as well.
    QCOMPARE(rec.completions, QList<bool>{errorCode != 0});
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);
    // A log-on that fails can end with a QUIT. It is taken out because these rows are about the
    // commands before it; plainLogOn checks the QUIT itself.
    server.commands.removeAll("QUIT");
    QCOMPARE(server.commands, expectedCommands);
    for (const QString& text : rec.allTexts())
        QVERIFY2(!text.contains(Secret), qPrintable(text));
}

void TestNewsClientFaults::connectionFailures_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("reason");

    // Finds a port on which nothing listens: port 0 makes the system choose a free one, and
    // closing the server gives it up again. The number has to be read before close(), after which
    // serverPort() returns 0.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 freePort = closed.serverPort();
    closed.close();

    QTest::newRow("refused")
        << QStringLiteral("127.0.0.1:%1").arg(freePort)
        << QStringLiteral("Connection refused by 127.0.0.1 port %1.").arg(freePort);
    // The top-level name "invalid" is reserved and does not exist in the public DNS, so the lookup
    // fails on any normal network.
    QTest::newRow("name does not resolve") << "no-such-host.invalid:119"
                                           << "Host not found: no-such-host.invalid";
    // Ports end at 65535, so 99999 has to be turned down while the host text is parsed, before any
    // connection is tried.
    QTest::newRow("port out of range") << "localhost:99999"
                                       << "Invalid host";
    QTest::newRow("no host") << "  "
                             << "Invalid host";
    QTest::newRow("blanks in the brackets") << "[ ::1 ]:119"
                                            << "Invalid host";
    // "silent", "garbage" and "closing" are not hosts but keys. connectionFailures swaps each for
    // the address of a server that behaves that way.
    QTest::newRow("silent server") << "silent"
                                   << "The server did not complete its reply";
    QTest::newRow("garbage greeting") << "garbage"
                                      << "Unexpected reply: HELO";
    QTest::newRow("closed before the greeting") << "closing"
                                                << "closed the connection";
}

void TestNewsClientFaults::connectionFailures() {
    QFETCH(QString, host);
    QFETCH(QString, reason);

    FakeNewsServer server;
    QVERIFY(server.listen());
    if (host == QLatin1String("silent")) {
        // With an empty greeting the connection opens but nothing arrives, so the client's own
        // time-out has to end the wait.
        server.setGreeting({});
        host = server.host();
    } else if (host == QLatin1String("garbage")) {
        server.setGreeting("HELO there\r\n");
        host = server.host();
    } else if (host == QLatin1String("closing")) {
        // A bare TCP server that hangs up on each caller without a word. It is a child of the fake
        // server and so is deleted along with it at the end of the test.
        QTcpServer* raw = new QTcpServer(&server);
        QVERIFY(raw->listen(QHostAddress::LocalHost, 0));
        connect(raw, &QTcpServer::newConnection, raw,
                [raw] { raw->nextPendingConnection()->disconnectFromHost(); });
        host = QStringLiteral("127.0.0.1:%1").arg(raw->serverPort());
    }

    NewsClient client;
    client.setTimeout(2000); // long enough that only the silent server reaches it
    client.Host = host;
    ClientRecorder rec(client);
    // The recorder waits up to 10 seconds, well beyond the client's 2, so that a slow name lookup
    // or the silent server ends through the client and not through the test's own limit.
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }, 10000));
    // These failures come without a valid reply code from the server. They therefore show up as a
    // failed completion and a status text, while the error list, which holds reply codes, stays
    // empty.
    QCOMPARE(rec.completions, QList<bool>{true});
    QVERIFY(rec.errors.isEmpty());
    QVERIFY2(rec.lastStatus().contains(reason), qPrintable(rec.lastStatus()));

    // The client stays usable: the next request fails cleanly too, it does not hang.
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    QCOMPARE(rec.completions, QList<bool>{true});
}

// In each row "lines" is what must be readable afterwards, also when the list fails: lines that
// came in whole before the fault are kept. A failure with errorCode 0 is one the server gave no
// code for.
void TestNewsClientFaults::listFaults_data() {
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("slowChunk");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("lastText");

    const QByteArray two = "alt.a 2 1 y\r\nalt.b 3 1 y\r\n";
    QTest::newRow("error reply instead of the list")
        << Rules{{"LIST ACTIVE", Reply{.text = "503 Program fault, command not performed\r\n"}}}
        << QString() << 0 << true << 503 << QStringList{} << "503 Program fault";
    // The last line, "alt.c 4", breaks off without a line end. It must not appear as a group, so
    // two lines remain and not three.
    QTest::newRow("connection dropped in mid-list")
        << Rules{{"LIST ACTIVE",
                  Reply{.text = "215 list follows\r\n" + two + "alt.c 4", .close = true}}}
        << QString() << 0 << true << 0 << QStringList{"alt.a 2 1 y", "alt.b 3 1 y"}
        << "The server closed the connection.";
    // The same two lines, but the connection stays open and the closing "." is missing. Only the
    // client's time-out can end this list.
    QTest::newRow("server falls silent in mid-list")
        << Rules{{"LIST ACTIVE", Reply{.text = "215 list follows\r\n" + two}}} << QString() << 0
        << true << 0 << QStringList{"alt.a 2 1 y", "alt.b 3 1 y"} << "did not complete its reply";
    // Five lines are expected from this reply: the empty one right after the 215 line, one without
    // blanks, one with control characters, "..dot.group" with its first dot removed, and one that
    // ends in a bare LF. The last shows that a lone LF ends a line too, and that the "." after it
    // is still seen as the end of the list.
    QTest::newRow("garbage lines are kept as sent, dots unstuffed")
        << Rules{{"LIST ACTIVE",
                  Reply{.text = "215 list follows\r\n\r\nno-blanks-at-all\r\n\x01\x02 1 2 y\r\n"
                                "..dot.group 5 1 y\r\nlf.only 7 1 y\n.\r\n"}}}
        << QString() << 0 << false << 0
        << QStringList{"", "no-blanks-at-all", "\x01\x02 1 2 y", ".dot.group 5 1 y",
                       "lf.only 7 1 y"}
        << "5 newsgroups received.";
    // The first LIST ACTIVE rule is used up by one request, so the repeated command after the
    // log-on meets the second rule and gets the list. The caller sees one successful action and no
    // error for the 480.
    QTest::newRow("480 in mid-session: log on, then list")
        << Rules{{"LIST ACTIVE", Reply{.text = "480 Authentication required\r\n", .once = true}},
                 {"LIST ACTIVE", Reply{.text = "215 list follows\r\n" + two + ".\r\n"}},
                 {"AUTHINFO USER", Reply{.text = "381 Password\r\n"}},
                 {"AUTHINFO PASS", Reply{.text = "281 Ok\r\n"}}}
        << "tester" << 0 << false << 0 << QStringList{"alt.a 2 1 y", "alt.b 3 1 y"}
        << "2 newsgroups received.";
    // Without a user name there is nothing to log on with, so the 480 goes to the caller as an
    // error instead of starting a log-on.
    QTest::newRow("480 without a user name")
        << Rules{{"LIST ACTIVE", Reply{.text = "480 Authentication required\r\n"}}} << QString()
        << 0 << true << 480 << QStringList{} << "480 Authentication required";
    // About 3,400 octets in pieces of 7 with 2 ms between them. The list must arrive complete:
    // being slow is not a fault as long as enough keeps coming.
    QTest::newRow("slow lines, a few octets at a time")
        << Rules{{"LIST ACTIVE",
                  Reply{.text = "215 list follows\r\n" + activeLines(150) + ".\r\n"}}}
        << QString() << 7 << false << 0
        << QString::fromLatin1(activeLines(150)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
        << "150 newsgroups received.";
}

void TestNewsClientFaults::listFaults() {
    QFETCH(Rules, rules);
    QFETCH(QString, user);
    QFETCH(int, slowChunk);
    QFETCH(bool, failed);
    QFETCH(int, errorCode);
    QFETCH(QStringList, lines);
    QFETCH(QString, lastText);

    FakeNewsServer server;
    QVERIFY(server.listen());
    // "on" puts a rule first, so the table's first rule has to go in last.
    for (auto it = rules.crbegin(); it != rules.crend(); ++it)
        server.on(it->first, it->second);

    NewsClient client;
    connectTo(client, server, user, Secret);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    // The slow list takes over a second in all; each pause is far shorter than the
    // limit, and it keeps moving.
    client.setTimeout(2000);
    ReplyLimits limits;
    // By default a period has to bring 16 KiB, as the texts in slowRepliesEndInTime show, which is
    // more than this whole list. 256 octets per 2 seconds is far below the pace used here, about 7
    // octets every 2 ms.
    limits.progressBytes = 256;
    client.setReplyLimits(limits);
    // Set only after Connect, so that greeting and capabilities are not slowed down as well.
    server.setSlow(slowChunk, 2);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));

    QCOMPARE(rec.completions, QList<bool>{failed});
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);
    QStringList got;
    for (qsizetype i = 0; i < client.GroupCount(); ++i)
        got << client.GroupLine(i);
    QCOMPARE(got, lines);
    QVERIFY2(rec.lastStatus().contains(lastText), qPrintable(rec.lastStatus()));
    if (!lines.isEmpty())
        QVERIFY(rec.dataArrived >= 1);
}

void TestNewsClientFaults::listAsksForCountsWhenOffered_data() {
    QTest::addColumn<QByteArray>("capabilities");
    QTest::addColumn<bool>("counts");
    // The keyword is in lower case here on purpose: capability arguments must be matched without
    // regard to case.
    QTest::newRow("COUNTS offered") << QByteArray("VERSION 2\r\nREADER\r\nLIST ACTIVE "
                                                  "NEWSGROUPS counts\r\n")
                                    << true;
    QTest::newRow("not offered") << QByteArray("VERSION 2\r\nREADER\r\nLIST ACTIVE NEWSGROUPS\r\n")
                                 << false;
    // COUNTS is present but belongs to XLIST. The client has to look at the arguments of the LIST
    // line alone, not for the word anywhere in the list.
    QTest::newRow("COUNTS of another keyword")
        << QByteArray("VERSION 2\r\nREADER\r\nLIST ACTIVE\r\nXLIST COUNTS\r\n") << false;
    // An empty value makes the test answer CAPABILITIES with 500. Without a list the client must
    // fall back to the plain LIST ACTIVE.
    QTest::newRow("no CAPABILITIES") << QByteArray() << false;
}

void TestNewsClientFaults::listAsksForCountsWhenOffered() {
    QFETCH(QByteArray, capabilities);
    QFETCH(bool, counts);
    FakeNewsServer server;
    QVERIFY(server.listen());
    if (capabilities.isEmpty())
        server.on("CAPABILITIES", Reply{.text = "500 What?\r\n"});
    else
        server.setCapabilities(capabilities);
    // Both forms are answered in every row, so a wrong choice shows in the command and the line
    // compared below and not as a refused request. The counts form has one number more: high mark
    // 20, low mark 1, then 3 articles.
    server.on("LIST COUNTS", Reply{.text = "215 counts follow\r\nalt.a 20 1 3 y\r\n.\r\n"});
    server.on("LIST ACTIVE", Reply{.text = "215 list follows\r\nalt.a 20 1 y\r\n.\r\n"});
    NewsClient client;
    connectTo(client, server);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    QCOMPARE(rec.completions, QList<bool>{false});
    QCOMPARE(server.commands.last(),
             counts ? QByteArray("LIST COUNTS") : QByteArray("LIST ACTIVE"));
    QCOMPARE(client.listHasCounts(), counts);
    QCOMPARE(client.GroupLine(0),
             counts ? QStringLiteral("alt.a 20 1 3 y") : QStringLiteral("alt.a 20 1 y"));
}

// A DATE reply carries 14 digits, year to second, in UTC: 20261218064537 is 18 December 2026,
// 06:45:37. The two malformed rows expect error 111, the code of the reply itself, because the
// command succeeded but its text could not be read as a time.
void TestNewsClientFaults::dateReplies_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("server's time")
        << QByteArray("111 20261218064537\r\n")
        << QDateTime(QDate(2026, 12, 18), QTime(6, 45, 37), Qt::UTC) << 0;
    QTest::newRow("no DATE") << QByteArray("500 What?\r\n") << QDateTime() << 500;
    // Ten digits only, so minutes and seconds are missing. The next row has the full length but
    // month 13; neither may be turned into some nearby date.
    QTest::newRow("no time in it") << QByteArray("111 2026121806\r\n") << QDateTime() << 111;
    QTest::newRow("not a time") << QByteArray("111 20261318064537\r\n") << QDateTime() << 111;
}

// Whatever DATE gives, the session goes on: NEWGROUPS is asked from the time in the
// protocol's form, GMT.
void TestNewsClientFaults::dateReplies() {
    QFETCH(QByteArray, reply);
    QFETCH(QDateTime, date);
    QFETCH(int, errorCode);
    FakeNewsServer server;
    QVERIFY(server.listen());
    server.on("DATE", Reply{.text = reply});
    server.on("NEWGROUPS", Reply{.text = "231 new groups follow\r\nalt.new 0 1 y\r\n.\r\n"});
    NewsClient client;
    connectTo(client, server);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QVERIFY(rec.run([&] { client.date(); }));
    QCOMPARE(rec.completions.last(), errorCode != 0);
    // For the failing rows the expected value is an invalid QDateTime, so no half-read time may be
    // left behind.
    QCOMPARE(client.serverDate(), date);
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);

    // A zone other than UTC makes a forgotten conversion visible. Berlin is one hour ahead in
    // January, so 03:04:05 there has to go out as 020405 GMT.
    const QDateTime since(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone("Europe/Berlin"));
    QVERIFY(rec.run([&] { client.newGroups(since); }));
    QCOMPARE(rec.completions.last(), false);
    QCOMPARE(server.commands.last(), QByteArray("NEWGROUPS 20260102 020405 GMT"));
    // The groups of NEWGROUPS are read through the same GroupCount and GroupLine as those of LIST.
    QCOMPARE(client.GroupCount(), 1);
    QCOMPARE(client.GroupLine(0), QStringLiteral("alt.new 0 1 y"));
}

void TestNewsClientFaults::hundredThousandGroups() {
    FakeNewsServer server;
    QVERIFY(server.listen());
    server.on("LIST ACTIVE", Reply{.text = "215 list follows\r\n" + activeLines(100000) + ".\r\n"});

    NewsClient client;
    connectTo(client, server);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    // A reader that yields to the event loop while it handles lines: the lines that
    // arrive meanwhile still reach it, and the list completes once.
    qsizetype next = 0;
    qsizetype handled = 0;
    bool busy = false;
    const auto readLines = [&] {
        // processEvents below can deliver DataArrived while the loop is still running, which calls
        // this lambda again from within itself. The inner call returns at once; the outer loop
        // asks for GroupCount anew on each pass and so reaches the new lines.
        if (busy)
            return;
        busy = true;
        while (next < client.GroupCount()) {
            handled += client.GroupLine(next).startsWith(QLatin1String("alt.bench.g")) ? 1 : 0;
            // The position moves on before events are handled, so the current line is done with
            // whatever happens during the yield. This occurs once every 500 lines.
            if (++next % 500 == 0)
                QCoreApplication::processEvents();
        }
        busy = false;
    };
    connect(&client, &NewsClient::DataArrived, this, readLines);
    connect(&client, &NewsClient::ActionComplete, this, readLines);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    // A last pass for lines still unread when run() returned. It does nothing if the signals have
    // already covered them all.
    readLines();

    QCOMPARE(rec.completions, QList<bool>{false});
    QCOMPARE(handled, 100000);
    QCOMPARE(client.GroupCount(), 100000);
    QCOMPARE(client.GroupLine(0), QStringLiteral("alt.bench.g0 10 1 y"));
    // 32768 is one more than a signed 16-bit number can hold, so an index or counter of that size
    // would fail here. The high mark is the index plus 10, hence 32778.
    QCOMPARE(client.GroupLine(32768), QStringLiteral("alt.bench.g32768 32778 1 y"));
    QCOMPARE(client.GroupLine(99999), QStringLiteral("alt.bench.g99999 100009 1 y"));
    // DataArrived comes per batch of lines, not per line.
    QVERIFY(rec.dataArrived >= 1);
    // For 100,000 lines this demands an average of more than 20 lines per signal.
    QVERIFY2(rec.dataArrived < 5000, qPrintable(QString::number(rec.dataArrived)));
}

// The completions column separates two kinds of failure. When the server turns down the posting or
// the article (440, 441), the error alone ends the action and the list stays empty. When the
// log-on fails or the connection drops, the action completes with true.
void TestNewsClientFaults::postFaults_data() {
    QTest::addColumn<Rules>("rules");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QList<bool>>("completions");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<bool>("articleSent");

    QTest::newRow("440 posting not permitted")
        << Rules{{"POST", Reply{.text = "440 Posting not permitted\r\n"}}} << QString()
        << QList<bool>{} << 440 << false;
    QTest::newRow("441 refused article")
        << Rules{{"POST", Reply{.text = "340 Send it\r\n", .afterBlock = "441 No thanks\r\n"}}}
        << QString() << QList<bool>{} << 441 << true;
    // POST is refused once, and after the log-on the client has to send the command again before
    // it may send the article. The caller sees a single successful completion.
    QTest::newRow("480 in mid-session: log on, then post")
        << Rules{{"POST", Reply{.text = "480 Log on first\r\n", .once = true}},
                 {"POST",
                  Reply{.text = "340 Send it\r\n", .afterBlock = "240 Article received\r\n"}},
                 {"AUTHINFO USER", Reply{.text = "381 Password\r\n"}},
                 {"AUTHINFO PASS", Reply{.text = "281 Ok\r\n"}}}
        << "tester" << QList<bool>{false} << 0 << true;
    // The 481 to the password is the error reported, not the 480 that led to it, and the article
    // must not have been sent.
    QTest::newRow("log-on refused after 480")
        << Rules{{"POST", Reply{.text = "480 Log on first\r\n"}},
                 {"AUTHINFO USER", Reply{.text = "381 Password\r\n"}},
                 {"AUTHINFO PASS", Reply{.text = "481 Wrong\r\n"}}}
        << "tester" << QList<bool>{true} << 481 << false;
    // The article went out but no verdict came back. Without a reply code there is no error to
    // report, only a failed completion.
    QTest::newRow("connection dropped after the article")
        << Rules{{"POST", Reply{.text = "340 Send it\r\n", .closeAfterBlock = true}}} << QString()
        << QList<bool>{true} << 0 << true;
}

void TestNewsClientFaults::postFaults() {
    QFETCH(Rules, rules);
    QFETCH(QString, user);
    QFETCH(QList<bool>, completions);
    QFETCH(int, errorCode);
    QFETCH(bool, articleSent);

    FakeNewsServer server;
    QVERIFY(server.listen());
    for (auto it = rules.crbegin(); it != rules.crend(); ++it)
        server.on(it->first, it->second);

    NewsClient client;
    client.setTimeout(2000);
    connectTo(client, server, user, Secret);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    client.Article.From = QStringLiteral("a@example.test");
    client.Article.Newsgroups = QStringLiteral("alt.test");
    client.Article.Subject = QStringLiteral("s");
    // The first body line is a lone dot, which would end the article early if it were sent as it
    // is. The text also lacks a final line end. On the wire it must read "..", "body" and then the
    // closing ".", each on its own line.
    client.Article.Body = QStringLiteral(".\r\nbody");
    QVERIFY(rec.run([&] { client.post(); }));

    QCOMPARE(rec.completions, completions);
    QCOMPARE(rec.errors.size(), errorCode ? 1 : 0);
    if (errorCode)
        QCOMPARE(rec.errors.first().first, errorCode);
    QCOMPARE(!server.lastBlock.isEmpty(), articleSent);
    if (articleSent)
        QVERIFY(server.lastBlock.endsWith("\r\n\r\n..\r\nbody\r\n.\r\n"));
    for (const QString& text : rec.allTexts())
        QVERIFY2(!text.contains(Secret), qPrintable(text));
}

void TestNewsClientFaults::disconnect_data() {
    QTest::addColumn<QString>("scenario");
    // No rule is added for this row: the fake server's own answer to QUIT is what is tested.
    QTest::newRow("QUIT answered") << "answered";
    QTest::newRow("QUIT never answered") << "silent";
    QTest::newRow("while a list still streams") << "listing";
}

void TestNewsClientFaults::disconnect() {
    QFETCH(QString, scenario);

    FakeNewsServer server;
    QVERIFY(server.listen());
    // An empty reply text leaves QUIT unanswered, and Disconnect must still complete as a success.
    if (scenario == QLatin1String("silent"))
        server.on("QUIT", Reply{.text = ""});
    // Three lines and no closing ".", so the list is still open when the test disconnects.
    if (scenario == QLatin1String("listing"))
        server.on("LIST ACTIVE", Reply{.text = "215 list follows\r\n" + activeLines(3)});

    constexpr int TimeoutMs = 2000;
    NewsClient client;
    client.setTimeout(TimeoutMs);
    connectTo(client, server);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    if (scenario == QLatin1String("listing")) {
        // Started outside the recorder's run(), because this list does not complete and run()
        // would wait for it in vain. The next line waits until all three groups are in, so that
        // the disconnect falls in the middle of the list.
        client.setAction(NewsClient::ListGroups);
        QTRY_COMPARE(client.GroupCount(), 3);
    }
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Disconnect); }));
    // One successful completion, that of Disconnect. The abandoned list must not report one of its
    // own.
    QCOMPARE(rec.completions, QList<bool>{false});
    QCOMPARE(rec.lastStatus(), QStringLiteral("Disconnected."));
    if (scenario != QLatin1String("listing"))
        QCOMPARE(server.commands.last(), QByteArray("QUIT"));
    // Nothing more arrives for the abandoned list: no time-out is left to end it.
    QVERIFY(!client.isAwaitingReply());
    QCOMPARE(rec.completions, QList<bool>{false});
}

void TestNewsClientFaults::floodsAreCut_data() {
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("listLines");
    QTest::addColumn<int>("listBytes");
    QTest::addColumn<QString>("reason");

    const ReplyLimits defaults;
    const QByteArray capability = "X-FLOOD " + QByteArray(60, 'c') + "\r\n";
    QTest::newRow("CAPABILITIES without end")
        << QByteArray("CAPABILITIES") << QByteArray("101 Capability list:\r\n") << capability
        << int(defaults.listLines) << int(defaults.listBytes) << "longer than any it should send";
    // No line end ever comes, so a bound that counts lines would not help. The length of the
    // unfinished line has to be limited by itself.
    QTest::newRow("CAPABILITIES in one endless line")
        << QByteArray("CAPABILITIES") << QByteArray("101 Capability list:\r\nX")
        << QByteArray(4096, 'x') << int(defaults.listLines) << int(defaults.listBytes)
        << "a line that is far too long";
    // The list bound is far above any real list; smaller bounds show that it holds.
    const QByteArray group = "alt.flood.group 100 1 y\r\n";
    // The byte bound keeps its default, so the 5000 lines of 25 octets, about 125,000 octets in
    // all, run into the line bound. The text has to name that number.
    QTest::newRow("LIST beyond its line bound")
        << QByteArray("LIST ACTIVE") << QByteArray("215 list follows\r\n") << group << 5000
        << int(defaults.listBytes) << "larger than this program accepts (5000 groups";
    // The other way round: the line bound keeps its default and 1 MiB is the limit, which is about
    // 41,900 of these lines.
    QTest::newRow("LIST beyond its byte bound")
        << QByteArray("LIST ACTIVE") << QByteArray("215 list follows\r\n") << group
        << int(defaults.listLines) << 1024 * 1024 << "larger than this program accepts";
}

// A server that never stops sending is left once its reply passes the bounds: the
// client takes in no more than a little beyond them.
void TestNewsClientFaults::floodsAreCut() {
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, flood);
    QFETCH(int, listLines);
    QFETCH(int, listBytes);
    QFETCH(QString, reason);

    FakeNewsServer server;
    QVERIFY(server.listen());
    Reply reply{head};
    reply.flood = flood;
    server.on(command, reply);

    NewsClient client;
    // Long enough for the size bounds to be met first. The status text compared below tells a cut
    // by size from a time-out.
    client.setTimeout(10000);
    ReplyLimits limits;
    limits.listLines = listLines;
    limits.listBytes = listBytes;
    client.setReplyLimits(limits);
    connectTo(client, server);
    ClientRecorder rec(client);
    // A flood in reply to CAPABILITIES strikes during Connect, so that action itself must fail.
    // For LIST the connection has to succeed first and only the second action fails.
    const bool listing = command.startsWith("LIST");
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    if (listing) {
        QCOMPARE(rec.completions, QList<bool>{false});
        QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }));
    }
    QCOMPARE(rec.completions, QList<bool>{true});
    QVERIFY2(rec.lastStatus().contains(reason), qPrintable(rec.lastStatus()));
    QVERIFY(client.GroupCount() <= listLines);
    // What the server got rid of before the client closed: the bound plus what the
    // sockets hold, never the endless rest.
    QVERIFY2(server.floodOctets < 16 * 1024 * 1024,
             qPrintable(QString::number(server.floodOctets)));
}

// An empty greeting or capabilities value, or a listLines of 0, means that this part is not the
// slow one in the row.
void TestNewsClientFaults::slowRepliesEndInTime_data() {
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("capabilities");
    QTest::addColumn<int>("listLines");
    QTest::addColumn<QString>("reason");

    // Each would take half a minute or more as sent.
    const QByteArray padding = "X-PADDING " + QByteArray(50, 'p') + "\r\n";
    // 306 octets with 100 ms between them take about 30 seconds. The octets keep coming without a
    // long pause, so only a limit on the whole line ends this.
    QTest::newRow("a one-line reply an octet at a time")
        << "200 " + QByteArray(300, 'g') + "\r\n"
        << QByteArray() << 0 << "The server did not complete its reply within 3 seconds.";
    // Each padding line has 62 octets and comes 30 ms after the last, so 3 seconds bring about 100
    // lines or 6,200 octets, well short of 16 KiB. A timer that each new line restarts would let
    // all 900 through.
    QTest::newRow("CAPABILITIES a line at a time")
        << QByteArray() << "VERSION 2\r\nREADER\r\n" + padding.repeated(900) << 0
        << "The server stopped sending its reply: less than 16 KiB arrived in 3 seconds.";
    // 2000 lines at 30 ms each would take a minute. The first 100 lines come to 2,200 octets,
    // which is all that the first 3 seconds bring.
    QTest::newRow("the newsgroup list a line at a time")
        << QByteArray() << QByteArray() << 2000
        << "The server stopped sending its reply: less than 16 KiB arrived in 3 seconds.";
}

// A server that sends slowly is left once the time-out has passed: a one-line reply
// must be complete by then, a multi-line one must bring some kilobytes in every such
// period, however soon each of its lines follows the last.
void TestNewsClientFaults::slowRepliesEndInTime() {
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, capabilities);
    QFETCH(int, listLines);
    QFETCH(QString, reason);

    FakeNewsServer server;
    QVERIFY(server.listen());
    if (!greeting.isEmpty()) {
        server.setGreeting(greeting);
        server.setSlow(1, 100);
    }
    if (!capabilities.isEmpty()) {
        server.setCapabilities(capabilities);
        server.setLineByLine(30);
    }
    server.on("LIST ACTIVE",
              Reply{.text = "215 list follows\r\n" + activeLines(listLines) + ".\r\n"});

    NewsClient client;
    // The expected texts in the table say "3 seconds" and are compared in full, so this value and
    // those rows have to change together.
    constexpr int TimeoutMs = 3000;
    client.setTimeout(TimeoutMs);
    connectTo(client, server);
    ClientRecorder rec(client);
    const bool listing = listLines > 0;
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }, 15000));
    if (listing) {
        QCOMPARE(rec.completions, QList<bool>{false});
        // Slowed down only now: Connect has to succeed at full speed before the list is put to the
        // test.
        server.setLineByLine(30);
        QVERIFY(rec.run([&] { client.setAction(NewsClient::ListGroups); }, 15000));
    }
    QCOMPARE(rec.completions, QList<bool>{true});
    QCOMPARE(rec.lastStatus(), reason);
    QVERIFY(!client.isAwaitingReply());
    if (listing) {
        // What came before the end stays readable.
        QVERIFY(client.GroupCount() > 0 && client.GroupCount() < listLines);
        QCOMPARE(client.GroupLine(0), QStringLiteral("alt.bench.g0 10 1 y"));
    }
}

// A body line over 998 octets goes out quoted-printable and decodes to the body as
// written; encoded words keep their header lines within 76 characters; a body of
// short lines goes out as it is.
void TestNewsClientFaults::strictServerGetsShortLines() {
    FakeNewsServer server;
    QVERIFY(server.listen());
    server.on("POST", Reply{.text = "340 send it\r\n", .afterBlock = "240 thanks\r\n"});
    NewsClient client;
    client.setTimeout(5000);
    connectTo(client, server);
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));

    // Fourteen characters, 17 octets in UTF-8, times 150, plus "end ": 2,554 octets in one line.
    // The "=" has to be escaped since it is the escape sign itself, and the blank at the end must
    // not be lost in decoding.
    const QString longLine =
        QStringLiteral("Grüße = Gruß, ").repeated(150) + QStringLiteral("end ");
    // The last line starts with a dot, so it needs dot-stuffing on top of the encoding, and it
    // contains a tab that has to survive.
    const QString body =
        QStringLiteral("first\r\n") + longLine + QStringLiteral("\r\n.dot\tand tab\r\n");
    client.Article.From = QStringLiteral("Jürgen Müller-Lüdenscheidt <j@example.test>");
    client.Article.Newsgroups = QStringLiteral("alt.test");
    // 160 characters with umlauts, too many for one encoded line of 76, so the subject has to be
    // spread over several.
    client.Article.Subject = QStringLiteral("Überlange Betreffzeile mit Umlauten äöü ").repeated(4);
    client.Article.Body = body;
    QVERIFY(rec.run([&] { client.post(); }));
    QCOMPARE(rec.completions, QList<bool>{false});

    // The dots are undone first and the encoding afterwards, the reverse of the order in which an
    // article is prepared for sending.
    const QByteArray article = unstuffed(server.lastBlock);
    // The first empty line ends the header. The head keeps the line end of its last header line
    // (split + 2), so that the search for a complete line also works there; the body starts after
    // the empty line (split + 4).
    const qsizetype split = article.indexOf("\r\n\r\n");
    const QByteArray head = article.left(split + 2);
    QVERIFY(head.contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    const QList<QByteArray> headLines = head.chopped(2).split('\n');
    for (const QByteArray& line : headLines) {
        // The limit of 76 is for header lines with an encoded word; others may be longer.
        // Splitting at LF leaves the CR on the line, and it is not counted.
        if (line.contains("=?"))
            QVERIFY2(line.chopped(1).size() <= 76, line);
    }
    const QByteArray encodedBody = article.mid(split + 4);
    for (const QByteArray& line : encodedBody.split('\n'))
        QVERIFY2(line.size() <= 77, line); // 76 and the CR
    // If decoding fails there is no value, and the substitute text makes the comparison fail with
    // a readable message.
    QCOMPARE(decodeQuotedPrintable(encodedBody).value_or("not quoted-printable"),
             NntpArticle::wireText(body.toUtf8()));

    // The second article goes out through the same client and connection, so an encoding chosen
    // for the first one must not carry over.
    client.Article.Body = QStringLiteral("short\r\nlines\r\n");
    client.Article.From = QStringLiteral("j@example.test");
    client.Article.Subject = QStringLiteral("plain");
    QVERIFY(rec.run([&] { client.post(); }));
    QVERIFY(!server.lastBlock.contains("Content-Transfer-Encoding"));
    // The body already ends with a line end, so no second one may be added before the closing ".".
    QVERIFY(server.lastBlock.endsWith("\r\n\r\nshort\r\nlines\r\n.\r\n"));
}

void TestNewsClientFaults::plainLogOn_data() {
    QTest::addColumn<QByteArray>("capabilities");
    QTest::addColumn<int>("security"); // -1: as the host text says
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QString>("lastText");

    const QByteArray noTls = "VERSION 2\r\nREADER\r\nAUTHINFO USER\r\n";
    const QByteArray tlsOffered = noTls + "STARTTLS\r\n";
    const QByteArray pass = "AUTHINFO PASS " + Secret.toUtf8();
    // Here the QUIT is part of the expected commands, unlike in logOn: each refused log-on must
    // also take its leave of the server.
    QTest::newRow("no encryption offered: stops before the user name")
        << noTls << -1 << false << false << QList<QByteArray>{"CAPABILITIES", "QUIT"}
        << "Log-on stopped before the password was sent";
    QTest::newRow("no encryption offered, plain log-on allowed")
        << noTls << -1 << true << true
        << QList<QByteArray>{"CAPABILITIES", "AUTHINFO USER tester", pass, "CAPABILITIES"}
        << "Connected";
    // STARTTLS is on offer, but the setting forbids using it. With plain log-on not allowed
    // either, no way to log on is left.
    QTest::newRow("security None: STARTTLS offered but not used, log-on refused")
        << tlsOffered << int(ServerSecurity::None) << false << false
        << QList<QByteArray>{"CAPABILITIES", "QUIT"} << "not encrypted";
    // STARTTLS is sent although the server does not list it, and is answered with 500. Allowing a
    // plain log-on does not outweigh the demand for encryption, so neither user name nor password
    // may follow.
    QTest::newRow("STARTTLS required but refused: no log-on, no fall back")
        << noTls << int(ServerSecurity::StartTlsRequired) << true << false
        << QList<QByteArray>{"CAPABILITIES", "STARTTLS", "QUIT"} << "500";
}

void TestNewsClientFaults::plainLogOn() {
    QFETCH(QByteArray, capabilities);
    QFETCH(int, security);
    QFETCH(bool, allowPlain);
    QFETCH(bool, connected);
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QString, lastText);

    FakeNewsServer server;
    QVERIFY(server.listen());
    server.setCapabilities(capabilities);
    server.on("AUTHINFO USER", Reply{.text = "381 Password please\r\n"});
    server.on("AUTHINFO PASS", Reply{.text = "281 Welcome\r\n"});

    NewsClient client;
    client.setTimeout(5000);
    connectTo(client, server, QStringLiteral("tester"), Secret);
    ServerSettings settings;
    settings.allowPlainLogin = allowPlain;
    // At -1 the field keeps the default from ServerSettings. The enum travels through the table as
    // an int, which is why it is cast back here.
    if (security >= 0)
        settings.security = ServerSecurity(security);
    // Replaces the reader that connectTo has just set, which would allow a plain log-on in every
    // row. It has to happen before Connect.
    client.setServerSettingsReader(settingsOf(settings));
    ClientRecorder rec(client);
    QVERIFY(rec.run([&] { client.setAction(NewsClient::Connect); }));
    QCOMPARE(rec.completions, QList<bool>{!connected});
    // The comparison is retried because the QUIT can reach the server after the client has already
    // reported the end of the action.
    QTRY_COMPARE(server.commands, commands);
    QVERIFY2(rec.lastStatus().contains(lastText), qPrintable(rec.lastStatus()));
}

// The tests need an event loop for sockets and timers but no display, so a QCoreApplication is
// enough. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestNewsClientFaults)
#include "tst_newsclient_faults.moc"
