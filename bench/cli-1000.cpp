// tarnwell-post posting a day's batch of 1,000 articles from a project file, from
// the start of the process to its exit, against Python's nntplib posting the same
// 1,000 articles on one connection (bench/run-1000.py), also timed from the start
// of its process to its exit. Both use STARTTLS and log on, to the local news
// server that scripts/news-server runs (scripts/bench starts it).
#include "PostProgramRun.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ArticleCount = 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.0;
constexpr int TimeoutMs = 300000;

double ours(const QString& dataDir) {
    return bench::timedRun(
        "cli-1000", bench::PostProgram,
        bench::postArguments(dataDir, {QStringLiteral("--day"), QStringLiteral("mon")}), TimeoutMs);
}

double peer() {
    return bench::timedPeer("cli-1000", QStringLiteral("run-1000.py"),
                            {bench::BatchGroup, QString::number(ArticleCount)}, TimeoutMs);
}

double best(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<double> ourTimes, peerTimes;
    for (int round = 0; round < Rounds; ++round) {
        // A data folder, and so a user secret, of each round's own: the same batch
        // again from the same user the same day would be the same articles, which
        // the server refuses.
        QTemporaryDir dir;
        const QString dataDir = dir.path() + QLatin1Char('/');
        if (!dir.isValid() || !bench::writeBenchProject(dataDir, ArticleCount)) {
            std::fprintf(stderr, "bench cli-1000: cannot write the project\n");
            return 1;
        }
        peerTimes.push_back(peer());
        ourTimes.push_back(ours(dataDir));
        if (peerTimes.back() < 0 || ourTimes.back() < 0)
            return 1;
    }
    const double o = best(ourTimes), p = best(peerTimes);
    std::printf("bench cli-1000: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n", o / p,
                Target, o, p);
    return 0;
}
