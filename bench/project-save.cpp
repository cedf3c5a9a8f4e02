// SaveProject of the large project against a durable copy of the file it writes:
// cp, then fsync of the copy, since our save syncs its file before it replaces the
// old one.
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
    const double ours = bestOf(3, [&] { ok = SaveProject(project, folder, quiet).ok && ok; });
    const QString path = projectFilePath(folder, project.Name);
    if (!ok) {
        std::fprintf(stderr, "bench project-save: the save failed\n");
        return 1;
    }
    std::fprintf(stderr, "project file: %.1f MB\n", QFileInfo(path).size() / 1e6);
    const double peer = bench::durableCopyTime(3, path, dir.path() + QStringLiteral("/copy.twp"));
    bench::printRatio("project-save", ours, peer, 2);
    return 0;
}
