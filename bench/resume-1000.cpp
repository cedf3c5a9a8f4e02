// tarnwell-post --resume finishing a day's batch of 1,000 articles that a kill broke
// off at about the 500th, from the start of the resuming process to its exit, against
// Python's nntplib posting as many articles on one connection (bench/run-1000.py),
// also timed from the start of its process to its exit. The resume looks up the
// article the kill may have left unconfirmed, then posts the rest. Both use STARTTLS
// and log on, to the local news server that scripts/news-server runs.
#include "BenchServer.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

constexpr int ArticleCount = 1000;
constexpr int KilledAt = 500;
constexpr int Rounds = 3;
constexpr double Target = 1.2;

const QString Program = QStringLiteral(TARNWELL_BINARY_DIR "/src/cli/tarnwell-post");

QStringList arguments(const QString& dataDir) {
    return {QStringLiteral("--data-dir"), dataDir,
            QStringLiteral("--project"),  QStringLiteral("bench"),
            QStringLiteral("--day"),      QStringLiteral("mon"),
            QStringLiteral("--ca-file"),  bench::serverCaFile()};
}

int postedIn(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("Article posted: ")) : 0;
}

// Posts the batch until about half of it is on the server, then kills the program.
bool breakOff(const QString& dataDir) {
    const QString out = dataDir + QStringLiteral("out.txt");
    QProcess process;
    process.setStandardOutputFile(out);
    process.start(Program, arguments(dataDir));
    if (!process.waitForStarted())
        return false;
    while (postedIn(out) < KilledAt && process.state() == QProcess::Running)
        process.waitForFinished(5); // a short look at the output between waits
    if (process.state() != QProcess::Running)
        return false;
    ::kill(pid_t(process.processId()), SIGKILL);
    return process.waitForFinished(30000);
}

// Seconds of the resume from start to exit, and how many articles it posted.
double resume(const QString& dataDir, int& posted) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(Program, arguments(dataDir) << QStringLiteral("--resume"));
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench resume-1000: the resume failed (exit %d)\n%s",
                     process.exitCode(), process.readAllStandardError().constData());
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    static const QRegularExpression counts(QStringLiteral("Articles accepted: (\\d+),"));
    posted = counts.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
    return seconds;
}

double peer(int count) {
    QProcess python;
    python.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"),
                  QStringLiteral(TARNWELL_SOURCE_DIR "/bench/run-1000.py"),
                  QStringLiteral("127.0.0.1"), QString::number(bench::serverPortBase() + 1),
                  bench::ServerUser, bench::ServerPassword, bench::serverCaFile(),
                  bench::BatchGroup, QString::number(count)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::fprintf(stderr, "bench resume-1000: nntplib peer failed\n");
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::vector<double> ourTimes, peerTimes;
    for (int round = 0; round < Rounds; ++round) {
        QTemporaryDir dir; // a user of each round's own, as in cli-1000
        const QString dataDir = dir.path() + QLatin1Char('/');
        Project project = bench::batchProject(ArticleCount);
        project.Name = QStringLiteral("bench");
        if (!QDir().mkpath(dataDir + QStringLiteral("projects")) ||
            !SaveProject(project, dataDir + QStringLiteral("projects/"), [](const QString&) {})
                 .ok ||
            !breakOff(dataDir)) {
            std::fprintf(stderr, "bench resume-1000: cannot break a batch off\n");
            return 1;
        }
        int posted = 0;
        const double o = resume(dataDir, posted);
        const double p = peer(posted);
        if (o < 0 || p <= 0 || posted < 1)
            return 1;
        ourTimes.push_back(o);
        peerTimes.push_back(p);
    }
    const double o = *std::min_element(ourTimes.begin(), ourTimes.end());
    const double p = *std::min_element(peerTimes.begin(), peerTimes.end());
    std::printf("bench resume-1000: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n", o / p,
                Target, o, p);
    return 0;
}
