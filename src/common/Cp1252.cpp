/*
 * Converts between UTF-16 and Windows-1252, one byte for each 16-bit unit, so an index means the
 * same place on both sides. kHighControls serves both directions: decoding indexes it by byte,
 * encoding searches it by character. Both directions first convert in bulk as if the text were
 * Latin-1, then correct the exceptions.
 */
#include "Cp1252.h"

#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace cp1252 {
namespace {

// Unicode code points of the bytes 0x80 to 0x9F.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// U+20AC is entry 0 and becomes 0x80. U+0080 itself is not in the table and becomes "?".
char encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

void appendEncoded(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.resize(start + n);
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    qsizetype i = 0;
#ifdef __SSE2__
    // Most characters are their own code (Latin-1 outside 0x80-0x9F): narrow 16 at
    // once and look up only the lanes that are not.
    const __m128i highByte = _mm_set1_epi16(short(0xFF00));
    // Clearing the low five bits maps 0x80 to 0x9F onto 0x80: 0x93 gives 0x80, but 0xA0 stays
    // 0xA0.
    const __m128i controlMask = _mm_set1_epi16(short(0xFFE0));
    const __m128i controlRow = _mm_set1_epi16(0x0080);
    const __m128i zero = _mm_setzero_si128();
    auto direct = [&](__m128i v) {
        const __m128i latin1 = _mm_cmpeq_epi16(_mm_and_si128(v, highByte), zero);
        const __m128i control = _mm_cmpeq_epi16(_mm_and_si128(v, controlMask), controlRow);
        return _mm_andnot_si128(control, latin1);
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
        // All 16 bytes are stored before the check; a lane above 0xFF is saturated (0x20AC becomes
        // 0xFF), and the loop below overwrites it.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
        // A direct lane is all ones and packs to 0xFF, which leaves one mask bit per character;
        // 0xFFFF means that none needs a lookup.
        const int ok = _mm_movemask_epi8(_mm_packs_epi16(direct(a), direct(b)));
        if (ok != 0xFFFF) {
            for (int k = 0; k < 16; ++k) {
                if (!(ok & (1 << k)))
                    dst[i + k] = encodeChar(src[i + k]);
            }
        }
    }
#endif
    // Takes the last characters that fill no block of 16, or the whole text without SSE2.
    for (; i < n; ++i)
        dst[i] = encodeChar(src[i]);
}

QByteArray encode(QStringView text) {
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

std::optional<QByteArray> encodeExactly(QStringView text) {
    QByteArray out = encode(text);
    // A character without a code was written as "?": look at the few "?" only.
    const char* begin = out.constData();
    const char* end = begin + out.size();
    for (const char* q = begin;
         (q = static_cast<const char*>(std::memchr(q, '?', size_t(end - q)))); ++q) {
        // A "?" that stands in the text at the same index is genuine; anything else there was lost
        // in encoding.
        if (text[q - begin] != u'?')
            return std::nullopt;
    }
    return out;
}

QString decode(QByteArrayView bytes) {
    // Latin-1 agrees with Windows-1252 but for 0x80 to 0x9F; widen the whole text
    // at once and mend the blocks that hold one of those bytes.
    QString out = QString::fromLatin1(bytes.data(), bytes.size());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    char16_t* dst = nullptr;
    auto mend = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        if (!dst)
            dst = reinterpret_cast<char16_t*>(out.data());
        // Byte 0x93 takes entry 0x13, U+201C, the left double quotation mark.
        for (qsizetype i = from; i < to; ++i) {
            if (src[i] >= 0x80 && src[i] < 0xA0)
                dst[i] = kHighControls[src[i] - 0x80];
        }
    };
    qsizetype i = 0;
    for (; i + 16 <= n; i += 16) {
        unsigned char special = 0;
        // The cast wraps, so a single comparison tests both ends of the range: 0x93 gives 0x13 and
        // counts, 0x41 gives 0xC1 and 0xA0 gives 0x20, which don't.
        for (int k = 0; k < 16; ++k)
            special |= static_cast<unsigned char>(src[i + k] - 0x80) < 0x20;
        if (special)
            mend(i, i + 16);
    }
    mend(i, n);
    return out;
}

QString unencodable(QStringView text) {
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // encodeChar() also returns "?" for a real question mark, which has a code and must not be
        // reported.
        if (c == u'?' || encodeChar(c) != '?')
            continue;
        // A surrogate without its partner is reported alone.
        const bool pair =
            QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView one = text.mid(i, pair ? 2 : 1);
        if (!found.contains(one))
            found += one;
        if (pair)
            ++i;
    }
    return found;
}

} // namespace cp1252
