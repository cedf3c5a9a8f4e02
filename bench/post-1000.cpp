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
        peerTimes.push_back(bench::peerThousand(QStringLiteral("peer.%1.%2").arg(run).arg(i)));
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
