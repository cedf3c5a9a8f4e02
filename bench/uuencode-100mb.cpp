// UuencodeFile on a 100 MB file against GNU uuencode on the same file. Ours keeps
// a progress bar up to date and yields to the event loop as the paste window does;
// the peer writes its block to the null device.
#include "extras/ui/UuePaste.h"
#include "extras/Uuencode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 FileBytes = 100 * 1000 * 1000;
constexpr int Rounds = 3;

bool WriteRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QRandomGenerator random(20250307);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < FileBytes;) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const qint64 part = std::min<qint64>(chunk.size(), FileBytes - written);
        if (file.write(chunk.constData(), part) != part)
            return false;
        written += part;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random-100mb.bin"));
    if (!dir.isValid() || !WriteRandomFile(path)) {
        std::fprintf(stderr, "bench uuencode-100mb: cannot write the test file\n");
        return 1;
    }

    QWidget window;
    QProgressBar bar(&window);
    window.show();

    double ours = 1e9;
    double peer = 1e9;
    qsizetype blockSize = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const UuencodeResult result = UuencodeFile(path, ProgressOnBar(&bar));
        ours = std::min(ours, clock.nsecsElapsed() / 1e9);
        if (!result.ok) {
            std::fprintf(stderr, "bench uuencode-100mb: %s\n", qPrintable(result.error));
            return 1;
        }
        blockSize = result.block.size();

        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        clock.restart();
        process.start(QStringLiteral("/usr/bin/uuencode"),
                      {path, QStringLiteral("random-100mb.bin")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "bench uuencode-100mb: the peer failed\n");
            return 1;
        }
        peer = std::min(peer, clock.nsecsElapsed() / 1e9);
    }
    std::fprintf(stderr, "block of %lld characters, best of %d rounds\n",
                 static_cast<long long>(blockSize), Rounds);
    std::printf("bench uuencode-100mb: ratio %.2f (target 1.5) -- ours %.3f s, peer %.3f s\n",
                ours / peer, ours, peer);
    return 0;
}
