#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

struct ArticleFields;

// Turning the article fields into what goes on the wire after POST.
namespace NntpArticle {

// Header lines that carry encoded words stay within this many characters.
constexpr qsizetype EncodedLineLimit = 76;
// No line of an article may be longer (CR LF not counted).
constexpr qsizetype MaxLineOctets = 998;

// CR, LF and CR LF each become CR LF, and NUL octets are dropped (servers refuse
// them); text that does not end with a line break gets one. What goes on the wire,
// before dot-stuffing.
QByteArray wireText(const QByteArray& text);

// The wire text with lines starting with "." given a second "."; the block ends with
// CR LF "." CR LF.
QByteArray toWireBlock(const QByteArray& text);

// Quoted-printable (RFC 2045) of text with CR LF line breaks: the breaks stay as they
// are, and no encoded line is longer than 76 characters.
QByteArray encodeQuotedPrintable(const QByteArray& text);

// A header value on one line: every CR, LF and NUL becomes a blank.
QString sanitizeHeaderValue(const QString& value);

// The value in RFC 2047 "B" encoded words (UTF-8), never splitting a character; words
// are joined by CR LF and a blank (folded), so that no line is longer than 76
// characters when the first one already holds lineStart characters ("Subject: ").
// Plain ASCII values that fit come back unchanged.
QByteArray encodeWords(const QString& value, qsizetype lineStart = 0);

// A From value: a non-ASCII display name is encoded, the address in "<...>" never is.
QByteArray encodeFromValue(const QString& value, qsizetype lineStart = 0);

// "Name: value" folded at blanks so that no line exceeds 998 octets (CR LF not
// counted); a run without blanks longer than that is broken by force.
QByteArray foldHeaderLine(const QByteArray& line);

// The Message-ID in angle brackets; empty stays empty (the server then makes one).
QString bracketMessageId(const QString& id);

// Whether a line of the body starts a yEnc block ("=ybegin " with line=, size= and
// name=).
bool carriesYencBlock(QStringView body);

// The whole article (headers, blank line, body) with CR LF line breaks, not yet
// dot-stuffed. userAgent is the User-Agent value. A body with a line longer than the
// limit goes out quoted-printable; any other body as it is, in UTF-8, but for one
// that carries a yEnc block: that one goes out as its Windows-1252 bytes (see
// MessageText::appendFileBytes), so that the block's bytes arrive as they were.
QByteArray composeArticle(const ArticleFields& fields, const QString& userAgent);

} // namespace NntpArticle
