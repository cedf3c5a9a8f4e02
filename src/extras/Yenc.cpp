/*
 * Encodes files as yEnc blocks with their header, trailer and CRC-32, and can append such a block
 * to a message body. YencodeFile sends the header, lets yencodeRange read, checksum and encode the
 * data chunk by chunk, and sends the trailer once the CRC is known. The encoder keeps its column
 * between calls and Crc32 its state, so chunks must arrive in file order and the final one must be
 * marked as last. Both have a fast path for some processors that gives the same result as the
 * plain one.
 */
#include "Yenc.h"

#include "common/Cp1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <wmmintrin.h>
#endif

namespace {

constexpr qsizetype ChunkBytes = 64 * 1024;
constexpr qint64 ProgressEveryMs = 20;

// Slicing by eight: eight bytes cost eight table reads and no loop over bits.
using CrcTables = std::array<std::array<quint32, 256>, 8>;
// Table 0 holds the effect of one byte on the CRC, and table s that of the same byte followed by s
// zero bytes. For i = 128 the bit reaches the bottom after seven shifts, and the eighth step
// leaves the polynomial 0xEDB88320 itself.
constexpr CrcTables makeCrcTables() {
    CrcTables t{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (int s = 1; s < 8; ++s) {
        for (quint32 i = 0; i < 256; ++i)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
}
constexpr CrcTables Crc = makeCrcTables();

// Tested on the byte after 42 was added: a source byte of 19 becomes 61, which is "=", and one of
// 214 wraps to 0.
constexpr bool alwaysCritical(uchar c) {
    return c == 0 || c == '\n' || c == '\r' || c == '=';
}
// Blanks matter just at the two ends of a line, where software on the way may strip them.
constexpr bool blank(uchar c) {
    return c == ' ' || c == '\t';
}

} // namespace

namespace {

// Takes and returns the raw running state, with no inversion at either end. The first byte of
// eight uses table 7 because seven more follow it. Reading as little-endian keeps the first byte
// lowest on any processor.
quint32 crcByTables(quint32 crc, const uchar* p, const uchar* end) {
    for (; end - p >= 8; p += 8) {
        const quint32 one = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 two = qFromLittleEndian<quint32>(p + 4);
        crc = Crc[7][one & 0xFF] ^ Crc[6][(one >> 8) & 0xFF] ^ Crc[5][(one >> 16) & 0xFF] ^
              Crc[4][one >> 24] ^ Crc[3][two & 0xFF] ^ Crc[2][(two >> 8) & 0xFF] ^
              Crc[1][(two >> 16) & 0xFF] ^ Crc[0][two >> 24];
    }
    for (; p != end; ++p)
        crc = Crc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARNWELL_CARRYLESS_CRC 1
// Folding by carry-less multiplication (Gopal et al., "Fast CRC Computation for
// Generic Polynomials Using PCLMULQDQ Instruction", Intel 2009), in the bit-reflected
// form of this polynomial: four lanes of 16 bytes fold 64 bytes at a time, then into
// one lane, then a Barrett reduction to 32 bits. Several times the speed of the
// tables on the processors that have the instruction. Needs at least 64 bytes;
// consumes a multiple of 16 and leaves the rest to the tables.
inline __m128i load(const uchar* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// One lane times the constants, added to the next 16 bytes.
__attribute__((target("pclmul"))) inline __m128i fold(__m128i lane, __m128i k, __m128i next) {
    // The selector 0x00 multiplies the two low halves and 0x11 the two high ones; each half has
    // its own constant because it lies a different distance from the data it is folded onto.
    const __m128i low = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// Moves p and length past what it consumed, so that the caller can go on from there with the
// tables.
__attribute__((target("pclmul"))) quint32 crcByFolding(quint32 crc, const uchar*& p,
                                                       qsizetype& length) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // Mixing the state into the first four bytes continues the earlier CRC, so data may come in
    // several updates.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    // The lanes merge in the order of their addresses, since each fold moves x1 on by 16 bytes, to
    // the place of the next lane.
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; length >= 16; p += 16, length -= 16)
        x1 = fold(x1, k3k4, load(p));

    // 128 bits to 64, then to 32.
    __m128i x2b = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2b);
    x2b = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, k5, 0x00), x2b);
    // The Barrett step finds the remainder with two multiplications instead of a division. The
    // masks keep 32 bits of each half, and the result ends up in the second 32-bit word, hence the
    // last shift by four bytes.
    x2b = _mm_and_si128(x1, low32);
    x2b = _mm_clmulepi64_si128(x2b, poly, 0x10);
    x2b = _mm_and_si128(x2b, low32);
    x2b = _mm_clmulepi64_si128(x2b, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2b);
    return quint32(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

// The folding functions are built for an instruction the processor may lack, and running them
// there would end the program. The answer is looked up once and kept.
bool hasCarrylessMultiply() {
    static const bool has = __builtin_cpu_supports("pclmul");
    return has;
}
#endif

} // namespace

void Crc32::update(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype length = bytes.size();
#ifdef TARNWELL_CARRYLESS_CRC
    // Of 100 bytes, folding takes 64 and then two times 16, and the tables below get the last 4.
    // Shorter input goes to the tables whole.
    if (length >= 64 && hasCarrylessMultiply())
        m_state = crcByFolding(m_state, p, length);
#endif
    m_state = crcByTables(m_state, p, p + length);
}

quint32 crc32Of(QByteArrayView bytes) {
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

// Leading zeros are kept, so the text has eight digits: 0x1A gives "0000001a".
QByteArray crc32Text(quint32 crc) {
    return QByteArray::number(crc, 16).rightJustified(8, '0');
}

// A line length below 2 is raised to 2, which leaves room for an escape pair and puts the last
// column after the first.
YencEncoder::YencEncoder(YencEscapes escapes, int lineLength)
    : m_escapeNbsp(escapes == YencEscapes::TextBox)
    , m_lineLength(qMax(2, lineLength)) {}

qsizetype YencEncoder::maxEncodedSize(qsizetype bytes, int lineLength) {
    // Two characters a byte at most; a line holds at least half its length in bytes;
    // and room for the sixteen the fast path stores at once.
    const qsizetype perLine = qMax(1, lineLength / 2);
    // For 65536 bytes and lines of 128 this is 131072 + 2 * (1024 + 2) + 16 = 133140. The two
    // extra line ends cover a line begun by an earlier call and the one closed at the end.
    return 2 * bytes + 2 * (bytes / perLine + 2) + 16;
}

// Appends to out: it grows by the worst case first, and the surplus is cut off once the true end
// is known.
void YencEncoder::encode(QByteArrayView in, QByteArray& out, bool last) {
    const qsizetype start = out.size();
    out.resize(start + maxEncodedSize(in.size(), m_lineLength));
    char* end = encode(in, out.data() + start, last);
    out.truncate(end - out.constData());
}

// The column and the settings live in locals: every character written through out
// could alias the members, and the compiler would reload them at each one.
char* YencEncoder::encode(QByteArrayView inView, char* out, bool last) {
    const auto* in = reinterpret_cast<const uchar*>(inView.data());
    const uchar* const end = in + inView.size();
    const int lineLength = m_lineLength;
    const int lastColumn = lineLength - 1;
    const bool escapeNbsp = m_escapeNbsp;
    // Picks up where the previous call stopped, so a line may run across two chunks and the chunk
    // size does not show in the result.
    int column = m_column;
    while (in != end) {
#ifdef __SSE2__
        // Sixteen bytes at once between a line's first and last columns, where only
        // the four critical characters (and the no-break space) need a look. The
        // block stops short of the last column; the first and last characters of a
        // line, and the data's last one, go by the rules one at a time.
        if (column > 0 && column < lastColumn && end - in > 16) {
            const int take = std::min(16, lastColumn - column);
            const __m128i bytes = _mm_add_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_set1_epi8(42));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
            if (escapeNbsp)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(0xA0))));
            // Hits beyond take are masked off, as those bytes belong to the next round. With
            // column 120 and last column 127, take is 7 and the mask is 127.
            const unsigned mask = unsigned(_mm_movemask_epi8(hit)) & ((1u << take) - 1);
            // All sixteen are stored; only those taken count (the buffer has room).
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            // The column reaches the last one at most, so no line can end here.
            if (mask == 0) {
                out += take;
                in += take;
                column += take;
                continue;
            }
            // The plain ones before the first critical one, then its escape pair,
            // which ends at the last column at the latest.
            const int plain = __builtin_ctz(mask);
            out += plain;
            *out++ = '=';
            *out++ = char(uchar(in[plain] + 42 + 64));
            in += plain + 1;
            column += plain + 2;
            // Reached when the pair fills the line exactly: from column 120 with 6 plain bytes in
            // a line of 128, the pair takes columns 126 and 127.
            if (column >= lineLength) {
                *out++ = '\r';
                *out++ = '\n';
                column = 0;
            }
            continue;
        }
#endif
        uchar c = uchar(*in + 42);
        const bool lineEnd = column >= lastColumn || (last && in + 1 == end);
        // A leading dot is escaped because news transfer doubles a dot at the start of a line. A
        // byte of 19 becomes 61 and is written as "=" and 125, "}".
        if (alwaysCritical(c) || (escapeNbsp && c == 0xA0) ||
            (column == 0 && (blank(c) || c == '.')) || (lineEnd && blank(c))) {
            *out++ = '=';
            ++column;
            c = uchar(c + 64);
        }
        *out++ = char(c);
        ++in;
        // An escape begun in the last column makes the line one character longer rather than
        // splitting the pair, so the column can pass lineLength and the test must be >=.
        if (++column >= lineLength) {
            *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
    }
    // Data that ended exactly with a full line already has its line break; a second one would add
    // an empty line. With the column at 0 the encoder can start another block.
    if (last && column > 0) {
        *out++ = '\r';
        *out++ = '\n';
        column = 0;
    }
    m_column = column;
    return out;
}

