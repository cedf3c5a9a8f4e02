// "Paste UUE" of a 20 MB file in the real main window, from the file chosen in the
// dialog to the new body shown in the box, against GNU uuencode of the same file to
// the null device. A second line gives the GUI thread's longest stall during the
// paste, the largest gap of a 10 ms timer, against its target of 0.1 s.
#include "app/ui/MainWindow.h"
#include "editor/ui/DayTab.h"
#include "extras/ui/UuePaste.h"

#include "BestOf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 FileBytes = 20 * 1000 * 1000;
constexpr int Rounds = 3;
constexpr double Target = 5;
constexpr double StallTarget = 0.1;

bool writeRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(20261216);
    QByteArray bytes(FileBytes, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return file.write(bytes) == bytes.size();
}

struct PasteTimes {
    double seconds = -1; // from the chosen file to the body shown
    double stall = 0;    // the longest the GUI thread kept the timer waiting meanwhile
};

// One paste into an empty message of a fresh window, the way a user does it: the
// toolbar button, the file dialog, the size warning answered with Yes.
PasteTimes pasteOnce(const QString& path) {
    Project project;
    ProgramState state;
    MainWindow window(project, state);
    window.FillDayTabs();
    window.show();
    QCoreApplication::processEvents();
    auto* paste = window.findChild<UuePaste*>();
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Command16"));
    if (!paste || !button)
        return {};

    PasteTimes times;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    bool measuring = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (measuring)
            times.stall = std::max(times.stall, sinceTick.nsecsElapsed() / 1e9);
        sinceTick.restart();
    });
    // Answers the two modal windows as soon as they show.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // Qt's own dialog takes a name only in the folder it shows.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            dialog->selectFile(path);
            clock.start();
            sinceTick.restart();
            measuring = true;
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::Yes)->click();
        }
    });
    answer.start(1);
    ticks.start(10);

    QEventLoop loop;
    QObject::connect(paste, &UuePaste::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(0, button, &QAbstractButton::click);
    loop.exec();
    window.dayTab(0)->bodyBox()->viewport()->repaint(); // the new body on the screen
    times.seconds = clock.nsecsElapsed() / 1e9;
    QCoreApplication::processEvents();
    measuring = false;
    if (!project.Days[0].Messages[0].Body.toString().endsWith(QStringLiteral("`\r\nend\r\n")))
        times.seconds = -1;
    return times;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random-20mb.bin"));
    if (!dir.isValid() || !writeRandomFile(path)) {
        std::fprintf(stderr, "bench uue-paste-20mb: cannot write the test file\n");
        return 1;
    }

    double ours = 1e9;
    double stall = 1e9;
    for (int round = 0; round < Rounds; ++round) {
        const PasteTimes times = pasteOnce(path);
        if (times.seconds < 0) {
            std::fprintf(stderr, "bench uue-paste-20mb: the paste failed\n");
            return 1;
        }
        std::fprintf(stderr, "paste %.3f s, longest stall %.3f s\n", times.seconds, times.stall);
        ours = std::min(ours, times.seconds);
        stall = std::min(stall, times.stall);
    }
    bool ok = true;
    const double peer = bestOf(Rounds, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("/usr/bin/uuencode"),
                      {path, QStringLiteral("random-20mb.bin")});
        ok = process.waitForFinished(-1) && process.exitCode() == 0 && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "bench uue-paste-20mb: the peer failed\n");
        return 1;
    }
    std::printf("bench uue-paste-20mb: ratio %.2f (target %g) -- ours %.3f s, peer %.3f s\n",
                ours / peer, Target, ours, peer);
    std::printf("bench uue-paste-20mb-stall: ratio %.2f (target 1) -- ours %.3f s, peer %.3f s\n",
                stall / StallTarget, stall, StallTarget);
    return 0;
}
