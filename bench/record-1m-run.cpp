// tarnwell-post posting a day's batch of 20 articles with --supersede against a post
// record of 1,000,000 rows (a heavy poster's year), against the same batch posted
// against an empty record: every statement of the run finds its rows through an
// index, so the size of the record should hardly show. Both from the start of the
// process to its exit, to the local news server that scripts/news-server runs.
#include "BenchServer.h"
#include "LargeProject.h"
#include "support/LargeRecord.h"

#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int RecordRows = 1000000;
constexpr int ArticleCount = 20;
constexpr int Rounds = 3;
constexpr double Target = 1.2;

const QString Program = QStringLiteral(TARNWELL_BINARY_DIR "/src/cli/tarnwell-post");

// The batch of a project the large record knows, on its first day (Monday): each
// article supersedes the last accepted copy of its message there.
bool saveBatch(const QString& dataDir, const QString& name) {
    Project project = bench::batchProject(ArticleCount);
    project.Name = name;
    return QDir().mkpath(dataDir + QStringLiteral("projects")) &&
           SaveProject(project, dataDir + QStringLiteral("projects/"), [](const QString&) {}).ok;
}

// Seconds of the run from start to exit; -1 when it failed.
double post(const QString& dataDir, const QString& name) {
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(Program,
                  {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--project"), name,
                   QStringLiteral("--day"), QStringLiteral("mon"), QStringLiteral("--supersede"),
                   QStringLiteral("--ca-file"), bench::serverCaFile()});
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench record-1m-run: the run failed (exit %d)\n%s%s",
                     process.exitCode(), process.readAllStandardOutput().constData(),
                     process.readAllStandardError().constData());
        return -1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QByteArray out = process.readAllStandardOutput();
    if (out.count("Article posted: ") != ArticleCount) {
        std::fprintf(stderr, "bench record-1m-run: not every article was posted\n%s",
                     out.constData());
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString large = dir.path() + QStringLiteral("/large/");
    QElapsedTimer filling;
    filling.start();
    if (!QDir().mkpath(large) ||
        !largerecord::fill(large + PostRecordFileName, RecordRows, QDateTime::currentDateTimeUtc(),
                           largerecord::Layout::Current)) {
        std::fprintf(stderr, "bench record-1m-run: cannot fill the large record\n");
        return 1;
    }
    std::fprintf(stderr, "record of %d rows: %.0f MB, filled in %.0f s\n", RecordRows,
                 QFileInfo(large + PostRecordFileName).size() / 1048576.0,
                 filling.nsecsElapsed() / 1e9);

    // Each round posts a project of its own, so that no round finds its articles
    // posted today by the one before; the empty record's side is a user of its own.
    double ours = 1e30, peer = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        const QString name = largerecord::projectName(round);
        const QString empty = dir.path() + QStringLiteral("/empty%1/").arg(round);
        if (!saveBatch(large, name) || !saveBatch(empty, name))
            return 1;
        const double o = post(large, name);
        const double p = post(empty, name);
        if (o < 0 || p < 0)
            return 1;
        ours = std::min(ours, o);
        peer = std::min(peer, p);
    }
    bench::printRatio("record-1m-run", ours, peer, Target);
    return 0;
}
