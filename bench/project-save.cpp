// SaveProject of the large project against cp of the file it writes.
#include "LargeProject.h"

#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/projects/");
    QDir().mkpath(folder);
    const Project project = bench::buildLargeProject(QStringLiteral("large"));
    const ProgressFn quiet = [](const QString&) {};

    bool ok = true;
    const double ours = bestOf(3, [&] { ok = SaveProject(project, folder, quiet) && ok; });
    const QString path = ProjectFilePath(folder, project.Name);
    if (!ok) {
        std::fprintf(stderr, "bench project-save: the save failed\n");
        return 1;
    }
    std::fprintf(stderr, "project file: %.1f MB\n", QFileInfo(path).size() / 1e6);
    const double peer = bench::copyTime(3, path, dir.path() + QStringLiteral("/copy.twp"));
    bench::printRatio("project-save", ours, peer, 3);
    return 0;
}
