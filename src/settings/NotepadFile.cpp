/*
 * Loads and saves the notepad, trying the content as RTF, then UTF-8, then Windows-1252.
 */
#include "NotepadFile.h"

#include "common/Cp1252.h"
#include "settings/Rtf.h"

#include <QFile>
#include <QStringDecoder>

RichDocument loadNotepad(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    if (std::optional<RichDocument> document = readRtf(bytes))
        return *document;
    // UTF-8 has to come first because it can reveal a mismatch: a lone byte E9 is invalid there,
    // and Windows-1252 then reads it as "é".
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = cp1252::decode(bytes);
    return plainTextDocument(text);
}

SafeWriteResult saveNotepad(const QString& path, const RichDocument& document) {
    return writeFileSafely(path, writeRtf(document));
}
