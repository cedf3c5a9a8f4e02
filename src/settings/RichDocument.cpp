/*
 * Builds formatted paragraphs from pieces of text and flattens them back to plain strings.
 */
#include "RichDocument.h"

QString RichParagraph::text() const {
    QString out;
    for (const RichRun& run : runs)
        out += run.text;
    return out;
}

void RichParagraph::append(const QString& text, const RichFormat& format) {
    if (text.isEmpty())
        return;
    // Joining equal neighbours means that text handed over in several pieces still ends up as one
    // run.
    if (!runs.isEmpty() && runs.last().format == format)
        runs.last().text += text;
    else
        runs.append(RichRun{text, format});
}

QString RichDocument::plainText() const {
    QStringList lines;
    lines.reserve(paragraphs.size());
    for (const RichParagraph& paragraph : paragraphs)
        lines.append(paragraph.text());
    return lines.join(QLatin1Char('\n'));
}

RichDocument plainTextDocument(const QString& text) {
    RichDocument document;
    QString normalised = text;
    // CR LF must be replaced before a lone CR; in the other order one Windows line end would
    // become two breaks.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // An empty line yields a paragraph without runs, so blank lines survive. Empty text gives
        // one such paragraph.
        RichParagraph paragraph;
        paragraph.append(line, RichFormat{});
        document.paragraphs.append(paragraph);
    }
    return document;
}
