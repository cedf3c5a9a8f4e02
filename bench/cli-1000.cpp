// tarnwell-post posting a day's batch of 1,000 articles from a project file, from
// the start of the process to its exit, against Python's nntplib posting the same
// 1,000 articles on one connection (bench/run-1000.py), also timed from the start
// of its process to its exit. Both use STARTTLS and log on, to the local news
// server that scripts/news-server runs (scripts/bench starts it).
#include "BenchServer.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ArticleCount = 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.0;
bool writeProject(const QString& dataDir) {
    Project project = bench::batchProject(ArticleCount);
    project.Name = QStringLiteral("bench");
    const QString projects = dataDir + QStringLiteral("projects/");
    return QDir().mkpath(projects) && SaveProject(project, projects, [](const QString&) {}).ok;
}

// Seconds from start to exit; negative when the program failed.
double timed(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench cli-1000: %s failed (exit %d)\n", qPrintable(program),
                     process.exitCode());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

double ours(const QString& dataDir) {
    return timed(QStringLiteral(TARNWELL_BINARY_DIR "/src/cli/tarnwell-post"),
                 {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--project"),
                  QStringLiteral("bench"), QStringLiteral("--day"), QStringLiteral("mon"),
                  QStringLiteral("--ca-file"), bench::serverCaFile()});
}

double peer() {
    return timed(QStringLiteral("python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"),
                  QStringLiteral(TARNWELL_SOURCE_DIR "/bench/run-1000.py"),
                  QStringLiteral("127.0.0.1"), QString::number(bench::serverPortBase() + 1),
                  bench::ServerUser, bench::ServerPassword, bench::serverCaFile(),
                  bench::BatchGroup, QString::number(ArticleCount)});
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
        if (!dir.isValid() || !writeProject(dataDir)) {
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
