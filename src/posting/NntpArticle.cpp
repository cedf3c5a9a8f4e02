#include "NntpArticle.h"

#include "posting/NewsClient.h"

#include <QList>
#include <QRegularExpression>

namespace NntpArticle {

namespace {

constexpr qsizetype MaxLineOctets = 998;
// 45 octets give 60 base64 characters: "=?UTF-8?B?" + 60 + "?=" is 72, under 75.
constexpr qsizetype OctetsPerWord = 45;

bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x7f || (u < 0x20 && u != '\t'))
            return false;
    }
    return true;
}

qsizetype longestRunWithoutBlank(const QString& text) {
    qsizetype longest = 0, run = 0;
    for (QChar c : text) {
        run = (c == u' ' || c == u'\t') ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

QByteArray ToWireBlock(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 32 + 8);
    const char* p = text.constData();
    const char* const end = p + text.size();
    bool lineStart = true;
    while (p < end) {
        const char c = *p++;
        if (c == '\r') {
            out.append("\r\n", 2);
            if (p < end && *p == '\n')
                ++p;
            lineStart = true;
        } else if (c == '\n') {
            out.append("\r\n", 2);
            lineStart = true;
        } else if (c != '\0') {
            if (lineStart && c == '.')
                out.append('.');
            out.append(c);
            lineStart = false;
        }
    }
    if (!lineStart)
        out.append("\r\n", 2);
    out.append(".\r\n", 3);
    return out;
}

QString SanitizeHeaderValue(const QString& value) {
    QString clean = value;
    for (QChar& c : clean) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return clean;
}

QByteArray EncodeWords(const QString& value) {
    // Encoded words are also the only way to fold a run that has no blank in it, and
    // a literal "=?" would be read as the start of one.
    if (isPlainAscii(value) && longestRunWithoutBlank(value) < MaxLineOctets - 20 &&
        !value.contains(QLatin1String("=?")))
        return value.toLatin1();
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        qsizetype len = std::min(OctetsPerWord, utf8.size() - pos);
        // Back off to a character boundary: UTF-8 continuation octets are 10xxxxxx.
        while (pos + len < utf8.size() && len > 1 &&
               (static_cast<unsigned char>(utf8[pos + len]) & 0xC0) == 0x80)
            --len;
        if (!out.isEmpty())
            out.append("\r\n ");
        out.append("=?UTF-8?B?").append(utf8.mid(pos, len).toBase64()).append("?=");
        pos += len;
    }
    return out;
}

QByteArray EncodeFromValue(const QString& value) {
    if (isPlainAscii(value))
        return value.toLatin1();
    static const QRegularExpression nameAddress(QStringLiteral("^\\s*(.*?)\\s*(<[^<>]*>)\\s*$"));
    const QRegularExpressionMatch m = nameAddress.match(value);
    if (m.hasMatch() && isPlainAscii(m.captured(2))) {
        QString name = m.captured(1);
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (name.isEmpty())
            return m.captured(2).toLatin1();
        return EncodeWords(name) + ' ' + m.captured(2).toLatin1();
    }
    // No display name to encode (an address with non-ASCII in it): raw UTF-8, which
    // servers take; encoded words are not allowed inside an address.
    return value.toUtf8();
}

QByteArray FoldHeaderLine(const QByteArray& line) {
    if (line.size() <= MaxLineOctets)
        return line;
    const qsizetype colon = line.indexOf(':');
    // Never fold before the blank that follows the colon.
    const qsizetype firstFold = colon < 0 ? 1 : colon + 2;
    QByteArray out;
    qsizetype start = 0;
    qsizetype room = MaxLineOctets; // octets of the input that fit on the current line
    while (line.size() - start > room) {
        qsizetype fold = -1;
        for (qsizetype p = start + room; p > start && p >= firstFold; --p) {
            if (isBlank(line[p]) && !isBlank(line[p - 1])) {
                fold = p;
                break;
            }
        }
        if (fold > 0) {
            out.append(line.constData() + start, fold - start).append("\r\n");
            start = fold; // the blank opens the continuation line
            room = MaxLineOctets;
        } else {
            // No blank to fold at: break by force, opening the next line with one.
            out.append(line.constData() + start, room).append("\r\n ");
            start += room;
            room = MaxLineOctets - 1;
        }
    }
    out.append(line.constData() + start, line.size() - start);
    return out;
}

