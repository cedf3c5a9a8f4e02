#include "NntpArticle.h"

#include "common/Cp1252.h"
#include "nntp/NewsClient.h"

#include <QList>
#include <QRegularExpression>

namespace NntpArticle {

namespace {

// "=?UTF-8?B?" and "?=" around the base64 text of each encoded word.
constexpr qsizetype WordOverhead = 12;
// 45 octets give 60 base64 characters: " =?UTF-8?B?" + 60 + "?=" is 73.
constexpr qsizetype MaxOctetsPerWord = 45;
// Room for the longest UTF-8 character, so that a word is never empty.
constexpr qsizetype MinOctetsPerWord = 4;
constexpr qsizetype QuotedPrintableLine = 76;

// The octets whose base64 fits in the rest of a line that already holds used characters.
qsizetype octetsFitting(qsizetype used) {
    const qsizetype base64 = (EncodedLineLimit - used - WordOverhead) / 4 * 4;
    return std::clamp(base64 / 4 * 3, MinOctetsPerWord, MaxOctetsPerWord);
}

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

// "Name: value" folded by its maker: CR LF and a blank before each continuation line,
// every line within the limit and holding more than blanks, printable ASCII only. Such
// a line goes out as given (an OpenPGP signature keeps its lines so); anything else
// is put on one line first, so that no value can open a header of its own.
bool isFoldedHeaderLine(const QString& line) {
    const QStringList parts = line.split(QLatin1String("\r\n"));
    if (parts.size() < 2)
        return false;
    static const QRegularExpression firstLine(QStringLiteral("^[!-9;-~]+: [^ \t]"));
    if (!firstLine.match(parts.first()).hasMatch())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (!isPlainAscii(part) || part.size() > MaxLineOctets || part.trimmed().isEmpty())
            return false;
        if (i > 0 && !part.startsWith(u' ') && !part.startsWith(u'\t'))
            return false;
    }
    return true;
}

} // namespace

namespace {

// The text with CR LF breaks; each line starting with "." gets another when stuffed.
QByteArray wireLines(const QByteArray& text, bool dotStuffed) {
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
            if (dotStuffed && lineStart && c == '.')
                out.append('.');
            out.append(c);
            lineStart = false;
        }
    }
    if (!lineStart)
        out.append("\r\n", 2);
    return out;
}

bool hasLineLongerThan(const QByteArray& text, qsizetype limit) {
    qsizetype run = 0;
    for (const char c : text) {
        run = (c == '\r' || c == '\n') ? 0 : run + 1;
        if (run > limit)
            return true;
    }
    return false;
}

} // namespace

QByteArray wireText(const QByteArray& text) {
    return wireLines(text, false);
}

QByteArray toWireBlock(const QByteArray& text) {
    return wireLines(text, true).append(".\r\n", 3);
}

QByteArray encodeQuotedPrintable(const QByteArray& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(text.size() * 3 / 2 + 16);
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.append("\r\n");
            ++i;
            lineLength = 0;
            continue;
        }
        const bool lineEnds = i + 1 == text.size() ||
                              (text[i + 1] == '\r' && i + 2 < text.size() && text[i + 2] == '\n');
        // Blanks are literal except at the end of a line, where transports strip them.
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds);
        const qsizetype width = literal ? 1 : 3;
        // A soft break "=" must still fit on the line, unless this is its last octet.
        if (lineLength + width > QuotedPrintableLine - (lineEnds ? 0 : 1)) {
            out.append("=\r\n");
            lineLength = 0;
        }
        if (literal) {
            out.append(char(c));
        } else {
            out.append('=').append(hex[c >> 4]).append(hex[c & 15]);
        }
        lineLength += width;
    }
    return out;
}

QString sanitizeHeaderValue(const QString& value) {
    QString clean = value;
    for (QChar& c : clean) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            c = u' ';
    }
    return clean;
}

