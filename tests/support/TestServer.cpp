/*
 * Gives tests the address, log-on and groups of a local news server, and lets them look at it
 * without the client under test. Ports and paths derive from portBase(), which reads the
 * environment on each call. Group changes go through the ctlinnd command, while the reading
 * functions speak NNTP over short blocking sockets, one session per attempt. They share
 * readLine(), whose empty result stands for a timeout or a lost connection.
 */
#include "TestServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

namespace TestServer {

namespace {

// Must match scripts/news-server.
constexpr int DefaultBase = 11119;
const char* const User = "tester";
const char* const Password = "Tw-post-2417";
// A limit, not a wait: the article is usually there at the first look.
constexpr int ArticleWaitMs = 30000;

// Returns one line with its line break. The limit applies to the whole line and again to each
// wait, so a line that comes in pieces can take nearly twice timeoutMs: just under 10 seconds at
// the default.
std::optional<QByteArray> readLine(QTcpSocket& socket, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!socket.canReadLine()) {
        if (clock.elapsed() > timeoutMs || !socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
    }
    return socket.readLine();
}

} // namespace

int portBase() {
    bool ok = false;
    const int base = qEnvironmentVariableIntValue("TARNWELL_NNTP_PORT_BASE", &ok);
    // An unset variable, text that is no number, zero and negative values all fall back to the
    // default.
    return ok && base > 0 ? base : DefaultBase;
}

QString innRoot() {
    const QString root = qEnvironmentVariable("INN_ROOT");
    // With the base in the folder name, servers on different bases keep separate folders.
    return root.isEmpty() ? QStringLiteral("/tmp/tarnwell-inn-%1").arg(portBase()) : root;
}

namespace {

// Runs ctlinnd as the user news, which runuser allows only to root, with INNCONF naming this
// server's configuration. ctlinnd gives up by itself after 30 seconds (-t), well within the 60
// allowed here, so its own message reaches the warning.
bool ctlinnd(const QStringList& arguments) {
    QProcess process;
    process.start(
        QStringLiteral("runuser"),
        QStringList{QStringLiteral("-u"), QStringLiteral("news"), QStringLiteral("--"),
                    QStringLiteral("env"),
                    QStringLiteral("INNCONF=") + innRoot() + QStringLiteral("/etc/inn.conf"),
                    QStringLiteral("/usr/lib/news/bin/ctlinnd"), QStringLiteral("-t"),
                    QStringLiteral("30")} +
            arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("ctlinnd %s: %s %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardOutput().constData(),
                 process.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

void createGroups(const QStringList& names) {
    // QVERIFY2 returns from this function at the first failure, so the names after it are not
    // created.
    for (const QString& name : names)
        QVERIFY2(ctlinnd({QStringLiteral("newgroup"), name, QStringLiteral("y"),
                          QStringLiteral("tarnwell-test")}),
                 qPrintable(name));
}

void removeGroups(const QStringList& names) {
    for (const QString& name : names)
        QVERIFY2(ctlinnd({QStringLiteral("rmgroup"), name}), qPrintable(name));
}

QStringList uniqueGroupNames(const QString& tag, int count) {
    // Time and random number run together, and one call's names differ only in the last part: tag
    // "a" and count 2 give one stem ending in ".0" and ".1".
    const QString stem = QStringLiteral("local.new.%1.%2%3")
                             .arg(tag)
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->bounded(1000000));
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << stem + u'.' + QString::number(i);
    return names;
}

// The base must not exceed 65533, so that base + 2, the highest port, still fits a quint16.
quint16 inndPort() {
    return static_cast<quint16>(portBase());
}
quint16 plainPort() {
    return static_cast<quint16>(portBase() + 1);
}
quint16 tlsPort() {
    return static_cast<quint16>(portBase() + 2);
}

QString plainHost() {
    return QStringLiteral("127.0.0.1:%1").arg(plainPort());
}
QString starttlsHost() {
    return QStringLiteral("localhost:%1").arg(plainPort());
}
QString tlsHost() {
    return QStringLiteral("nntps://localhost:%1").arg(tlsPort());
}

QString userName() {
    return QString::fromLatin1(User);
}
QString password() {
    return QString::fromLatin1(Password);
}

QList<QSslCertificate> caCertificates() {
    // The list is empty when the file is missing or holds no certificate.
    return QSslCertificate::fromPath(innRoot() + QStringLiteral("/etc/ca.pem"));
}

QStringList testGroups() {
    // Fields are name, high mark, low mark and flag. local.count.a spans 150 - 51 + 1 = 100
    // numbers; local.count.c has its high mark one below the low one, which is how an empty group
    // looks.
    return {QStringLiteral("local.test 0000000000 0000000001 y"),
            QStringLiteral("local.test2 0000000000 0000000001 y"),
            QStringLiteral("local.test3 0000000000 0000000001 y"),
            QStringLiteral("local.count.a 0000000150 0000000051 y"),
            QStringLiteral("local.count.b 0000001000 0000000001 y"),
            QStringLiteral("local.count.c 0000000004 0000000005 y"),
            QStringLiteral("local.count.d 0000020000 0000000001 y"),
            QStringLiteral("local.noposting 0000000000 0000000001 n"),
            QStringLiteral("local.moderated 0000000000 0000000001 m")};
}

bool isRunning(QString* why) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), plainPort());
    QString reason;
    if (!socket.waitForConnected(3000)) {
        reason = socket.errorString();
    } else if (const auto greeting = readLine(socket, 3000); !greeting) {
        // Both greetings will do: 200 allows posting, 201 does not. Any other greeting becomes the
        // reason itself.
        reason = QStringLiteral("no greeting");
    } else if (!greeting->startsWith("200") && !greeting->startsWith("201")) {
        reason = QString::fromUtf8(*greeting);
    } else {
        socket.write("QUIT\r\n");
        socket.waitForBytesWritten(1000);
        return true;
    }
    if (why)
        *why = QStringLiteral("the test news server on port %1 is not running (%2); "
                              "start it with scripts/news-server start")
                   .arg(plainPort())
                   .arg(reason);
    return false;
}

QString uniqueMessageId(const QString& tag) {
    // The 64-bit random part, written in base 36, keeps apart IDs made within the same
    // millisecond.
    return QStringLiteral("<%1.%2.%3@tarnwell.test>")
        .arg(tag)
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(QRandomGenerator::global()->generate64(), 0, 36);
}

QString uniqueTag(const QString& prefix) {
    // The number is padded to eight digits: 255 gives "000000ff".
    return QStringLiteral("%1-%2").arg(prefix).arg(QRandomGenerator::system()->generate(), 8, 16,
                                                   QLatin1Char('0'));
}

// Polls with a new connection for each try. A status other than 220 means another look after 100
// ms, but a failed connection or a missing reply ends the search at once.
std::optional<QByteArray> readArticle(const QString& messageId) {
    QElapsedTimer clock;
    clock.start();
    do {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), plainPort());
        if (!socket.waitForConnected(3000) || !readLine(socket))
            return std::nullopt;
        socket.write("ARTICLE " + messageId.toUtf8() + "\r\n");
        const auto status = readLine(socket);
        if (!status)
            return std::nullopt;
        if (status->startsWith("220")) {
            QByteArray article;
            while (const auto line = readLine(socket)) {
                // The end mark is tested before the extra dot is removed. A body line "." arrives
                // as ".." and so is not taken for the end. If the lines stop before the mark, the
                // result is nullopt, not a partial article.
                if (*line == ".\r\n") {
                    socket.write("QUIT\r\n");
                    socket.waitForBytesWritten(1000);
                    return article;
                }
                article.append(line->startsWith("..") ? line->mid(1) : *line);
            }
            return std::nullopt;
        }
        socket.write("QUIT\r\n");
        socket.waitForBytesWritten(1000);
        QThread::msleep(100);
    } while (clock.elapsed() < ArticleWaitMs);
    return std::nullopt;
}

