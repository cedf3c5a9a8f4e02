// Open Project of the large project in the real main window, until every tab
// shows it, against LoadProject alone of the same file.
#include "OpenInWindow.h"

int main(int argc, char** argv) {
    // Zero or more is the exit code of a run that was started only to write the file, so it ends
    // here before a window exists.
    if (const int written = bench::writeMode(argc, argv); written >= 0)
        return written;
    QTemporaryDir home;
    bench::usePrivateSettings(home);
    QApplication app(argc, argv);
    const QString data = bench::prepareDataFolder(home);
    const QString folder = data + QStringLiteral("projects/");
    if (!bench::writeLargeFile(QCoreApplication::applicationFilePath(), folder)) {
        std::fprintf(stderr, "bench project-open-gui: writing the project file failed\n");
        return 1;
    }

    // Each load starts from a new Project. The call stands before "&& ok", so it runs even after a
    // failure, and one failure keeps ok false.
    bool ok = true;
    const double peer = bestOf(2, [&] {
        Project project;
        project.Name = QStringLiteral("large");
        ok = LoadProject(project, folder, [](const QString&) {}).ok && ok;
    });

    // One window serves both opens, so the second replaces a large project already shown.
    Project project;
    ProgramState state;
    MainWindow window(project, state);
    bench::startUpShown(window);
    // Starts above any real time, so the first open always sets it.
    double ours = 1e30;
    for (int run = 0; run < 2; ++run) {
        const bench::OpenTimes times = bench::openInWindow(window, QStringLiteral("large"));
        ok = times.ok && ok;
        ours = std::min(ours, times.seconds);
    }
    if (!ok) {
        std::fprintf(stderr, "bench project-open-gui: the open failed or showed wrong content\n");
        return 1;
    }
    bench::printRatio("project-open-gui", ours, peer, 1.5);
    return 0;
}
