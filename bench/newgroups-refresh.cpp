// "Get New Groups" on a 100,000-group master list after the server's operator made
// 100 groups (connect, DATE, NEWGROUPS, filter, drop what is listed, merge,
// disconnect), against the newsgroup window's full download of the same list.
// The server is the instance of HundredThousandGroups.h; each run makes its 100
// groups with ctlinnd and takes them away at the end.
#include "HundredThousandGroups.h"
#include "newsgroups/DownloadWorker.h"
#include "newsgroups/GroupDownload.h"
#include "newsgroups/SortedTextModel.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

bool ctlinnd(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("runuser"),
                  QStringList{"-u", "news", "--", "env",
                              "INNCONF=" + bench::groupsServerRoot() + "/etc/inn.conf",
                              "/usr/lib/news/bin/ctlinnd", "-t", "30"} +
                      arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Presses the button and waits for the download's end; its time in seconds.
double download(NewsgroupWindow& window, const char* button) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop untilEnded;
    QObject::connect(&window.download(), &DownloadWorker::finished, &untilEnded, &QEventLoop::quit);
    window.findChild<QPushButton*>(button)->click();
    untilEnded.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The window unlocks its buttons when it has heard of the end.
    QEventLoop untilShown;
    QTimer::singleShot(0, &untilShown, &QEventLoop::quit);
    untilShown.exec();
    return seconds;
}

QString statusOf(NewsgroupWindow& window) {
    return window.findChild<QLabel*>("status")->text();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!bench::groupsServer("start")) {
        std::fprintf(stderr, "newgroups-refresh: the news server did not start\n");
        return 1;
    }

    bench::GroupsWindow groups;
    NewsgroupWindow& window = groups.window();

    double peer = 1e9;
    double ours = 1e9;
    qsizetype listed = 0;
    int failed = 0;
    constexpr int Runs = 3;
    constexpr int NewGroups = 100;
    for (int run = 0; run < Runs; ++run) {
        const double full = download(window, "Command1");
        listed = window.masterModel().size();
        if (!window.lastFetch().isValid() || listed < 100000) {
            std::fprintf(stderr, "run %d: the full download failed: %s\n", run + 1,
                         qPrintable(statusOf(window)));
            ++failed;
            continue;
        }
        peer = std::min(peer, full);

        const QString stem = QStringLiteral("alt.bench.new.r%1.t%2.g")
                                 .arg(run)
                                 .arg(QDateTime::currentSecsSinceEpoch());
        QStringList made;
        for (int i = 0; i < NewGroups; ++i) {
            made << stem + QString::number(i);
            if (!ctlinnd({"newgroup", made.last(), "y", "bench"})) {
                std::fprintf(stderr, "newgroups-refresh: ctlinnd newgroup failed\n");
                return 1;
            }
        }
        const double refresh = download(window, "newGroupsButton");
        const QString status = statusOf(window);
        std::fprintf(stderr, "run %d: full %.3f s, refresh %.3f s, %s\n", run + 1, full, refresh,
                     qPrintable(status));
        if (status == NewGroupsAddedText(NewGroups) &&
            window.masterModel().size() == listed + NewGroups)
            ours = std::min(ours, refresh);
        else
            ++failed;
        for (const QString& name : made)
            ctlinnd({"rmgroup", name});
    }
    bench::groupsServer("stop");

    if (failed == Runs) {
        std::fprintf(stderr, "newgroups-refresh: every run failed\n");
        return 1;
    }
    std::printf("newgroups-refresh: %d new groups on a list of %lld; %d of %d runs failed\n",
                NewGroups, (long long)listed, failed, Runs);
    std::printf("bench newgroups-refresh: ratio %.3f (target 0.05) -- ours %.3f s, peer %.3f s\n",
                ours / peer, ours, peer);
    return 0;
}
