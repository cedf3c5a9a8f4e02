/*
 * Turns posted files into an XML index and saves it. writeNzbFile turns away a file without
 * segments, passes any other as a one-element list to nzbDocument and hands the resulting bytes to
 * writeFileSafely. Posters, subjects, group names and message ids run through xmlText before the
 * stream writer escapes them. Nothing is kept between calls.
 */
#include "Nzb.h"

#include <QXmlStreamWriter>

namespace {

// XML 1.0 holds no control characters but TAB, CR and LF; header values hold none
// of those either, so each becomes a blank.
QString xmlText(const QString& text) {
    QString clean = text;
    for (QChar& c : clean) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0xFFFE) || c.isNonCharacter())
            c = QLatin1Char(' ');
    }
    return clean;
}

// Takes at most one bracket from each end, after trimming the blanks around them: " <a@b> "
// becomes "a@b".
QString withoutBrackets(QString id) {
    id = id.trimmed();
    if (id.startsWith(QLatin1Char('<')))
        id.remove(0, 1);
    if (id.endsWith(QLatin1Char('>')))
        id.chop(1);
    return id;
}

} // namespace

QByteArray nzbDocument(const QList<NzbFile>& files) {
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE nzb PUBLIC \"-//newzBin//DTD NZB 1.1//EN\" "
                                "\"http://www.newzbin.com/DTD/nzb/nzb-1.1.dtd\">"));
    xml.writeStartElement(QStringLiteral("nzb"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.newzbin.com/DTD/2003/nzb"));
    for (const NzbFile& file : files) {
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("poster"), xmlText(file.poster));
        // Seconds since the start of 1970 in UTC, so the time zone that date carries makes no
        // difference.
        xml.writeAttribute(QStringLiteral("date"), QString::number(file.date.toSecsSinceEpoch()));
        xml.writeAttribute(QStringLiteral("subject"), xmlText(file.subject));
        xml.writeStartElement(QStringLiteral("groups"));
        for (const QString& group : file.groups)
            xml.writeTextElement(QStringLiteral("group"), xmlText(group.trimmed()));
        // writeEndElement takes no name and closes the innermost open element, so the ends must
        // mirror the starts.
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("segments"));
        for (const NzbSegment& segment : file.segments) {
            xml.writeStartElement(QStringLiteral("segment"));
            xml.writeAttribute(QStringLiteral("bytes"), QString::number(segment.bytes));
            xml.writeAttribute(QStringLiteral("number"), QString::number(segment.number));
            xml.writeCharacters(xmlText(withoutBrackets(segment.messageId)));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

SafeWriteResult writeNzbFile(const QString& path, const NzbFile& file) {
    // Returns before anything is written, so an index already at path stays as it is.
    if (file.segments.isEmpty())
        return {false, QStringLiteral("No part of the file reached the server.")};
    return writeFileSafely(path, nzbDocument({file}));
}

// The suffix follows the old one, as in "a.zip.nzb", so names that differ just in their extension
// keep separate indexes.
QString nzbPathBeside(const QString& postedPath) {
    return postedPath + QStringLiteral(".nzb");
}
