#include "app/ui/MainWindow.h"
#include "common/CommandLine.h"
#include "common/MemoryArena.h"
#include "common/TerminationWatcher.h"
#include "common/Translations.h"
#include "project/ProgramState.h"
#include "project/Project.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// The id of the desktop entry, the icon and the AppStream data.
const QString AppId = QStringLiteral("io.github.tarnwell.Tarnwell");

CommandLine appCommandLine() {
    return CommandLine(
        QStringLiteral("tarnwell"), {},
        QCoreApplication::translate(
            "tarnwell", "Composes a week of Usenet messages and posts them day by day. Opens the "
                        "project\n\"default\" from the data folder; see tarnwell(1)."),
        QCoreApplication::translate(
            "tarnwell",
            "Also takes the options of Qt applications, such as -platform and -style."));
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    useOneMemoryArena();
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandLine::Request request = CommandLine::Request::Run;
    {
        // --help and --version are answered before the windows' application object
        // exists, so that they need no display; a core one carries the translations.
        QCoreApplication core(argc, argv);
        Translations translations;
        translations.install(QLocale::system());
        CommandLine commandLine = appCommandLine();
        request = commandLine.parse(argumentsOf(argc, argv));
        if (request == CommandLine::Request::Help || request == CommandLine::Request::Version)
            return commandLine.answer(request, out, err);
    }

    QApplication app(argc, argv);
    // Every text the user reads is in the language of the system's locale (LANGUAGE,
    // LC_ALL, LC_MESSAGES, LANG), where a translation exists.
    Translations translations;
    translations.install(QLocale::system());
    CommandLine commandLine = appCommandLine();
    if (request == CommandLine::Request::UsageError) {
        // Perhaps one of Qt's own options, which the application object has taken out.
        request = commandLine.parse(app.arguments().mid(1));
        if (request != CommandLine::Request::Run)
            return commandLine.answer(request, out, err);
    }
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setDesktopFileName(AppId);
    QApplication::setWindowIcon(QIcon::fromTheme(AppId));
    // The program ends when the project's life does, not when a window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    Project project;
    ProgramState state;
    MainWindow window(project, state);

    // Ended from outside: the same shutdown as "Exit", with no one to ask. It
    // waits for a load or save that runs and closes any open dialog first.
    TerminationWatcher watcher;
    QObject::connect(&watcher, &TerminationWatcher::terminationRequested, &window,
                     &MainWindow::requestTermination);
    QObject::connect(&window, &MainWindow::startedUp, &window, &QWidget::show);
    QObject::connect(&window, &MainWindow::programEnded, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    // Start-up runs inside the event loop, so that a termination signal reaches
    // it at every moment, even while its message box is open. A start-up that
    // fails ends the program once its message has been read.
    bool startedUp = true;
    QObject::connect(&window, &MainWindow::startUpFailed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(0, &window, [&] { startedUp = window.startUp(); });
    const int loopResult = app.exec();
    if (!startedUp)
        return 1;
    return window.life().exitCode() != 0 ? window.life().exitCode() : loopResult;
}
