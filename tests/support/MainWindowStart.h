#pragma once

#include <QString>

#include <memory>

class MainWindow;
class QTemporaryDir;
struct ProgramState;
struct Project;

// What the tests of the main window share to start it as the program does, with
// settings and data in a private home, never the user's.
namespace MainWindowStart {

// HOME, the settings folder and Qt's standard paths under home; the application
// stays when its last window closes, so a test can close the main window.
void usePrivateHome(const QTemporaryDir& home);

// The data folder setting, as Config stores it.
void setDataFolder(const QString& folder);

// A main window whose start-up has ended, taking input. Null, with the running test
// failed, when it does not start up.
std::unique_ptr<MainWindow> startedUp(Project& project, ProgramState& state);

// Waits for the window's first tick, which selects today's tab.
bool waitForTheFirstTick(MainWindow& window);

} // namespace MainWindowStart
