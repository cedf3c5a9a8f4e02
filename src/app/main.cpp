#include "app/ui/MainWindow.h"
#include "app/ui/MemoryArena.h"
#include "app/ui/TerminationWatcher.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char* argv[]) {
    UseOneMemoryArena();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwell"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tarnwell")));
    // The program ends when the project's life does, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    Project project;
    ProgramState state;
    MainWindow window(project, state);

    // Ended from outside: the same shutdown as "Exit", with no one to ask. It
    // waits for a load or save that runs and closes any open dialog first.
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &window,
                     &MainWindow::RequestTermination);
    QObject::connect(&window, &MainWindow::startedUp, &window, &QWidget::show);
    QObject::connect(&window, &MainWindow::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // Start-up runs inside the event loop, so that a termination signal reaches
    // it at every moment, even while its message box is open.
    int exitCode = 0;
    QTimer::singleShot(0, &window, [&] {
        if (!window.StartUp()) {
            exitCode = 1;
            QCoreApplication::quit();
        }
    });
    const int loopResult = app.exec();
    return exitCode != 0 ? exitCode : loopResult;
}
