// The newsgroup window's whole download of a 100,000-group list from a local INN
// (connect, list, filter, show, disconnect), against the raw list arriving through
// a plain socket reader. The server is the instance of HundredThousandGroups.h.
// A second line gives the longest gap of a 10 ms timer on the window's thread
// during the downloads, against a budget of 50 ms.
#include "HundredThousandGroups.h"
#include "newsgroups/DownloadWorker.h"
#include "newsgroups/SortedTextModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The peer: greeting, the list in the form the window asks for (LIST COUNTS, which
// the server offers), and every byte up to the closing line.
qint64 rawList(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return -1;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return -1;
    socket.readLine();
    socket.write("LIST COUNTS\r\n");
    QByteArray data;
    while (!data.endsWith("\r\n.\r\n")) {
        if (!socket.waitForReadyRead(10000))
            return -1;
        data += socket.readAll();
    }
    socket.write("QUIT\r\n");
    socket.waitForBytesWritten(1000);
    return data.count('\n');
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!bench::groupsServer("start")) {
        std::fprintf(stderr, "groups-download-100k: the news server did not start\n");
        return 1;
    }
    const quint16 port = bench::groupsServerPort();

    double peer = 1e9;
    qint64 lines = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        lines = rawList(port);
        peer = std::min(peer, clock.nsecsElapsed() / 1e9);
    }

    bench::GroupsWindow groups;
    NewsgroupWindow& window = groups.window();
    auto* get = window.findChild<QPushButton*>("Command1");

    // How long the window went without handling its events while downloading.
    QElapsedTimer sinceTick;
    qint64 longestPause = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestPause = std::max(longestPause, sinceTick.restart()); });

    double ours = 1e9;
    int stalled = 0;
    qsizetype shown = 0;
    constexpr int Runs = 5;
    for (int i = 0; i < Runs; ++i) {
        sinceTick.start();
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        QEventLoop untilEnded;
        QObject::connect(&window.download(), &DownloadWorker::finished, &untilEnded,
                         &QEventLoop::quit);
        get->click();
        untilEnded.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();
        const QString status = window.findChild<QLabel*>("status")->text();
        std::fprintf(stderr, "run %d: %.3f s, %s\n", i + 1, seconds, qPrintable(status));
        if (status ==
            QStringLiteral("Done! %1 newsgroups added.").arg(window.masterModel().size())) {
            ours = std::min(ours, seconds);
            shown = window.masterModel().size();
        } else {
            ++stalled;
        }
    }
    bench::groupsServer("stop");

    if (lines < 100000 || shown < 100000) {
        std::fprintf(stderr, "groups-download-100k: %lld lines listed, %lld shown\n",
                     (long long)lines, (long long)shown);
        return 1;
    }
    std::printf("groups-download-100k: %lld groups shown; longest pause of the window %lld ms; "
                "%d of %d runs failed\n",
                (long long)shown, (long long)longestPause, stalled, Runs);
    std::printf("bench groups-download-100k: ratio %.2f (target 2) -- ours %.3f s, peer %.3f s\n",
                ours / peer, ours, peer);
    constexpr double StallBudget = 0.05;
    std::printf("bench groups-download-stall: ratio %.2f (target 1) -- ours %.3f s, peer %.3f s\n",
                longestPause / 1000.0 / StallBudget, longestPause / 1000.0, StallBudget);
    return 0;
}
