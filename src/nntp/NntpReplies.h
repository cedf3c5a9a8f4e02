#pragma once

#include <QString>

// Readers of the server's reply lines that go beyond their code.

// The Message-ID that a 240 reply names, or the empty text: an id in angle brackets
// with an "@", taken from the reply line as it is.
QString messageIdInReply(const QString& replyLine);
// A 441 that says the server already has an article of that Message-ID.
bool isDuplicateRefusal(int code, const QString& text);
