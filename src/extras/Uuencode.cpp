/*
 * Encodes a file as a uuencoded block and can append that block to a message body. UuencodeFile
 * reads the file in chunks of whole lines, encodes each into one reused buffer and passes it to a
 * sink; appendUuencodedFile is such a sink that collects the pieces in a body. The line encoders
 * write through a bare output pointer and return its new place, so their callers must provide the
 * room.
 */
#include "Uuencode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>

namespace {

// A multiple of three, so a full line needs no padding: 45 bytes give 15 groups, which are 60
// characters.
constexpr qsizetype LineBytes = 45;
constexpr qsizetype LineChars = 1 + 60 + 2; // length character, encoding, CR LF
// Chunks hold whole lines, so no line spans two reads and a shorter line can only come at the end
// of the file.
constexpr qsizetype ChunkLines = 1456;      // 64 KB read and about 90 KB written at a time
constexpr qint64 ProgressEveryMs = 20;
constexpr std::string_view Closing = "`\r\nend\r\n";

// One six-bit value as a character: 1 to 63 as 33 to 95, and 0 as the backquote.
constexpr char enc(unsigned value) {
    // For 0 the unsigned subtraction wraps to all ones, the mask leaves 63 and the sum is 96, the
    // backquote. For 45 it is 44 + 33 = 77, the "M" of a full line.
    return char(((value - 1) & 63) + 33);
}

// Twelve bits become two characters at once, so three bytes cost two table reads.
using CharPair = std::array<char, 2>;
constexpr std::array<CharPair, 4096> makePairTable() {
    std::array<CharPair, 4096> table{};
    for (unsigned x = 0; x < 4096; ++x)
        table[x] = {enc(x >> 6), enc(x & 63)};
    return table;
}
constexpr std::array<CharPair, 4096> PairTable = makePairTable();

// The upper twelve bits pick the first pair and the lower twelve the second. "Cat" is 0x436174:
// 0x436 splits into 16 and 54, giving "0V", and 0x174 into 5 and 52, giving "%T".
inline char* encodeGroup(unsigned b1, unsigned b2, unsigned b3, char* out) {
    const unsigned v = (b1 << 16) | (b2 << 8) | b3;
    std::memcpy(out, PairTable[v >> 12].data(), sizeof(CharPair));
    std::memcpy(out + 2, PairTable[v & 4095].data(), sizeof(CharPair));
    return out + 4;
}

// Encodes a run of any length, padding the last group with zero bytes.
char* encodeRun(const uchar* in, qsizetype length, char* out) {
    qsizetype i = 0;
    for (; i + 3 <= length; i += 3)
        out = encodeGroup(in[i], in[i + 1], in[i + 2], out);
    // One or two bytes are left here and still make four characters; a reader learns the true
    // count from the line's length character.
    if (const qsizetype left = length - i)
        out = encodeGroup(in[i], left > 1 ? in[i + 1] : 0, 0, out);
    return out;
}

char* encodeFullLine(const uchar* in, char* out) {
    *out++ = enc(LineBytes);
    for (qsizetype i = 0; i < LineBytes; i += 3)
        out = encodeGroup(in[i], in[i + 1], in[i + 2], out);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The length character counts the real bytes without the padding. Two bytes give 1 + 4 + 2 = 7
// characters, as tailChars(2) says.
char* encodeLine(const uchar* in, qsizetype length, char* out) {
    *out++ = enc(unsigned(length));
    out = encodeRun(in, length, out);
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

constexpr qint64 tailChars(qint64 bytes) {
    return bytes == 0 ? 0 : 1 + (bytes + 2) / 3 * 4 + 2;
}

// Reads until the buffer is full or the file ends; -1 on a read error.
qint64 readFully(QFile& file, char* buffer, qint64 size) {
    qint64 total = 0;
    // A read may return less than asked for before the end, so it is repeated; UuencodeFile takes
    // a short total as the end of the file.
    while (total < size) {
        const qint64 got = file.read(buffer + total, size - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

const QString BeginText = QStringLiteral("begin 644 ");
constexpr int NamePiece = 1; // the sink's second piece; all others are ASCII

} // namespace

QString uuencodeBytes(QByteArrayView bytes) {
    QByteArray text((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    encodeRun(reinterpret_cast<const uchar*>(bytes.data()), bytes.size(), text.data());
    return QString::fromLatin1(text);
}

QString uuencodeName(const QString& path) {
    // A negative start makes lastIndexOf count from the end, so without this test "/" would give
    // an empty name.
    if (path.size() < 2)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    return slash < 0 ? path : path.mid(slash + 1);
}

// For 100 bytes and a name of 5 characters: 10 + 5 + 2 for the begin line, 2 * 63 for the full
// lines, 19 for the last 10 bytes and 8 for the closing, 170 in all.
qint64 uuencodedLength(qint64 fileBytes, qsizetype nameLength) {
    return BeginText.size() + nameLength + 2 + fileBytes / LineBytes * LineChars +
           tailChars(fileBytes % LineBytes) + qint64(Closing.size());
}

UuencodeResult UuencodeFile(const QString& path, const UuencodeSink& sink,
                            const UuencodeProgress& progress, const std::atomic<bool>* stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {false, false, file.errorString()};
    // The size serves the progress reports alone; the loop below reads until the file really ends.
    const qint64 totalLines = qMax<qint64>(0, file.size()) / LineBytes;
    if (progress)
        progress(0, totalLines);
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };

    // The begin line goes out as three pieces because appendUuencodedFile recognises the name by
    // its place as the second.
    sink(BeginText.toLatin1());
    sink(uuencodeName(path).toUtf8());
    sink("\r\n");

    QByteArray input(ChunkLines * LineBytes, Qt::Uninitialized);
    QByteArray output(ChunkLines * LineChars + tailChars(LineBytes) + qsizetype(Closing.size()),
                      Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uchar*>(input.constData());
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qint64 linesDone = 0;
    for (;;) {
        // Pieces have already gone to the sink when this or a read error ends the run, so the
        // caller must drop what it collected.
        if (stopped())
            return {false, true, {}};
        const qint64 got = readFully(file, input.data(), input.size());
        if (got < 0)
            return {false, false, file.errorString()};
        const qsizetype lines = got / LineBytes;
        char* out = output.data();
        for (qsizetype k = 0; k < lines; ++k)
            out = encodeFullLine(in + k * LineBytes, out);
        linesDone += lines;
        // A file whose length is an exact multiple of the buffer takes one more round, which reads
        // nothing and writes the closing lines alone.
        const bool atEnd = got < input.size();
        if (atEnd) {
            if (const qsizetype tail = got % LineBytes)
                out = encodeLine(in + lines * LineBytes, tail, out);
            std::memcpy(out, Closing.data(), Closing.size());
            out += Closing.size();
        }
        // The view points into a buffer that the next round overwrites, so a sink must use or copy
        // the bytes before it returns.
        sink(QByteArrayView(output.constData(), out - output.constData()));
        if (atEnd)
            break;
        if (progress && sinceProgress.elapsed() >= ProgressEveryMs) {
            progress(qMin(linesDone, totalLines), totalLines);
            sinceProgress.restart();
        }
    }
    if (progress && linesDone > 0)
        progress(0, totalLines);
    return {true, false, {}};
}

UuencodedBody appendUuencodedFile(const MessageText& body, const QString& path,
                                  const UuencodeProgress& progress, const std::atomic<bool>* stop,
                                  const UuencodeTextSink& onAppended) {
    const bool needsBreak = !body.isEmpty() && !body.endsWith('\n');
    // Built in the project's own form, a byte a character: a block is megabytes.
    MessageText text = body;
    // The 2 is for the CR LF that may come first. Reserving once spares the text from growing
    // again and again.
    text.reserveMore(2 + uuencodedLength(QFileInfo(path).size(), uuencodeName(path).size()));
    auto appendAscii = [&](QByteArrayView piece) {
        text.appendAscii(piece);
        if (onAppended)
            onAppended(QLatin1StringView(piece));
    };
    if (needsBreak)
        appendAscii("\r\n");
    int pieces = 0;
    const UuencodeResult result = UuencodeFile(
        path,
        [&](QByteArrayView piece) {
            // The name may hold characters beyond ASCII, so it is decoded from UTF-8 and takes the
            // other way in.
            if (pieces++ != NamePiece) {
                appendAscii(piece);
                return;
            }
            const QString name = QString::fromUtf8(piece);
            text.append(name);
            if (onAppended)
                onAppended(name);
        },
        progress, stop);
    // The body comes back empty, not as it was, and onAppended may already have seen part of the
    // block.
    if (!result.ok)
        return {result, {}};
    return {result, text};
}
