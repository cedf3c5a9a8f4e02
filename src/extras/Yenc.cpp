#include "Yenc.h"

#include "common/Cp1252.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype ChunkBytes = 64 * 1024;
constexpr qint64 ProgressEveryMs = 20;

// Slicing by eight: eight bytes cost eight table reads and no loop over bits.
using CrcTables = std::array<std::array<quint32, 256>, 8>;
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

constexpr bool alwaysCritical(uchar c) {
    return c == 0 || c == '\n' || c == '\r' || c == '=';
}
constexpr bool blank(uchar c) {
    return c == ' ' || c == '\t';
}

} // namespace

void Crc32::update(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* end = p + bytes.size();
    quint32 crc = m_state;
    for (; end - p >= 8; p += 8) {
        const quint32 one = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 two = qFromLittleEndian<quint32>(p + 4);
        crc = Crc[7][one & 0xFF] ^ Crc[6][(one >> 8) & 0xFF] ^ Crc[5][(one >> 16) & 0xFF] ^
              Crc[4][one >> 24] ^ Crc[3][two & 0xFF] ^ Crc[2][(two >> 8) & 0xFF] ^
              Crc[1][(two >> 16) & 0xFF] ^ Crc[0][two >> 24];
    }
    for (; p != end; ++p)
        crc = Crc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    m_state = crc;
}

quint32 crc32Of(QByteArrayView bytes) {
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

QByteArray crc32Text(quint32 crc) {
    return QByteArray::number(crc, 16).rightJustified(8, '0');
}

YencEncoder::YencEncoder(YencEscapes escapes, int lineLength)
    : m_escapeNbsp(escapes == YencEscapes::TextBox)
    , m_lineLength(qMax(2, lineLength)) {}

qsizetype YencEncoder::maxEncodedSize(qsizetype bytes, int lineLength) {
    // Two characters a byte at most; a line holds at least half its length in bytes.
    const qsizetype perLine = qMax(1, lineLength / 2);
    return 2 * bytes + 2 * (bytes / perLine + 2);
}

void YencEncoder::encode(QByteArrayView in, QByteArray& out, bool last) {
    const qsizetype start = out.size();
    out.resize(start + maxEncodedSize(in.size(), m_lineLength));
    char* end = encode(in, out.data() + start, last);
    out.truncate(end - out.constData());
}

char* YencEncoder::encode(QByteArrayView inView, char* out, bool last) {
    const auto* in = reinterpret_cast<const uchar*>(inView.data());
    const uchar* end = in + inView.size();
    const int lastColumn = m_lineLength - 1;
    while (in != end) {
#ifdef __SSE2__
        // Sixteen bytes at once inside a line, where only the four critical
        // characters (and the no-break space) need a look; a line's first and last
        // characters, and the data's last one, go byte by byte.
        if (m_column > 0 && m_column + 16 <= lastColumn && end - in > 16) {
            const __m128i bytes = _mm_add_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), _mm_set1_epi8(42));
            __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
            if (m_escapeNbsp)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(0xA0))));
            const int mask = _mm_movemask_epi8(hit);
            if (mask == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
                out += 16;
                in += 16;
                m_column += 16;
                continue;
            }
            // Up to and with the first critical one, then look again.
            const int upTo = __builtin_ctz(unsigned(mask)) + 1;
            out = encodeBytewise(in, in + upTo, out, last && in + upTo == end);
            in += upTo;
            continue;
        }
#endif
        // The rest of the line, or the first character of the next one.
        const qsizetype step = m_column == 0 ? 1 : qMax(1, m_lineLength - m_column);
        const uchar* stop = end - in > step ? in + step : end;
        out = encodeBytewise(in, stop, out, last && stop == end);
        in = stop;
    }
    if (last && m_column > 0) {
        *out++ = '\r';
        *out++ = '\n';
        m_column = 0;
    }
    return out;
}

// Every rule, one byte at a time. endsData: the byte before end is the data's last.
char* YencEncoder::encodeBytewise(const uchar* in, const uchar* end, char* out, bool endsData) {
    for (; in != end; ++in) {
        uchar c = uchar(*in + 42);
        const bool lineStart = m_column == 0;
        const bool lineEnd = m_column + 1 >= m_lineLength || (endsData && in + 1 == end);
        if (alwaysCritical(c) || (m_escapeNbsp && c == 0xA0) ||
            (lineStart && (blank(c) || c == '.')) || (lineEnd && blank(c))) {
            *out++ = '=';
            ++m_column;
            c = uchar(c + 64);
        }
        *out++ = char(c);
        if (++m_column >= m_lineLength) {
            *out++ = '\r';
            *out++ = '\n';
            m_column = 0;
        }
    }
    return out;
}

QByteArray yencHeader(const YencBlock& block) {
    QByteArray header = "=ybegin ";
    if (block.number > 0)
        header += "part=" + QByteArray::number(block.number) +
                  " total=" + QByteArray::number(block.total) + ' ';
    header += "line=" + QByteArray::number(YencLineLength) +
              " size=" + QByteArray::number(block.fileSize) + " name=" + block.name + "\r\n";
    if (block.number > 0)
        header += "=ypart begin=" + QByteArray::number(block.begin + 1) +
                  " end=" + QByteArray::number(block.begin + block.size) + "\r\n";
    return header;
}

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

QString yencName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

qint64 yencEstimatedLength(qint64 fileBytes, qsizetype nameLength) {
    const qint64 data = fileBytes + fileBytes / 64;
    const qint64 lines = (data + YencLineLength - 1) / YencLineLength;
    return 64 + nameLength + data + 2 * lines;
}

YencodeResult yencodeRange(QFile& file, qint64 size, YencEncoder& encoder, const YencSink& sink,
                           const YencProgress& progress, const std::atomic<bool>* stop) {
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    if (progress)
        progress(0, size);
    QByteArray input(qMin<qint64>(ChunkBytes, qMax<qint64>(size, 1)), Qt::Uninitialized);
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
            if (n == 0)
                return {false, false, FileChangedText(yencName(file.fileName())), 0};
            got += n;
        }
        const QByteArrayView chunk(input.constData(), want);
        crc.update(chunk);
        done += want;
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
    block.fileSize = qMax<qint64>(0, file.size());
    block.size = block.fileSize;
    sink(yencHeader(block));
    YencEncoder encoder(escapes);
    YencodeResult result = yencodeRange(file, block.size, encoder, sink, progress, stop);
    if (result.ok)
        sink(yencTrailer(block, result.crc));
    return result;
}

YencodedBody appendYencodedFile(const MessageText& body, const QString& path,
                                const YencProgress& progress, const std::atomic<bool>* stop,
                                const YencTextSink& onAppended) {
    MessageText text = body;
    text.reserveMore(2 + yencEstimatedLength(QFileInfo(path).size(), yencName(path).size()));
    auto append = [&](QByteArrayView piece) {
        text.appendFileBytes(piece);
        if (onAppended)
            onAppended(cp1252::decode(piece));
    };
    if (!body.isEmpty() && !body.endsWith('\n'))
        append("\r\n");
    const YencodeResult result = YencodeFile(path, cp1252::encode(yencName(path)), append,
                                             YencEscapes::TextBox, progress, stop);
    if (!result.ok)
        return {result, {}};
    return {result, text};
}