// A number of 0 means a block that is not split and leaves out the part fields. The name comes
// last on its line because it may contain blanks.
QByteArray yencHeader(const YencBlock& block) {
    QByteArray header = "=ybegin ";
    if (block.number > 0)
        header += "part=" + QByteArray::number(block.number) +
                  " total=" + QByteArray::number(block.total) + ' ';
    header += "line=" + QByteArray::number(YencLineLength) +
              " size=" + QByteArray::number(block.fileSize) + " name=" + block.name + "\r\n";
    // begin counts from 0 but the line counts from 1 with both ends included: a block at 100 of
    // size 50 is written as 101 to 150.
    if (block.number > 0)
        header += "=ypart begin=" + QByteArray::number(block.begin + 1) +
                  " end=" + QByteArray::number(block.begin + block.size) + "\r\n";
    return header;
}

// In a split file each part carries its own checksum as pcrc32, and just the last adds that of the
// whole file; fileCrc is ignored otherwise.
QByteArray yencTrailer(const YencBlock& block, quint32 blockCrc, quint32 fileCrc) {
    if (block.number == 0)
        return "=yend size=" + QByteArray::number(block.fileSize) +
               " crc32=" + crc32Text(blockCrc) + "\r\n";
    QByteArray trailer = "=yend size=" + QByteArray::number(block.size) +
                         " part=" + QByteArray::number(block.number) +
                         " pcrc32=" + crc32Text(blockCrc);
    if (block.number == block.total)
        trailer += " crc32=" + crc32Text(fileCrc);
    return trailer + "\r\n";
}

