// 1,000 small articles over one connection through the news client on its own thread,
// each with its Cancel-Lock as a posting run adds it, against Python's nntplib doing the
// same without one, both over implicit TLS with a log-on, to the local INN that
// scripts/news-server runs (scripts/bench starts it).
#include "PostThousand.h"
#include "nntp/CancelLock.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Posts = bench::Posts;
constexpr int Runs = 5;
constexpr double Target = 0.9;

double ours(const QString& tag) {
    const CancelLock lock(QByteArray(32, 'k'));
    return bench::postThousand(tag, [&lock](ArticleFields& a) {
        addCancelHeaders(a, lock);
        return true;
    });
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
