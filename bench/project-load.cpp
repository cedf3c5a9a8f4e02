// LoadProject of the large project against cp of its file, and the peak memory of
// the load against the file's size plus the idle program.
#include "LargeProject.h"

#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A field of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ProgressFn quiet = [](const QString&) {};

    // Child mode: write the file, so the measuring process never holds the built project.
    if (argc == 3 && QByteArray(argv[1]) == "--write") {
        const Project project = bench::buildLargeProject(QStringLiteral("large"));
        return SaveProject(project, QString::fromLocal8Bit(argv[2]), quiet).ok ? 0 : 1;
    }

    const qint64 idle = statusBytes("VmRSS");
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/projects/");
    QDir().mkpath(folder);
    if (QProcess::execute(QCoreApplication::applicationFilePath(), {"--write", folder}) != 0) {
        std::fprintf(stderr, "bench project-load: writing the project file failed\n");
        return 1;
    }
    const QString path = projectFilePath(folder, QStringLiteral("large"));
    const qint64 fileSize = QFileInfo(path).size();

    // Each side's best of three runs: the first load, like the first copy, also
    // pays for fresh memory, which a busy machine hands out slowly.
    bool ok = true;
    const double ours = bestOf(3, [&] {
        Project project;
        project.Name = QStringLiteral("large");
        ok = LoadProject(project, folder, quiet).ok && ok &&
             project.Days[6].LastIndex() == bench::kMessagesPerDay - 1 &&
             project.Days[6].Batch.size() == bench::kBatchEntries &&
             project.Days[3].Messages[100].Body == bench::bodyFor(3, 100);
    });
    const qint64 peak = statusBytes("VmHWM");
    if (!ok) {
        std::fprintf(stderr, "bench project-load: the load failed or read wrong content\n");
        return 1;
    }
    const double peer = bench::copyTime(3, path, dir.path() + QStringLiteral("/copy.twp"));
    bench::printRatio("project-load", ours, peer, 2);
    const double mb = 1024.0 * 1024.0;
    std::fprintf(stderr, "file %.1f MB, idle program %.1f MB\n", fileSize / mb, idle / mb);
    bench::printRatio("project-load-memory", peak / mb, (fileSize + idle) / mb, 1.6, "MB",
                      "reference (file + idle program)");
    return 0;
}
