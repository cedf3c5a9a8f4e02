#pragma once

#include <QByteArray>
#include <QString>

// A text of a message (its newsgroups line, subject or body). Held as the
// Windows-1252 bytes that the project file stores whenever every character has
// one: a week of bodies then takes the file's size in memory instead of twice it,
// and loading and saving copy the bytes as they are. A text with characters the
// code page lacks, which only typing or pasting brings in, is held whole (as
// UTF-8), so it posts as typed; the file gets "?" for each such character, as it
// does for every other text.
class MessageText {
public:
    MessageText() = default;
    // Implicit, like the QString the editors and callers hand over.
    MessageText(const QString& text); // NOLINT(google-explicit-constructor)
    MessageText(const char* utf8)     // NOLINT(google-explicit-constructor)
        : MessageText(QString::fromUtf8(utf8)) {}

    // The bytes of a text as the project file holds them.
    static MessageText fromFileBytes(QByteArray bytes);

    QString toString() const;
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)

    // The first n characters, without converting the rest.
    QString left(qsizetype n) const;
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Whether the last character is the ASCII character c.
    bool endsWith(char c) const { return m_bytes.endsWith(c); }

    // Appending, for texts built piece by piece; ASCII is the same in both forms.
    void reserveMore(qsizetype bytes) { m_bytes.reserve(m_bytes.size() + bytes); }
    void appendAscii(QByteArrayView ascii) { m_bytes.append(ascii); }
    void append(const QString& text);
    // Appends text given as the Windows-1252 bytes the project file would hold: a
    // byte a character, whatever the byte, so binary text such as yEnc keeps them all.
    void appendFileBytes(QByteArrayView bytes);

    // The Windows-1252 bytes that the project file stores, "?" for each character
    // the code page lacks; shared, not copied, when the text is held that way.
    QByteArray fileBytes() const;

    // Equal texts are held alike, so the held bytes decide.
    bool operator==(const MessageText&) const = default;
    friend bool operator==(const MessageText& a, const QString& b) { return a.toString() == b; }

private:
    QByteArray m_bytes;
    bool m_utf8 = false; // m_bytes is UTF-8, not Windows-1252
};
