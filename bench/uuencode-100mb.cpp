// UuencodeFile on a 100 MB file against GNU uuencode on the same file, both
// writing their block to the null device. Before timing, the two blocks are
// compared: apart from our CR before every LF they must be the same bytes.
#include "extras/Uuencode.h"

#include "BestOf.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// At 45 bytes a line this gives 2,222,222 full lines and a last one of 10 bytes, so the comparison
// covers a short line too.
constexpr qint64 FileBytes = 100 * 1000 * 1000;
constexpr int Rounds = 3;
constexpr double Target = 1.0;

bool writeRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fixed seed gives the same bytes in every run, which keeps times comparable.
    QRandomGenerator random(20250307);
    // The size is a multiple of four, so filling it as 32-bit words leaves no byte uninitialized.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < FileBytes;) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        // The last part is shorter: after 95 chunks of 1,048,576 bytes, 385,280 remain.
        const qint64 part = std::min<qint64>(chunk.size(), FileBytes - written);
        if (file.write(chunk.constData(), part) != part)
            return false;
        written += part;
    }
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                               QFile::ReadOther); // the peer's begin line carries the mode
}

// Our encoding into out, with a progress report as the paste has it.
bool encodeOurs(const QString& path, QFile& out) {
    qint64 lastDone = 0;
    const UuencodeResult result = UuencodeFile(
        path, [&out](QByteArrayView piece) { out.write(piece.data(), piece.size()); },
        [&lastDone](qint64 done, qint64) { lastDone = done; });
    if (!result.ok)
        std::fprintf(stderr, "bench uuencode-100mb: %s\n", qPrintable(result.error));
    return result.ok && out.error() == QFile::NoError;
}

bool encodePeer(const QString& path, const QString& outPath) {
    QProcess process;
    process.setStandardOutputFile(outPath);
    // The second argument is the name uuencode puts in its begin line. It equals the input file's
    // own name; a different one here would make the blocks differ.
    process.start(QStringLiteral("/usr/bin/uuencode"), {path, QStringLiteral("random-100mb.bin")});
    // -1 waits without a time limit; a program that cannot be started still gives false.
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random-100mb.bin"));
    if (!dir.isValid() || !writeRandomFile(path)) {
        std::fprintf(stderr, "bench uuencode-100mb: cannot write the test file\n");
        return 1;
    }

    const QString oursPath = dir.filePath(QStringLiteral("ours.uue"));
    const QString peerPath = dir.filePath(QStringLiteral("peer.uue"));
    {
        // The scope closes out before the comparison reads the file back. Without it, the end of
        // the block could still sit in QFile's buffer.
        QFile out(oursPath);
        if (!out.open(QIODevice::WriteOnly) || !encodeOurs(path, out) ||
            !encodePeer(path, peerPath))
            return 1;
    }
    // A full line is 63 bytes on our side, a length character, 60 data characters and CR LF, and
    // 62 after the replacement. Encoded data holds no CR of its own, so only line ends change.
    if (readAll(oursPath).replace("\r\n", "\n") != readAll(peerPath)) {
        std::fprintf(stderr, "bench uuencode-100mb: the blocks differ\n");
        return 1;
    }
    std::fprintf(stderr, "the blocks agree byte for byte but for the CRs\n");
    // Each block takes about 138 MB of the temporary folder and is not needed for the timing.
    QFile::remove(oursPath);
    QFile::remove(peerPath);

    bool ok = true;
    const double ours = bestOf(Rounds, [&] {
        // Unbuffered hands each piece straight to the device, so QFile's own buffering adds no
        // copy to our time.
        QFile null(QStringLiteral("/dev/null"));
        ok =
            null.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && encodeOurs(path, null) && ok;
    });
    // Each peer run includes starting the uuencode process, while ours runs inside this one.
    const double peer =
        bestOf(Rounds, [&] { ok = encodePeer(path, QProcess::nullDevice()) && ok; });
    if (!ok) {
        std::fprintf(stderr, "bench uuencode-100mb: a run failed\n");
        return 1;
    }
    std::printf("bench uuencode-100mb: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n",
                ours / peer, Target, ours, peer);
    return 0;
}
