#include "NotepadFile.h"

#include "settings/Rtf.h"
#include "common/Cp1252.h"

#include <QFile>
#include <QStringDecoder>

RichDocument LoadNotepad(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    if (std::optional<RichDocument> document = ReadRtf(bytes))
        return *document;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = cp1252::decode(bytes);
    return PlainTextDocument(text);
}

SafeWriteResult SaveNotepad(const QString& path, const RichDocument& document) {
    return WriteFileSafely(path, WriteRtf(document));
}
