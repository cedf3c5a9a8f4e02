#pragma once

#include <QString>

// Readers of the server's reply lines that go beyond their code.

// The Message-ID that a 240 reply names, or the empty text: an id in angle brackets
// with an "@", of printable US-ASCII and at most 250 octets, taken from the reply
// line as it is.
QString messageIdInReply(const QString& replyLine);
// A 441 that says the server already has an article of that Message-ID.
bool isDuplicateRefusal(int code, const QString& text);
// A reply code that reports a failure (4xx, 5xx). Any other code in place of the
// reply a command asks for is a reply the client did not expect, not an error.
bool isErrorReplyCode(int code);
// How such a reply, or a line that is no reply at all, is shown.
QString UnexpectedReplyText(const QString& line);