std::optional<QByteArray> readRawBody(const QString& messageId) {
    // The article is there once readArticle finds it.
    if (!readArticle(messageId))
        return std::nullopt;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), plainPort());
    if (!socket.waitForConnected(3000) || !readLine(socket))
        return std::nullopt;
    socket.write("BODY " + messageId.toUtf8() + "\r\n");
    const auto status = readLine(socket);
    if (!status || !status->startsWith("222"))
        return std::nullopt;
    QByteArray reply = *status;
    // Lines are kept untouched, and the closing "." is appended before it is tested, so it is part
    // of the reply.
    while (const auto line = readLine(socket)) {
        reply.append(*line);
        if (*line == ".\r\n") {
            socket.write("QUIT\r\n");
            socket.waitForBytesWritten(1000);
            return reply;
        }
    }
    return std::nullopt;
}

QByteArray headerValue(const QByteArray& article, const QByteArray& name) {
    const qsizetype end = article.indexOf("\r\n\r\n");
    // Without an empty line the whole text is taken as headers. Only this part is searched, so a
    // body line that looks like a header cannot match.
    const QList<QByteArray> lines = article.left(end < 0 ? article.size() : end).split('\n');
    QByteArray value;
    bool found = false;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (found) {
            // A folded line is appended with its leading white space: "Subject: a" followed by "
            // b" gives "a b". The first line that is not a continuation ends the value.
            if (line.startsWith(' ') || line.startsWith('\t')) {
                value.append(line);
                continue;
            }
            return value;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0) {
            found = true;
            value = line.mid(colon + 1).trimmed();
        }
    }
    // Reached with found set when the header was the last one, as no later line came to end it.
    return found ? value : QByteArray();
}