QString BracketMessageId(const QString& id) {
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    QString bracketed = trimmed;
    if (!bracketed.startsWith(u'<'))
        bracketed.prepend(u'<');
    if (!bracketed.endsWith(u'>'))
        bracketed.append(u'>');
    return bracketed;
}

QByteArray ComposeArticle(const ArticleFields& fields, const QString& userAgent) {
    static const QStringList ownHeaders = {QStringLiteral("from"),
                                           QStringLiteral("newsgroups"),
                                           QStringLiteral("subject"),
                                           QStringLiteral("message-id"),
                                           QStringLiteral("date"),
                                           QStringLiteral("user-agent"),
                                           QStringLiteral("mime-version"),
                                           QStringLiteral("content-type"),
                                           QStringLiteral("content-transfer-encoding")};

    QList<QByteArray> lines;
    const auto add = [&lines](const char* name, const QByteArray& value, bool fold = true) {
        const QByteArray line = QByteArray(name) + ": " + value;
        lines.append(fold ? FoldHeaderLine(line) : line);
    };
    bool mime = !isPlainAscii(fields.Body.simplified());

    const QString from = SanitizeHeaderValue(fields.From).trimmed();
    mime = mime || !isPlainAscii(from);
    // A long encoded display name comes folded already; folding it again would end
    // the headers inside it.
    const QByteArray encodedFrom = EncodeFromValue(from);
    add("From", encodedFrom, !encodedFrom.contains('\n'));

    // Group names carry no blanks; blanks around the commas are dropped, and a line
    // too long for one header line gets blanks back after the commas to fold at.
    QStringList groups = SanitizeHeaderValue(fields.Newsgroups).split(u',');
    for (QString& g : groups)
        g = g.trimmed();
    groups.removeAll(QString());
    QByteArray newsgroups = groups.join(u',').toUtf8();
    if (newsgroups.size() + 12 > MaxLineOctets)
        newsgroups = groups.join(QLatin1String(", ")).toUtf8();
    add("Newsgroups", newsgroups);

    const QString subject = SanitizeHeaderValue(fields.Subject).trimmed();
    mime = mime || !isPlainAscii(subject);
    // Encoded words come folded already; plain text is folded here.
    const QByteArray encodedSubject = EncodeWords(subject);
    add("Subject", encodedSubject, !encodedSubject.contains('\n'));

    // The extra header goes out as given, unless it is empty, malformed or would
    // repeat one of ours (a server refuses an article with a header twice).
    const QString extra = SanitizeHeaderValue(fields.Header0);
    const qsizetype colon = extra.indexOf(u':');
    if (colon > 0) {
        const QString name = extra.left(colon).trimmed();
        const QString value = extra.mid(colon + 1).trimmed();
        if (!name.isEmpty() && !name.contains(u' ') && !value.isEmpty() &&
            !ownHeaders.contains(name.toLower())) {
            mime = mime || !isPlainAscii(value);
            const QByteArray encoded = EncodeWords(value);
            const QByteArray line = name.toLatin1() + ": " + encoded;
            lines.append(encoded.contains('\n') ? line : FoldHeaderLine(line));
        }
    }

    const QString id = BracketMessageId(SanitizeHeaderValue(fields.MessageId));
    if (!id.isEmpty())
        add("Message-ID", id.toUtf8());
    const QString date = SanitizeHeaderValue(fields.Date).trimmed();
    if (!date.isEmpty())
        add("Date", date.toUtf8());
    add("User-Agent", SanitizeHeaderValue(userAgent).toUtf8());
    if (mime) {
        add("MIME-Version", "1.0");
        add("Content-Type", "text/plain; charset=UTF-8");
        add("Content-Transfer-Encoding", "8bit");
    }

    QByteArray article;
    for (const QByteArray& line : lines)
        article.append(line).append("\r\n");
    article.append("\r\n");
    article.append(fields.Body.toUtf8());
    return article;
}

} // namespace NntpArticle
