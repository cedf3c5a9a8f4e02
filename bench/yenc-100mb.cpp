// YencodeFile on a 100 MB file of random bytes, written to a file, against the C
// file encoder of Debian's python3-yenc (_yenc.encode) on the same file, timed inside
// Python so that its start-up is not counted. Before timing, sabyenc3 decodes our
// block back to the file. A second line gives our peak memory above the idle
// program against the 64 MB allowed.
#include "extras/Yenc.h"

#include "BestOf.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// A decimal 100,000,000 bytes, which is not a whole number of the 1 MiB chunks used below: 95
// chunks give 99,614,720 and the last part is 385,280 bytes.
constexpr qint64 FileBytes = 100 * 1000 * 1000;
constexpr int Rounds = 3;
constexpr double Target = 0.5;
constexpr double MemoryAllowedMb = 64;

// Returns false on a failed open or a short write, so main never measures against a truncated
// input.
bool writeRandomFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fixed seed gives the same bytes on each run, which keeps timings from different runs
    // comparable.
    QRandomGenerator random(20261218);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < FileBytes;) {
        // fillRange writes whole 32-bit words. The chunk size must stay a multiple of 4, here
        // 262,144 words, or its last bytes would be left uninitialised.
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        const qint64 part = std::min<qint64>(chunk.size(), FileBytes - written);
        if (file.write(chunk.constData(), part) != part)
            return false;
        written += part;
    }
    return true;
}

bool encodeOurs(const QString& path, const QString& outPath) {
    QFile out(outPath);
    // Truncate lets the rounds reuse one output path. Unbuffered sends each piece to the system
    // inside the timed call instead of leaving it in QFile's buffer.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const YencodeResult result = YencodeFile(
        path, "random-100mb.bin",
        [&out](QByteArrayView piece) { out.write(piece.data(), piece.size()); },
        YencEscapes::Standard, [](qint64, qint64) {});
    if (!result.ok)
        std::fprintf(stderr, "bench yenc-100mb: %s\n", qPrintable(result.error));
    return result.ok && out.error() == QFile::NoError;
}

// Runs a Python snippet with Debian's own Python (where the modules live) and
// returns what it prints.
QByteArray python(const QString& code, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral("-c"), code} + arguments);
    // The wait has no time limit, as the peer's rounds may take long. It also returns false when
    // Python cannot be started. The empty result that follows reads as failure in both callers: it
    // is not a number for peerSeconds and not "ok" for decodesBack.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench yenc-100mb: %s\n", process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput().trimmed();
}

// The peer's best time over the rounds, in seconds, measured in Python.
double peerSeconds(const QString& path, const QString& outPath) {
    // The four arguments arrive as sys.argv[1] to [4]: input, output, rounds and size. The flush
    // comes before the clock is read, so data still in Python's output buffer counts towards the
    // time.
    const QByteArray best = python(
        QStringLiteral("import sys, time, _yenc\n"
                       "best = 1e30\n"
                       "for _ in range(int(sys.argv[3])):\n"
                       "    with open(sys.argv[1], 'rb') as i, open(sys.argv[2], 'wb') as o:\n"
                       "        t = time.perf_counter(); _yenc.encode(i, o, int(sys.argv[4]))\n"
                       "        o.flush(); best = min(best, time.perf_counter() - t)\n"
                       "print(best)\n"),
        {path, outPath, QString::number(Rounds), QString::number(FileBytes)});
    bool ok = false;
    const double seconds = best.toDouble(&ok);
    // A negative time marks failure, since a real one cannot be below zero.
    return ok ? seconds : -1;
}

bool decodesBack(const QString& path, const QString& blockPath) {
    return python(QStringLiteral("import sys, sabyenc3\n"
                                 "data, name, crc = sabyenc3.decode_usenet_chunks("
                                 "[open(sys.argv[2], 'rb').read()])\n"
                                 "print('ok' if crc and data == open(sys.argv[1], 'rb').read() "
                                 "else 'differs')\n"),
                  {path, blockPath}) == "ok";
}

// The second field of statm is the resident size in pages, taken here as 4096 bytes each: 5,120
// pages give 20 MB.
double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

// On Linux ru_maxrss is in kilobytes and is a high-water mark that does not fall when memory is
// freed, so one reading after the rounds covers them.
double peakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random-100mb.bin"));
    if (!dir.isValid() || !writeRandomFile(path)) {
        std::fprintf(stderr, "bench yenc-100mb: cannot write the test file\n");
        return 1;
    }
    const QString oursPath = dir.filePath(QStringLiteral("ours.yenc"));
    const QString peerPath = dir.filePath(QStringLiteral("peer.yenc"));
    // The baseline has to be read before the first encode, or memory kept from encoding would be
    // subtracted from the result.
    const double idle = residentMb();
    if (!encodeOurs(path, oursPath) || !decodesBack(path, oursPath)) {
        std::fprintf(stderr, "bench yenc-100mb: our block does not decode back to the file\n");
        return 1;
    }
    std::fprintf(stderr, "sabyenc3 decodes our block back to the file, CRC matching\n");

    bool ok = true;
    // encodeOurs stands to the left of && so that it still runs after an earlier failure; with the
    // operands swapped, later rounds would time an empty call.
    const double ours = bestOf(Rounds, [&] { ok = encodeOurs(path, oursPath) && ok; });
    const double memory = peakMb() - idle;
    const double peer = peerSeconds(path, peerPath);
    // This also keeps the -1 of a failed peer run, and a zero, out of the division below.
    if (!ok || peer <= 0) {
        std::fprintf(stderr, "bench yenc-100mb: a run failed\n");
        return 1;
    }
    // Below 1 means ours is faster: 0.05 s against 0.10 s gives 0.50, just on the target.
    std::printf("bench yenc-100mb: ratio %.2f (target %.1f) -- ours %.3f s, peer %.3f s\n",
                ours / peer, Target, ours, peer);
    std::printf("bench yenc-100mb-memory: ratio %.2f (target 1.0) -- ours %.1f MB above idle, "
                "allowed %.0f MB\n",
                memory / MemoryAllowedMb, memory, MemoryAllowedMb);
    return 0;
}
