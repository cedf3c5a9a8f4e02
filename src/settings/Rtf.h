#pragma once

#include "settings/RichDocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A small Rich Text Format reader and writer covering what the notepad's editor
// produces: paragraphs, line breaks, tabs, bold, italic, underline, font family
// (\fonttbl), size (\fs), colour (\colortbl) and the escapes \'xx (Windows-1252),
// \uN with its \ucN fallback, \\, \{ and \}. Other control words and groups are
// skipped, so files from other writers still show their text.

// True when the bytes start as an RTF document does ("{\rtf"), after a UTF-8
// byte-order mark if there is one.
bool isRtf(QByteArrayView bytes);

// The document, or nothing when the bytes are not RTF.
std::optional<RichDocument> readRtf(QByteArrayView bytes);

// Every paragraph is followed by \par, so reading the result gives the same paragraphs.
QByteArray writeRtf(const RichDocument& document);
