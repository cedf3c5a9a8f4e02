#include "RichTextConvert.h"

#include <QBrush>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

QTextCharFormat toCharFormat(const RichFormat& format) {
    QTextCharFormat out;
    if (format.bold)
        out.setFontWeight(QFont::Bold);
    if (format.italic)
        out.setFontItalic(true);
    if (format.underline)
        out.setFontUnderline(true);
    if (!format.fontFamily.isEmpty())
        out.setFontFamilies(QStringList{format.fontFamily});
    if (format.halfPoints > 0)
        out.setFontPointSize(format.halfPoints / 2.0);
    if (format.color)
        out.setForeground(QColor(format.color->red, format.color->green, format.color->blue));
    return out;
}

RichFormat fromCharFormat(const QTextCharFormat& format) {
    RichFormat out;
    out.bold = format.fontWeight() >= QFont::DemiBold;
    out.italic = format.fontItalic();
    out.underline = format.fontUnderline();
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (!families.isEmpty())
        out.fontFamily = families.first();
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        out.halfPoints = int(std::lround(format.fontPointSize() * 2));
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush) {
        const QColor c = format.foreground().color();
        out.color =
            RichColor{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
    }
    return out;
}

} // namespace

void showRichDocument(QTextDocument& target, const RichDocument& document) {
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    bool first = true;
    for (const RichParagraph& paragraph : document.paragraphs) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const RichRun& run : paragraph.runs)
            cursor.insertText(run.text, toCharFormat(run.format));
    }
    cursor.endEditBlock();
    target.setModified(false);
}

RichDocument toRichDocument(const QTextDocument& source) {
    RichDocument out;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        RichParagraph paragraph;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            text.remove(QChar::ObjectReplacementCharacter); // images and the like are not kept
            paragraph.append(text, fromCharFormat(fragment.charFormat()));
        }
        out.paragraphs.append(paragraph);
    }
    return out;
}
