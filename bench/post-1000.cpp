// 1,000 small articles over one connection through the news client on its own thread,
// against Python's nntplib doing the same, both over implicit TLS with a log-on, to the
// local INN that scripts/news-server runs (scripts/bench starts it).
#include "BenchServer.h"
#include "WaitForClient.h"
#include "nntp/ArticleComposer.h"
#include "nntp/ClientThread.h"
#include "nntp/NewsClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

namespace {

constexpr int Posts = 1000;
constexpr int Runs = 5;
constexpr double Target = 0.9;

void fillArticle(ArticleFields& a, const QString& tag, int i) {
    a.From = QStringLiteral("Bench <bench@example.test>");
    a.Newsgroups = QStringLiteral("local.test2");
    a.Subject = QStringLiteral("bench %1").arg(i);
    a.Header0 = QStringLiteral("Organization: Tarnwell bench");
    a.Body = QStringLiteral("A small article.\r\nNumber %1.\r\n").arg(i);
    a.MessageId = QStringLiteral("%1.%2@example.test").arg(tag).arg(i);
    a.Date = articleDateText(QDateTime::currentDateTime()); // as a posting run dates it
}

// On the client's own thread, as the program runs it: each article goes out from the
// completion of the one before, and is drawn up while the one before is with the
// server, as in a posting run. Seconds for the posts; -1 when one failed.
double postAll(NewsClient& client, const QString& tag) {
    client.UserName = bench::ServerUser;
    client.Password = bench::ServerPassword;
    client.Host = QStringLiteral("nntps://localhost:%1").arg(bench::serverPortBase() + 2);
    client.setAction(NewsClient::Connect);
    if (!bench::waitFor(client))
        return -1;
    int posted = 0;
    bool failed = false;
    ArticleFields next;
    QElapsedTimer clock;
    {
        QEventLoop loop;
        QObject::connect(&client, &NewsClient::ErrorReply, &loop, [&] {
            failed = true;
            loop.quit();
        });
        QObject::connect(&client, &NewsClient::ArticleSent, &loop, [&] {
            if (posted + 1 < Posts)
                fillArticle(next, tag, posted + 1);
        });
        QObject::connect(&client, &NewsClient::ActionComplete, &loop, [&](bool f) {
            failed = failed || f;
            if (failed || ++posted == Posts) {
                loop.quit();
                return;
            }
            client.Article = std::move(next);
            client.post();
        });
        clock.start();
        fillArticle(client.Article, tag, 0);
        client.post();
        loop.exec();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    client.setAction(NewsClient::Disconnect);
    bench::waitFor(client);
    return failed ? -1 : seconds;
}

double ours(const QString& tag) {
    ClientThread thread;
    thread.options().caCertificates = QSslCertificate::fromPath(bench::serverCaFile());
    std::promise<double> seconds;
    thread.post([&](NewsClient& client) { seconds.set_value(postAll(client, tag)); });
    return seconds.get_future().get();
}

const char* const PeerScript = R"(
import io, ssl, sys, time, warnings
from email.utils import formatdate
warnings.filterwarnings("ignore")
import nntplib
port, cafile, user, password, tag, n = sys.argv[1:7]
ctx = ssl.create_default_context(cafile=cafile)
s = nntplib.NNTP_SSL("localhost", int(port), ssl_context=ctx)
s.login(user, password, usenetrc=False)
start = time.perf_counter()
for i in range(int(n)):
    art = ("From: Bench <bench@example.test>\r\nNewsgroups: local.test2\r\n"
           f"Subject: bench {i}\r\nOrganization: Tarnwell bench\r\n"
           f"Message-ID: <{tag}.{i}@example.test>\r\nDate: {formatdate(localtime=True)}\r\n"
           "User-Agent: nntplib\r\n\r\n"
           f"A small article.\r\nNumber {i}.\r\n").encode()
    s.post(io.BytesIO(art))
print(time.perf_counter() - start)
s.quit()
)";

double peer(const QString& tag) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PeerScript),
                  QString::number(bench::serverPortBase() + 2), bench::serverCaFile(),
                  bench::ServerUser, bench::ServerPassword, tag, QString::number(Posts)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// The best of the interleaved runs: on a busy machine the other processes only ever
// add time, to either side.
double best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    std::vector<double> ourTimes, peerTimes;
    for (int i = 0; i < Runs; ++i) {
        peerTimes.push_back(peer(QStringLiteral("peer.%1.%2").arg(run).arg(i)));
        ourTimes.push_back(ours(QStringLiteral("ours.%1.%2").arg(run).arg(i)));
        if (peerTimes.back() < 0 || ourTimes.back() < 0) {
            std::fprintf(stderr, "post-1000: a run failed (is scripts/news-server running?)\n");
            return 1;
        }
    }
    const double o = best(ourTimes), p = best(peerTimes);
    std::printf("bench post-1000: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n", o / p,
                Target, o, p);
    return 0;
}
