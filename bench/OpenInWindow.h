#pragma once

// Open Project of the large project in the real main window, offscreen: the
// time from confirming the load dialog until every day tab shows the opened
// project, and the largest gap of a 10 ms timer on the GUI thread meanwhile.

#include "LargeProject.h"

#include "app/ui/MainWindow.h"
#include "common/MemoryArena.h"
#include "editor/ui/DayTab.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace bench {

struct OpenTimes {
    double seconds = 0; // confirming the dialog to every tab filled
    double longestGap = 0;
    bool ok = false;
};

// A private data folder named by a private settings file; call before the
// QApplication exists.
inline void usePrivateSettings(const QTemporaryDir& home) {
    useOneMemoryArena(); // as the program's main does
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    qputenv("HOME", QFile::encodeName(home.path()));
}

inline QString prepareDataFolder(const QTemporaryDir& home) {
    const QString data = home.path() + QStringLiteral("/data/");
    QDir().mkpath(data + QStringLiteral("projects"));
    QSettings(QStringLiteral("TWL"), QStringLiteral("TWL"))
        .setValue(QStringLiteral("data/path"), data);
    return data;
}

// Spins the event loop until done() holds; the GUI thread's own loop, as the
// program runs it.
template <typename Done> void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Starts the main window as the program does and returns once it shows its
// start-up project and takes commands.
inline void startUpShown(MainWindow& window) {
    QObject::connect(&window, &MainWindow::startedUp, &window, &QWidget::show);
    window.startUp();
    spinUntil([&] { return window.isVisible() && window.life().isIdle(); });
}

inline bool tabsShow(MainWindow& window, const Project& project) {
    for (int day = 0; day < DayCount; ++day) {
        if (window.dayTab(day)->subjectBox()->text() != project.Days[day].Messages[0].Subject)
            return false;
    }
    return true;
}

inline OpenTimes openInWindow(MainWindow& window, const QString& name) {
    OpenTimes times;
    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (clock.isValid())
            longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    // Answers the load dialog the moment it shows; the clock starts at "Ok".
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        answer.stop();
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
        const auto items = list->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return;
        list->setCurrentItem(items.first());
        ticker.start();
        sinceTick.start();
        clock.start();
        dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
    answer.start();
    window.findChild<QAction*>(QStringLiteral("openproject"))->trigger();
    spinUntil([&] { return clock.isValid() && window.life().isIdle(); });
    times.seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    longest = std::max(longest, sinceTick.nsecsElapsed());
    times.longestGap = longest / 1e9;
    times.ok = window.project().Name == name && tabsShow(window, window.project());
    return times;
}

// The large project's file, written by a child process so this one never holds
// the built project beside the opened one.
inline bool writeLargeFile(const QString& program, const QString& folder) {
    return QProcess::execute(program, {QStringLiteral("--write"), folder}) == 0;
}

inline int writeMode(int argc, char** argv) {
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        const Project project = buildLargeProject(QStringLiteral("large"));
        return SaveProject(project, QString::fromLocal8Bit(argv[2]), [](const QString&) {}).ok ? 0
                                                                                               : 1;
    }
    return -1;
}

} // namespace bench
