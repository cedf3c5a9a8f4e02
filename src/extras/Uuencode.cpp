#include "Uuencode.h"

#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <cstring>

namespace {

constexpr qsizetype LineBytes = 45;
constexpr qsizetype LineChars = 1 + 60 + 2; // length character, encoding, CR LF
constexpr qsizetype ChunkLines = 1 << 16;   // about 2.9 MB read at a time
constexpr qsizetype SliceLines = 1024;      // lines encoded between two looks at the clock
constexpr qint64 SliceMs = 15;
constexpr char16_t Pad = u' ';

// Twelve bits become two characters at once, so three bytes cost two table reads.
using CharPair = std::array<char16_t, 2>;
constexpr std::array<CharPair, 4096> MakePairTable() {
    std::array<CharPair, 4096> table{};
    for (unsigned x = 0; x < 4096; ++x)
        table[x] = {char16_t(32 + (x >> 6)), char16_t(32 + (x & 63))};
    return table;
}
constexpr std::array<CharPair, 4096> PairTable = MakePairTable();

inline char16_t* EncodeGroup(unsigned b1, unsigned b2, unsigned b3, char16_t* out) {
    const unsigned v = (b1 << 16) | (b2 << 8) | b3;
    std::memcpy(out, PairTable[v >> 12].data(), sizeof(CharPair));
    std::memcpy(out + 2, PairTable[v & 4095].data(), sizeof(CharPair));
    return out + 4;
}

// Encodes a run of any length, padding the last group with blanks.
char16_t* EncodeRun(const uchar* in, qsizetype length, char16_t* out) {
    qsizetype i = 0;
    for (; i + 3 <= length; i += 3)
        out = EncodeGroup(in[i], in[i + 1], in[i + 2], out);
    if (const qsizetype left = length - i) {
        const unsigned b2 = left > 1 ? in[i + 1] : ' ';
        out = EncodeGroup(in[i], b2, ' ', out);
    }
    return out;
}

char16_t* EncodeLine(const uchar* in, qsizetype length, char16_t* out) {
    *out++ = char16_t(32 + length);
    out = EncodeRun(in, length, out);
    *out++ = u'\r';
    *out++ = u'\n';
    return out;
}

char16_t* Append(char16_t* out, QStringView text) {
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return out + text.size();
}

constexpr qsizetype TailChars(qsizetype bytes) {
    return bytes == 0 ? 0 : 1 + (bytes + 2) / 3 * 4 + 2;
}
constexpr QStringView Closing = u" \r\nend\r\n";

// Reads until the buffer is full or the file ends; -1 on a read error.
qint64 ReadFully(QFile& file, char* buffer, qint64 size) {
    qint64 total = 0;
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

} // namespace

QString UuencodeBytes(QByteArrayView bytes) {
    QString text((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    EncodeRun(reinterpret_cast<const uchar*>(bytes.data()), bytes.size(),
              reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString UuencodeName(const QString& path) {
    if (path.size() < 2)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    return slash < 0 ? path : path.mid(slash + 1);
}

UuencodeResult UuencodeFile(const QString& path, const UuencodeProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, {}, file.errorString()};

    const qint64 expected = qMax<qint64>(0, file.size());
    const qint64 totalLines = expected / LineBytes;
    if (progress)
        progress(0, totalLines);

    const QString header =
        QStringLiteral("begin 644 ") + UuencodeName(path) + QStringLiteral("\r\n");
    // Sized for the length measured now; a file that grows while it is read still
    // comes out whole, the buffer grows with it.
    QString block(header.size() + totalLines * LineChars + TailChars(expected % LineBytes) +
                      Closing.size(),
                  Qt::Uninitialized);
    qsizetype used = Append(reinterpret_cast<char16_t*>(block.data()), header) -
                     reinterpret_cast<char16_t*>(block.data());
    auto reserve = [&](qsizetype more) {
        if (used + more > block.size())
            block.resize(qMax(used + more, block.size() + block.size() / 2));
        return reinterpret_cast<char16_t*>(block.data()) + used;
    };

    QByteArray buffer(ChunkLines * LineBytes, Qt::Uninitialized);
    const auto* data = reinterpret_cast<const uchar*>(buffer.constData());
    QElapsedTimer slice;
    slice.start();
    qint64 linesDone = 0;
    for (;;) {
        const qint64 got = ReadFully(file, buffer.data(), buffer.size());
        if (got < 0)
            return {false, {}, file.errorString()};
        const qsizetype lines = got / LineBytes;
        for (qsizetype first = 0; first < lines; first += SliceLines) {
            const qsizetype count = qMin(SliceLines, lines - first);
            char16_t* out = reserve(count * LineChars);
            for (qsizetype k = first; k < first + count; ++k)
                out = EncodeLine(data + k * LineBytes, LineBytes, out);
            used += count * LineChars;
            linesDone += count;
            if (progress && slice.elapsed() >= SliceMs) {
                progress(qMin(linesDone, totalLines), totalLines);
                slice.restart();
            }
        }
        if (got < buffer.size()) {
            const qsizetype tail = got % LineBytes;
            char16_t* out = reserve(TailChars(tail) + Closing.size());
            if (tail)
                out = EncodeLine(data + lines * LineBytes, tail, out);
            out = Append(out, Closing);
            used = out - reinterpret_cast<char16_t*>(block.data());
            break;
        }
    }
    block.truncate(used);
    if (progress && linesDone > 0)
        progress(0, totalLines);
    return {true, block, {}};
}
