// bench run-1000: a day's batch of 1,000 articles through the posting run with its
// status window, against the local news server (scripts/news-server), set against
// Python's nntplib posting the same 1,000 articles on one connection. A second
// line gives the longest gap of a 10 ms timer on the window's thread during the
// runs, against a budget of 50 ms.

#include "BenchServer.h"
#include "posting/ui/PostingWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ArticleCount = 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.0;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds for one run of the batch; negative when not every article went out.
// longestGap grows to the longest time the window's thread went without its timer.
double ours(const QString& dataDir, qint64& longestGap) {
    Project project = bench::batchProject(ArticleCount);
    ProgramState state;
    state.DataDirectory = dataDir + u'/';

    PostingWindow window(project, state, {PostingMode::DayBatch, 0, {}}, {});
    window.run().clientOptions().caCertificates = QSslCertificate::fromPath(bench::serverCaFile());
    QEventLoop loop;
    QObject::connect(&window.run(), &PostingWorker::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer clock;
    window.show();
    clock.start();
    sinceTick.start();
    ticker.start();
    loop.exec();
    ticker.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (window.run().acceptedCount() != ArticleCount) {
        std::fprintf(stderr, "bench run-1000: accepted %d of %d\n", window.run().acceptedCount(),
                     ArticleCount);
        for (const QString& line : window.statusLines().mid(0, 12))
            std::fprintf(stderr, "  %s\n", qPrintable(line));
        return -1;
    }
    return seconds;
}

double peer() {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-W"), QStringLiteral("ignore"),
                  QStringLiteral(TARNWELL_SOURCE_DIR "/bench/run-1000.py"),
                  QStringLiteral("127.0.0.1"), QString::number(bench::serverPortBase() + 1),
                  bench::ServerUser, bench::ServerPassword, bench::serverCaFile(),
                  bench::BatchGroup, QString::number(ArticleCount)});
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        std::fprintf(stderr, "bench run-1000: nntplib peer failed: %s\n",
                     python.readAllStandardError().constData());
        return -1;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::vector<double> ourTimes, peerTimes;
    qint64 longestGap = 0;
    for (int round = 0; round < Rounds; ++round) {
        // A user of each round's own: the same batch again from the same user the
        // same day would be the same articles, which the server refuses.
        QTemporaryDir dir;
        const double o = ours(dir.path(), longestGap);
        const double p = peer();
        if (o < 0 || p <= 0)
            return 1;
        ourTimes.push_back(o);
        peerTimes.push_back(p);
    }
    const double o = median(ourTimes), p = median(peerTimes);
    std::printf("bench run-1000: ratio %.2f (target %.2f) -- ours %.3f s, peer %.3f s\n", o / p,
                Target, o, p);
    constexpr double StallBudget = 0.05;
    std::printf("bench run-1000-stall: ratio %.2f (target 1) -- ours %.3f s, peer %.3f s\n",
                longestGap / 1000.0 / StallBudget, longestGap / 1000.0, StallBudget);
    return 0;
}
