#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The single-byte Windows-1252 text of every data file: one byte per character.
// A character with no code in it is written as "?". The five bytes that the code
// page leaves undefined read as the C1 control of the same value, and write back
// unchanged, so any file round-trips byte for byte.
namespace cp1252 {

QByteArray encode(QStringView text);
void appendEncoded(QByteArray& out, QStringView text);
QString decode(QByteArrayView bytes);

// The text in the code page when every character of it has a code there.
std::optional<QByteArray> encodeExactly(QStringView text);

// The characters of text that have no code in the code page, each once, in the
// order they first appear; a character outside the 16-bit range stays whole.
QString unencodable(QStringView text);

} // namespace cp1252
