#pragma once

#include <QByteArray>

#include <optional>

// Quoted-printable read back, as a reader's decoder does: soft breaks ("=" at a
// line's end) joined, "=XX" octets restored. An "=" followed by anything else is
// not quoted-printable: no text.
inline std::optional<QByteArray> decodeQuotedPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out.append(text[i]);
            continue;
        }
        const QByteArray next = text.mid(i + 1, 2);
        if (next == "\r\n") {
            i += 2;
            continue;
        }
        if (next.size() != 2 || QByteArray::fromHex(next).toHex().toUpper() != next)
            return std::nullopt;
        out.append(QByteArray::fromHex(next));
        i += 2;
    }
    return out;
}
