/*
 * Holds a text as Windows-1252 until a character does not fit, then as UTF-8; appending never
 * switches it back.
 */
#include "MessageText.h"

#include "common/Cp1252.h"

MessageText::MessageText(const QString& text) {
    if (std::optional<QByteArray> bytes = cp1252::encodeExactly(text)) {
        m_bytes = std::move(*bytes);
    } else {
        m_bytes = text.toUtf8();
        m_utf8 = true;
    }
}

MessageText MessageText::fromFileBytes(QByteArray bytes) {
    MessageText text;
    text.m_bytes = std::move(bytes);
    return text;
}

void MessageText::append(const QString& text) {
    if (!m_utf8) {
        if (std::optional<QByteArray> bytes = cp1252::encodeExactly(text)) {
            m_bytes.append(*bytes);
            return;
        }
        // The held bytes are converted before the flag changes, because toString() decodes by that
        // flag: "é" goes from the byte E9 to C3 A9.
        m_bytes = toString().toUtf8();
        m_utf8 = true;
    }
    m_bytes.append(text.toUtf8());
}

void MessageText::appendFileBytes(QByteArrayView bytes) {
    if (m_utf8)
        m_bytes.append(cp1252::decode(bytes).toUtf8());
    else
        m_bytes.append(bytes);
}

QString MessageText::toString() const {
    return m_utf8 ? QString::fromUtf8(m_bytes) : cp1252::decode(m_bytes);
}

QString MessageText::left(qsizetype n) const {
    if (m_utf8)
        return toString().left(n);
    const QByteArrayView bytes(m_bytes);
    // One byte is one character here, so cutting bytes cuts characters; a negative n gives the
    // whole text, as QString::left() does.
    return cp1252::decode(n < 0 || n >= bytes.size() ? bytes : bytes.first(n));
}

QByteArray MessageText::fileBytes() const {
    return m_utf8 ? cp1252::encode(toString()) : m_bytes;
}
