#include "app/ui/MainWindow.h"
#include "app/ui/TerminationWatcher.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setDesktopFileName(QStringLiteral("tarnwell"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tarnwell")));

    Project project;
    ProgramState state;
    MainWindow window(project, state);

    // Ended from outside: the same shutdown as "Exit", with no one to ask.
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &window, [&] {
        window.Shutdown(MainWindow::ShutdownMode::Unattended);
        QCoreApplication::quit();
    });

    if (!window.StartUp())
        return 1;
    window.show();
    return app.exec();
}