QString FileChangedText(const QString& name) {
    return QStringLiteral("The file \u201C%1\u201D changed while it was being encoded.").arg(name);
}

// Without a slash lastIndexOf gives -1, so the whole path is taken. A path that ends in a slash
// gives an empty name.
QString yencName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

qint64 yencEstimatedLength(qint64 fileBytes, qsizetype nameLength) {
    // Four of the 256 byte values are escaped wherever they stand, hence one extra character in
    // 64. Data rich in them comes out longer, so this serves for reserving room and not as a
    // limit.
    const qint64 data = fileBytes + fileBytes / 64;
    const qint64 lines = (data + YencLineLength - 1) / YencLineLength;
    return 64 + nameLength + data + 2 * lines;
}

// Starts at the file's current position, so the caller opens and places the file first. A size of
// 0 sends nothing to the sink and gives the CRC of no data.
YencodeResult yencodeRange(QFile& file, qint64 size, YencEncoder& encoder, const YencSink& sink,
                           const YencProgress& progress, const std::atomic<bool>* stop) {
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    if (progress)
        progress(0, size);
    QByteArray input(qMin<qint64>(ChunkBytes, qMax<qint64>(size, 1)), Qt::Uninitialized);
    // Reckoned with the default line length, so the encoder passed in must not use shorter lines.
    QByteArray output(YencEncoder::maxEncodedSize(input.size()), Qt::Uninitialized);
    Crc32 crc;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    qint64 done = 0;
    while (done < size) {
        if (stopped())
            return {false, true, {}, 0};
        const qint64 want = qMin<qint64>(input.size(), size - done);
        qint64 got = 0;
        while (got < want) {
            const qint64 n = file.read(input.data() + got, want - got);
            if (n < 0)
                return {false, false, file.errorString(), 0};
            // The file ended before the size that the header announced, so the block cannot be
            // completed as promised.
            if (n == 0)
                return {false, false, FileChangedText(yencName(file.fileName())), 0};
            got += n;
        }
        const QByteArrayView chunk(input.constData(), want);
        // The checksum covers the file's own bytes, not the encoded ones.
        crc.update(chunk);
        done += want;
        // The last flag goes with the chunk that completes size; it closes the open line and
        // guards a blank at the very end.
        char* end = encoder.encode(chunk, output.data(), done == size);
        sink(QByteArrayView(output.constData(), end - output.constData()));
        if (progress && sinceProgress.elapsed() >= ProgressEveryMs) {
            progress(done, size);
            sinceProgress.restart();
        }
    }
    return {true, false, {}, crc.value()};
}

