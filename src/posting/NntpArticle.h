#pragma once

#include <QByteArray>
#include <QString>

struct ArticleFields;

// Turning the article fields into what goes on the wire after POST.
namespace NntpArticle {

// CR, LF and CR LF each become CR LF; lines starting with "." get a second "."; the
// block ends with CR LF "." CR LF. NUL octets are dropped (servers refuse them).
QByteArray ToWireBlock(const QByteArray& text);

// A header value on one line: every CR, LF and NUL becomes a blank.
QString SanitizeHeaderValue(const QString& value);

// The value in RFC 2047 "B" encoded words (UTF-8), each at most 75 characters and
// never splitting a character; words are joined by CR LF and a blank (folded). Plain
// ASCII values that fit come back unchanged.
QByteArray EncodeWords(const QString& value);

// A From value: a non-ASCII display name is encoded, the address in "<...>" never is.
QByteArray EncodeFromValue(const QString& value);

// "Name: value" folded at blanks so that no line exceeds 998 octets (CR LF not
// counted); a run without blanks longer than that is broken by force.
QByteArray FoldHeaderLine(const QByteArray& line);

// The Message-ID in angle brackets; empty stays empty (the server then makes one).
QString BracketMessageId(const QString& id);

// The whole article (headers, blank line, body) with CR LF line breaks, not yet
// dot-stuffed. userAgent is the User-Agent value.
QByteArray ComposeArticle(const ArticleFields& fields, const QString& userAgent);

} // namespace NntpArticle
