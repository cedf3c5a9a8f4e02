/*
 * Points settings and standard paths at a temporary home, then builds a window and blocks on its
 * signals through QSignalSpy. The home has to be in place before a setting is read or written,
 * since setDataFolder() stores into whatever home is then in force.
 */
#include "support/MainWindowStart.h"

#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace MainWindowStart {

namespace {
// Long enough for a sanitizer build on one busy core.
constexpr int StartTimeoutMs = 30000;
} // namespace

void usePrivateHome(const QTemporaryDir& home) {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
}

void setDataFolder(const QString& folder) {
    QSettings settings(QStringLiteral("TWL"), QStringLiteral("TWL"));
    settings.setValue(QStringLiteral("data/path"), folder);
    settings.sync();
}

std::unique_ptr<MainWindow> startedUp(Project& project, ProgramState& state) {
    auto window = std::make_unique<MainWindow>(project, state);
    // The spy is attached before startUp(), so a signal sent during that call is counted too;
    // isEmpty() then skips a wait for a second one.
    QSignalSpy started(window.get(), &MainWindow::startedUp);
    if (!window->startUp()) {
        QTest::qFail("the main window did not begin its start-up", __FILE__, __LINE__);
        return nullptr;
    }
    if (started.isEmpty() && !started.wait(StartTimeoutMs)) {
        QTest::qFail("the main window's start-up did not end", __FILE__, __LINE__);
        return nullptr;
    }
    return window;
}

bool waitForTheFirstTick(MainWindow& window) {
    // Without a timer of this object name the result is false at once. A tick that fired before
    // the call is not seen.
    auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
    return timer && QSignalSpy(timer, &QTimer::timeout).wait(StartTimeoutMs);
}

} // namespace MainWindowStart