QByteArray encodeWords(const QString& value, qsizetype lineStart) {
    // Encoded words are also the only way to fold a run that has no blank in it, and
    // a literal "=?" would be read as the start of one.
    if (isPlainAscii(value) && longestRunWithoutBlank(value) < MaxLineOctets - 20 &&
        !value.contains(QLatin1String("=?")))
        return value.toLatin1();
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    qsizetype pos = 0;
    while (pos < utf8.size()) {
        // Later words open a continuation line with one blank.
        const qsizetype room = octetsFitting(out.isEmpty() ? lineStart : 1);
        qsizetype len = std::min(room, utf8.size() - pos);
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

QByteArray encodeFromValue(const QString& value, qsizetype lineStart) {
    if (isPlainAscii(value))
        return value.toLatin1();
    static const QRegularExpression nameAddress(QStringLiteral("^\\s*(.*?)\\s*(<[^<>]*>)\\s*$"));
    const QRegularExpressionMatch m = nameAddress.match(value);
    if (m.hasMatch() && isPlainAscii(m.captured(2))) {
        QString name = m.captured(1);
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        const QByteArray address = m.captured(2).toLatin1();
        if (name.isEmpty())
            return address;
        const QByteArray words = encodeWords(name, lineStart);
        const qsizetype lastBreak = words.lastIndexOf("\r\n");
        const qsizetype lastLine =
            lastBreak < 0 ? lineStart + words.size() : words.size() - lastBreak - 2;
        // The address goes on a line of its own when it would make the last one too long.
        const bool fits = lastLine + 1 + address.size() <= EncodedLineLimit;
        return words + (fits ? " " : "\r\n ") + address;
    }
    // No display name to encode (an address with non-ASCII in it): raw UTF-8, which
    // servers take; encoded words are not allowed inside an address.
    return value.toUtf8();
}

QByteArray foldHeaderLine(const QByteArray& line) {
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

QString bracketMessageId(const QString& id) {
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

// A "=ybegin " line without its line, size and name keywords is text about yEnc,
// not a block (so its readers take it too).
bool carriesYencBlock(QStringView body) {
    const QLatin1StringView begin("=ybegin ");
    for (qsizetype at = body.startsWith(begin) ? 0 : body.indexOf(u"\n=ybegin "); at >= 0;
         at = body.indexOf(u"\n=ybegin ", at + 1)) {
        const qsizetype end = body.indexOf(u'\n', at + 1);
        const QStringView line = body.sliced(at, (end < 0 ? body.size() : end) - at);
        if (line.contains(u" line=") && line.contains(u" size=") && line.contains(u" name="))
            return true;
    }
    return false;
}

namespace {

// The headers the article's own fields make; an extra header of one of these names
// would repeat it.
bool isOwnHeader(const QString& name) {
    static const QStringList ownHeaders = {QStringLiteral("from"),
                                           QStringLiteral("newsgroups"),
                                           QStringLiteral("subject"),
                                           QStringLiteral("message-id"),
                                           QStringLiteral("date"),
                                           QStringLiteral("user-agent"),
                                           QStringLiteral("mime-version"),
                                           QStringLiteral("content-type"),
                                           QStringLiteral("content-transfer-encoding")};
    return ownHeaders.contains(name.toLower());
}

// The header lines as they are written, and whether any of them or the body needs
// the MIME headers.
struct HeaderLines {
    QList<QByteArray> lines;
    QStringList extraNames; // lower case: a name given twice goes out once
    bool mime = false;

    void add(const char* name, const QByteArray& value) {
        lines.append(foldHeaderLine(QByteArray(name) + ": " + value));
    }
    // Headers that hold encoded words come folded already; the rest are folded here.
    void addEncoded(const QByteArray& name, const QByteArray& value) {
        const QByteArray line = name + ": " + value;
        lines.append(value.contains('\n') ? line : foldHeaderLine(line));
    }
};

// The body as it goes on the wire. A line too long for any server: quoted-printable
// keeps every line short and decodes to the body as written. yEnc data are bytes,
// not text: a body that carries a block goes out as the bytes the project file holds
// for it, a byte a character, never re-encoded.
struct WireBody {
    QByteArray bytes;
    bool binary = false;
    bool quotedPrintable = false;
};
WireBody wireBody(const QString& text) {
    WireBody body;
    body.binary = carriesYencBlock(text);
    body.bytes = body.binary ? cp1252::encode(text) : text.toUtf8();
    body.quotedPrintable = !body.binary && hasLineLongerThan(body.bytes, MaxLineOctets);
    if (body.quotedPrintable)
        body.bytes = encodeQuotedPrintable(wireText(body.bytes));
    return body;
}

// Group names carry no blanks; blanks around the commas are dropped, and a line too
// long for one header line gets blanks back after the commas to fold at.
QByteArray newsgroupsValue(const QString& given) {
    QStringList groups = sanitizeHeaderValue(given).split(u',');
    for (QString& g : groups)
        g = g.trimmed();
    groups.removeAll(QString());
    const QByteArray joined = groups.join(u',').toUtf8();
    if (joined.size() + 12 > MaxLineOctets)
        return groups.join(QLatin1String(", ")).toUtf8();
    return joined;
}

// The extra headers go out as given, unless one is empty, malformed or would repeat
// one of ours or an earlier one (a server refuses an article with a header twice).
void addExtraHeader(HeaderLines& headers, const QString& header) {
    if (isFoldedHeaderLine(header)) {
        const QString name = header.left(header.indexOf(u':')).toLower();
        if (isOwnHeader(name) || headers.extraNames.contains(name))
            return;
        headers.extraNames << name;
        headers.lines.append(header.toLatin1());
        return;
    }
    const QString extra = sanitizeHeaderValue(header);
    const qsizetype colon = extra.indexOf(u':');
    if (colon <= 0)
        return;
    const QString name = extra.left(colon).trimmed();
    const QString value = extra.mid(colon + 1).trimmed();
    if (name.isEmpty() || name.contains(u' ') || value.isEmpty() || isOwnHeader(name) ||
        headers.extraNames.contains(name.toLower()))
        return;
    headers.extraNames << name.toLower();
    headers.mime = headers.mime || !isPlainAscii(value);
    headers.addEncoded(name.toLatin1(), encodeWords(value, name.size() + 2));
}

} // namespace

QByteArray composeArticle(const ArticleFields& fields, const QString& userAgent) {
    const WireBody body = wireBody(fields.Body);
    HeaderLines headers;
    headers.mime =
        body.quotedPrintable || (!body.binary && !isPlainAscii(fields.Body.simplified()));

    const QString from = sanitizeHeaderValue(fields.From).trimmed();
    headers.mime = headers.mime || !isPlainAscii(from);
    headers.addEncoded("From", encodeFromValue(from, 6));
    headers.add("Newsgroups", newsgroupsValue(fields.Newsgroups));
    const QString subject = sanitizeHeaderValue(fields.Subject).trimmed();
    headers.mime = headers.mime || !isPlainAscii(subject);
    headers.addEncoded("Subject", encodeWords(subject, 9));

    for (const QString& header : QStringList{fields.Header0} + fields.ExtraHeaders)
        addExtraHeader(headers, header);

    const QString id = bracketMessageId(sanitizeHeaderValue(fields.MessageId));
    if (!id.isEmpty())
        headers.add("Message-ID", id.toUtf8());
    const QString date = sanitizeHeaderValue(fields.Date).trimmed();
    if (!date.isEmpty())
        headers.add("Date", date.toUtf8());
    headers.add("User-Agent", sanitizeHeaderValue(userAgent).toUtf8());
    if (headers.mime) {
        headers.add("MIME-Version", "1.0");
        headers.add("Content-Type",
                    body.binary ? "text/plain; charset=windows-1252" : "text/plain; charset=UTF-8");
        headers.add("Content-Transfer-Encoding",
                    body.quotedPrintable ? "quoted-printable" : "8bit");
    }

    QByteArray article;
    for (const QByteArray& line : std::as_const(headers.lines))
        article.append(line).append("\r\n");
    article.append("\r\n");
    article.append(body.bytes);
    return article;
}

} // namespace NntpArticle
