// LIST ACTIVE of 100,000 groups from a local INN through the news client, against a
// plain socket reader that only collects the same bytes (the floor). The server offers
// STARTTLS and the client takes it, so the reader does too: both read the list
// decrypted.
// Runs its own INN instance (scripts/news-server with 100,000 extra groups) on the
// ports TARNWELL_NNTP_PORT_BASE + 10 .. + 12, and stops it at the end.
#include "WaitForClient.h"
#include "nntp/NewsClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;
constexpr double Target = 1.5;
const QString ServerRoot = QStringLiteral("/tmp/tarnwell-inn-bench-100k");

int benchBase() {
    bool ok = false;
    const int base = qEnvironmentVariableIntValue("TARNWELL_NNTP_PORT_BASE", &ok);
    return (ok ? base : 11119) + 10;
}

bool newsServer(const QString& command) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNWELL_NNTP_PORT_BASE"), QString::number(benchBase()));
    env.insert(QStringLiteral("INN_ROOT"), ServerRoot);
    env.insert(QStringLiteral("TARNWELL_NNTP_EXTRA_GROUPS"), QStringLiteral("100000"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(TARNWELL_SOURCE_DIR "/scripts/news-server"), {command});
    return p.waitForFinished(600000) && p.exitCode() == 0;
}

// This instance's own certificate authority, which the client must trust: it offers
// STARTTLS, and the client takes it.
QList<QSslCertificate> serverCa() {
    return QSslCertificate::fromPath(ServerRoot + QStringLiteral("/etc/ca.pem"));
}

// Seconds for one LIST ACTIVE through the client; count gets the number of groups.
double ours(qsizetype* count) {
    NewsClient client;
    client.addCaCertificates(serverCa());
    client.Host = QStringLiteral("127.0.0.1:%1").arg(benchBase() + 1);
    client.setAction(NewsClient::Connect);
    if (!bench::waitFor(client))
        return -1;
    QElapsedTimer clock;
    clock.start();
    client.setAction(NewsClient::ListGroups);
    if (!bench::waitFor(client))
        return -1;
    const double seconds = clock.nsecsElapsed() / 1e9;
    *count = client.GroupCount();
    client.setAction(NewsClient::Disconnect);
    bench::waitFor(client, 5000);
    return seconds;
}

// A reply line through the blocking socket; empty when none came.
QByteArray replyLine(QSslSocket& socket) {
    while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {
    }
    return socket.readLine();
}

// The floor: a blocking socket that turns on TLS the way the client does and then
// reads the reply until the closing dot.
double peer(qsizetype* count) {
    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    tls.setCaCertificates(serverCa());
    socket.setSslConfiguration(tls);
    socket.setPeerVerifyName(QStringLiteral("127.0.0.1"));
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(benchBase() + 1));
    if (!socket.waitForConnected(5000) || replyLine(socket).isEmpty())
        return -1;
    socket.write("STARTTLS\r\n");
    if (!replyLine(socket).startsWith("382"))
        return -1;
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(5000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    socket.write("LIST ACTIVE\r\n");
    QByteArray data;
    while (!data.endsWith("\r\n.\r\n")) {
        if (!socket.waitForReadyRead(30000))
            return -1;
        data.append(socket.readAll());
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    *count = data.count('\n') - 2;
    socket.write("QUIT\r\n");
    socket.waitForBytesWritten(1000);
    return seconds;
}

// The best of the interleaved runs: on a busy machine the other processes only ever
// add time, to either side.
double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!newsServer(QStringLiteral("start"))) {
        std::fprintf(stderr, "list-100k: the benchmark news server did not start\n");
        return 1;
    }
    std::vector<double> ourTimes, peerTimes;
    qsizetype ourCount = 0, peerCount = 0;
    for (int i = 0; i < Runs; ++i) {
        peerTimes.push_back(peer(&peerCount));
        ourTimes.push_back(ours(&ourCount));
    }
    newsServer(QStringLiteral("stop"));
    if (ourCount != peerCount || ourCount < 100000 ||
        std::any_of(ourTimes.begin(), ourTimes.end(), [](double t) { return t < 0; }) ||
        std::any_of(peerTimes.begin(), peerTimes.end(), [](double t) { return t < 0; })) {
        std::fprintf(stderr, "list-100k: failed (ours %lld groups, peer %lld)\n",
                     static_cast<long long>(ourCount), static_cast<long long>(peerCount));
        return 1;
    }
    const double o = best(ourTimes), p = best(peerTimes);
    std::printf("bench list-100k: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n", o / p,
                Target, o, p);
    return 0;
}
