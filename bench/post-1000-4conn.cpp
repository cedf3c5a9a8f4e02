// bench post-1000-4conn: a day's batch of 1,000 small articles through the posting
// run over four connections, with its post record, over implicit TLS with a log-on to
// the local INN (scripts/news-server), against Python's nntplib posting 1,000 on one
// connection as post-1000 times it. The run's time counts its log-ons and goodbyes;
// the peer's starts after its log-on.
#include "BenchServer.h"
#include "PostThousand.h"
#include "posting/PostingWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Connections = 4;
constexpr int Runs = 3;
constexpr double Target = 0.4;

// Seconds for the batch; negative when not every article was accepted.
double ours() {
    // A user of each run's own: the same batch again the same day would be the same
    // articles, which the server refuses.
    QTemporaryDir dir;
    Project project = bench::batchProject(bench::Posts);
    project.Config.Host = QStringLiteral("nntps://localhost:%1").arg(bench::serverPortBase() + 2);
    PostingWorker run({PostingMode::DayBatch, 0, {}}, dir.filePath(QStringLiteral("log.txt")));
    run.clientOptions().caCertificates = QSslCertificate::fromPath(bench::serverCaFile());
    run.setRecordPath(dir.filePath(QStringLiteral("posts.sqlite")));
    PostingSettings settings;
    settings.connections = Connections;
    run.setSettings(settings);
    QEventLoop loop;
    QObject::connect(&run, &PostingWorker::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    run.start(project);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents(); // the tally arrives queued after finished
    if (run.acceptedCount() != bench::Posts) {
        std::fprintf(stderr, "bench post-1000-4conn: accepted %d of %d\n", run.acceptedCount(),
                     bench::Posts);
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    return bench::printBestOfInterleaved(
        "post-1000-4conn", Target, Runs,
        [&run](int i) {
            return bench::peerThousand(QStringLiteral("peer4.%1.%2").arg(run).arg(i));
        },
        [](int) { return ours(); });
}