QByteArray body(const QByteArray& article) {
    const qsizetype end = article.indexOf("\r\n\r\n");
    // The 4 skips both line breaks; without an empty line the result is a null QByteArray.
    return end < 0 ? QByteArray() : article.mid(end + 4);
}

namespace {

// The next line from the server, without its line break; null when none came.
QByteArray replyLine(QTcpSocket& s) {
    const std::optional<QByteArray> line = readLine(s);
    return line ? line->trimmed() : QByteArray();
}

bool openReader(QTcpSocket& s) {
    s.connectToHost(QStringLiteral("127.0.0.1"), plainPort());
    // The prefix "20" accepts both 200 and 201, since reading does not need the right to post.
    return s.waitForConnected(5000) && replyLine(s).startsWith("20");
}

} // namespace

QList<QPair<QString, QString>> overview(const QString& group, qint64 from) {
    QList<QPair<QString, QString>> articles;
    QTcpSocket s;
    if (!openReader(s))
        return articles;
    s.write("GROUP " + group.toLatin1() + "\r\n");
    // The reply reads "211 count low high group", so value(2) is the low mark and value(3) the
    // high one. value() gives an empty array for a missing field, where an index would assert.
    const QList<QByteArray> reply = replyLine(s).split(' ');
    if (reply.value(0) != "211")
        return articles;
    // A start below the low mark is raised to it: for marks 51 and 150 and from 1, this asks for
    // "51-150".
    s.write("OVER " + QByteArray::number(std::max(from, reply.value(2).toLongLong())) + "-" +
            reply.value(3) + "\r\n");
    if (!replyLine(s).startsWith("224"))
        return articles;
    // A null line ends the loop just as "." does, so a session that breaks off returns the
    // articles read so far.
    for (QByteArray l = replyLine(s); !l.isNull() && l != "."; l = replyLine(s)) {
        const QList<QByteArray> f = l.split('\t');
        // Overview fields are number, subject, from, date and Message-ID, separated by tabs; 1 and
        // 4 are the two wanted.
        articles.append({QString::fromUtf8(f.value(1)), QString::fromUtf8(f.value(4))});
    }
    s.write("QUIT\r\n");
    s.waitForBytesWritten(1000);
    return articles;
}

qint64 nextArticleNumber(const QString& group) {
    QTcpSocket s;
    if (!openReader(s))
        return 0;
    s.write("GROUP " + group.toLatin1() + "\r\n");
    const QByteArray reply = replyLine(s);
    s.write("QUIT\r\n");
    s.waitForBytesWritten(1000);
    // One past the high mark: 150 gives 151. 0 means that the group or the server did not answer
    // as expected.
    return reply.startsWith("211") ? reply.split(' ').value(3).toLongLong() + 1 : 0;
}

} // namespace TestServer
