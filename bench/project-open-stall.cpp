// The longest stall of the GUI thread (the largest gap of a 10 ms timer) during
// Open Project of the large project in the real main window, against a budget
// of 50 ms.
#include "OpenInWindow.h"

int main(int argc, char** argv) {
    if (const int written = bench::writeMode(argc, argv); written >= 0)
        return written;
    QTemporaryDir home;
    bench::usePrivateSettings(home);
    QApplication app(argc, argv);
    const QString data = bench::prepareDataFolder(home);
    if (!bench::writeLargeFile(QCoreApplication::applicationFilePath(),
                               data + QStringLiteral("projects/"))) {
        std::fprintf(stderr, "bench project-open-stall: writing the project file failed\n");
        return 1;
    }

    Project project;
    ProgramState state;
    MainWindow window(project, state);
    bench::startUpShown(window);
    // The first open replaces the small default project, the second a large one.
    double longest = 0;
    bool ok = true;
    for (int run = 0; run < 2; ++run) {
        const bench::OpenTimes times = bench::openInWindow(window, QStringLiteral("large"));
        ok = times.ok && ok;
        longest = std::max(longest, times.longestGap);
    }
    if (!ok) {
        std::fprintf(stderr, "bench project-open-stall: the open failed or showed wrong content\n");
        return 1;
    }
    bench::printRatio("project-open-stall", longest, 0.05, 1, "s", "budget");
    return 0;
}
