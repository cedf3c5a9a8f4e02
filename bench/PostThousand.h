#pragma once

// 1,000 small articles over one connection through the news client on its own thread,
// to the local INN that scripts/news-server runs: what post-1000 and post-1000-signed
// time, and the Python peer they and post-1000-4conn are set against.
#include "BenchServer.h"
#include "WaitForClient.h"
#include "nntp/ArticleComposer.h"
#include "nntp/ClientThread.h"
#include "nntp/NewsClient.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <vector>

namespace bench {

constexpr int Posts = 1000;

inline void fillArticle(ArticleFields& a, const QString& tag, int i) {
    a.From = QStringLiteral("Bench <bench@example.test>");
    a.Newsgroups = QStringLiteral("local.test2");
    a.Subject = QStringLiteral("bench %1").arg(i);
    a.Header0 = QStringLiteral("Organization: Tarnwell bench");
    a.Body = QStringLiteral("A small article.\r\nNumber %1.\r\n").arg(i);
    a.MessageId = QStringLiteral("%1.%2@example.test").arg(tag).arg(i);
    a.Date = articleDateText(QDateTime::currentDateTime()); // as a posting run dates it
}

// On the client's own thread, as the program runs it: each article goes out from the
// completion of the one before. Seconds for the posts; -1 when one failed.
inline double postAll(NewsClient& client, const std::vector<ArticleFields>& articles) {
    client.UserName = bench::ServerUser;
    client.Password = bench::ServerPassword;
    client.Host = QStringLiteral("nntps://localhost:%1").arg(bench::serverPortBase() + 2);
    client.setAction(NewsClient::Connect);
    if (!bench::waitFor(client))
        return -1;
    size_t posted = 0;
    bool failed = false;
    QElapsedTimer clock;
    {
        QEventLoop loop;
        QObject::connect(&client, &NewsClient::ErrorReply, &loop, [&] {
            failed = true;
            loop.quit();
        });
        QObject::connect(&client, &NewsClient::ActionComplete, &loop, [&](bool f) {
            failed = failed || f;
            if (failed || ++posted == articles.size()) {
                loop.quit();
                return;
            }
            client.Article = articles.at(posted);
            client.post();
        });
        clock.start();
        client.Article = articles.front();
        client.post();
        loop.exec();
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    client.setAction(NewsClient::Disconnect);
    bench::waitFor(client);
    return failed ? -1 : seconds;
}

// Draws up the articles (prepare: each one as a posting run finishes it, before the
// first goes out), then posts them; the seconds of both together, or -1.
inline double postThousand(const QString& tag,
                           const std::function<bool(ArticleFields&)>& prepare = {}) {
    ClientThread thread;
    thread.options().caCertificates = QSslCertificate::fromPath(bench::serverCaFile());
    std::promise<double> seconds;
    thread.post([&](NewsClient& client) {
        QElapsedTimer clock;
        clock.start();
        std::vector<ArticleFields> articles(Posts);
        for (int i = 0; i < Posts; ++i) {
            fillArticle(articles[size_t(i)], tag, i);
            if (prepare && !prepare(articles[size_t(i)])) {
                seconds.set_value(-1);
                return;
            }
        }
        const double drawing = clock.nsecsElapsed() / 1e9;
        const double posting = postAll(client, articles);
        seconds.set_value(posting < 0 ? -1 : drawing + posting);
    });
    return seconds.get_future().get();
}

// The peer: Python's nntplib posting the same on one connection, over implicit TLS
// with a log-on; seconds, negative when it failed.
inline const char* const PeerScript = R"(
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

inline double peerThousand(const QString& tag) {
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PeerScript),
                  QString::number(serverPortBase() + 2), serverCaFile(), ServerUser, ServerPassword,
                  tag, QString::number(Posts)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = python.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// Times the peer's side and ours in turn, runs times, and prints the ratio of the best
// of each: on a busy machine the other processes only ever add time, to either side.
// Each side gets the run's number and gives seconds, negative when it failed. Returns
// the program's exit status.
inline int printBestOfInterleaved(const char* name, double target, int runs,
                                  const std::function<double(int run)>& peer,
                                  const std::function<double(int run)>& ours) {
    double bestPeer = 1e9, bestOurs = 1e9;
    for (int i = 0; i < runs; ++i) {
        const double p = peer(i);
        const double o = ours(i);
        if (p < 0 || o < 0) {
            std::fprintf(stderr, "%s: a run failed (is scripts/news-server running?)\n", name);
            return 1;
        }
        bestPeer = std::min(bestPeer, p);
        bestOurs = std::min(bestOurs, o);
    }
    std::printf("bench %s: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n", name,
                bestOurs / bestPeer, target, bestOurs, bestPeer);
    return 0;
}

} // namespace bench
