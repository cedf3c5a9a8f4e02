// Post History over a post record of 1,000,000 rows, offscreen: the time from
// opening the window until its first rows show, against a budget of 0.2 s; the
// longest stall of the GUI thread (the largest gap of a 10 ms timer) while it opens,
// shows "All projects" and scrolls through a few pages, against 50 ms; and the
// program's memory above the idle program, against 100 MB.
#include "LargeProject.h"
#include "support/LargeRecord.h"

#include "common/MemoryArena.h"
#include "posting/ui/HistoryWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int RecordRows = 1000000;
constexpr int Rounds = 3;
constexpr int PagesScrolled = 5;

// A field of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Spins the GUI thread's own loop until done() holds.
template <typename Done> void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char** argv) {
    // Child mode: fill the record, so that the measuring process never holds the
    // filling connection's cache.
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        QCoreApplication app(argc, argv);
        return largerecord::fill(QString::fromLocal8Bit(argv[2]), RecordRows,
                                 QDateTime::currentDateTimeUtc())
                   ? 0
                   : 1;
    }
    useOneMemoryArena(); // as the program's main does
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramState state;
    state.DataDirectory = dir.path() + QLatin1Char('/');
    const QString path = PostRecord::pathIn(state.DataDirectory);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {"--write", path}) != 0) {
        std::fprintf(stderr, "bench history-1m-open: cannot fill the large record\n");
        return 1;
    }
    Project project;
    project.Name = largerecord::projectName(1);

    // The idle program: a window shown, the event loop run.
    {
        QWidget idle;
        idle.show();
        QCoreApplication::processEvents();
    }
    const qint64 idle = statusBytes("VmRSS");

    double firstRows = 1e30;
    qint64 longest = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    bool ok = true;
    for (int round = 0; round < Rounds; ++round) {
        ticker.start();
        sinceTick.start();
        QElapsedTimer clock;
        clock.start();
        HistoryWindow window(state, project);
        int pages = 0;
        QObject::connect(&window, &HistoryWindow::pageShown, [&] { ++pages; });
        window.show();
        spinUntil([&] { return pages > 0; });
        firstRows = std::min(firstRows, clock.nsecsElapsed() / 1e9);
        ok = ok && window.model().rowCount() == PostHistoryModel::PageSize &&
             window.model().row(0).project == project.Name;

        // Every project, then a few pages down.
        auto* projects = window.findChild<QComboBox*>(QStringLiteral("projectFilter"));
        spinUntil([&] { return projects->count() > 2; });
        pages = 0;
        projects->setCurrentIndex(0);
        spinUntil([&] { return pages > 0; });
        auto* table = window.findChild<QTableView*>(QStringLiteral("historyTable"));
        for (int page = 1; page <= PagesScrolled; ++page) {
            table->scrollToBottom();
            spinUntil(
                [&] { return window.model().rowCount() > page * PostHistoryModel::PageSize; });
        }
        ticker.stop();
        longest = std::max(longest, sinceTick.nsecsElapsed());
    }
    const qint64 peak = statusBytes("VmHWM");
    if (!ok) {
        std::fprintf(stderr, "bench history-1m-open: the window showed the wrong rows\n");
        return 1;
    }
    const double mb = 1024.0 * 1024.0;
    std::fprintf(stderr, "record %.0f MB, idle program %.1f MB, peak %.1f MB\n",
                 QFileInfo(path).size() / mb, idle / mb, peak / mb);
    bench::printRatio("history-1m-open", firstRows, 0.2, 1, "s", "budget");
    bench::printRatio("history-1m-open-stall", longest / 1e9, 0.05, 1, "s", "budget");
    bench::printRatio("history-1m-open-memory", (peak - idle) / mb, 100, 1, "MB", "budget");
    return 0;
}