YencodeResult YencodeFile(const QString& path, const QByteArray& name, const YencSink& sink,
                          YencEscapes escapes, const YencProgress& progress,
                          const std::atomic<bool>* stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {false, false, file.errorString(), 0};
    YencBlock block;
    block.name = name;
    // Read once: the header announces this size and the range stops there, even if the file grows
    // meanwhile.
    block.fileSize = qMax<qint64>(0, file.size());
    block.size = block.fileSize;
    sink(yencHeader(block));
    YencEncoder encoder(escapes);
    YencodeResult result = yencodeRange(file, block.size, encoder, sink, progress, stop);
    // After a failure the sink has the header and perhaps data but no trailer, so what it holds
    // must be dropped.
    if (result.ok)
        sink(yencTrailer(block, result.crc));
    return result;
}

YencodedBody appendYencodedFile(const MessageText& body, const QString& path,
                                const YencProgress& progress, const std::atomic<bool>* stop,
                                const YencTextSink& onAppended) {
    MessageText text = body;
    text.reserveMore(2 + yencEstimatedLength(QFileInfo(path).size(), yencName(path).size()));
    // The body takes the bytes as they are, while the listener gets them decoded from Windows-1252
    // into characters.
    auto append = [&](QByteArrayView piece) {
        text.appendFileBytes(piece);
        if (onAppended)
            onAppended(cp1252::decode(piece));
    };
    if (!body.isEmpty() && !body.endsWith('\n'))
        append("\r\n");
    // The name is encoded in the same code page as the bytes are decoded with, so the listener
    // gets its characters back. TextBox also escapes the no-break space.
    const YencodeResult result = YencodeFile(path, cp1252::encode(yencName(path)), append,
                                             YencEscapes::TextBox, progress, stop);
    // As with the uuencoded form, a failed or stopped run gives an empty body, though onAppended
    // may have had some pieces.
    if (!result.ok)
        return {result, {}};
    return {result, text};
}
