/*
 * Refuses text that the files' code page cannot hold: the characters that cp1252::unencodable
 * returns are spelled out with their code points and put into a message box.
 */
#include "SingleByteText.h"

#include "common/Cp1252.h"
#include "common/ui/Ask.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

QString namedCharacters(const QString& characters) {
    QStringList named;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        char32_t code = characters[i].unicode();
        qsizetype length = 1;
        // A character beyond U+FFFF takes two QChars: D83D DE00 becomes U+1F600, named once with
        // length 2. A lone surrogate is named by its own code.
        if (characters[i].isHighSurrogate() && i + 1 < characters.size() &&
            characters[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(characters[i], characters[i + 1]);
            length = 2;
        }
        // Zero-filled to at least four digits: 0x3BB gives 03BB, while 0x1F600 keeps its five.
        const QString hex = QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
        named << QStringLiteral("\u201C%1\u201D (U+%2)").arg(characters.mid(i, length), hex);
        i += length - 1;
    }
    return named.join(QStringLiteral(", "));
}

QString UnencodableText(const QString& characters) {
    return QCoreApplication::translate(
               "SingleByteText", "Tarnwell's files cannot hold these characters: %1.\n\nPlease use "
                                 "other characters.")
        .arg(namedCharacters(characters));
}

bool acceptSingleByteText(QWidget* parent, const QString& title, const QString& text) {
    const QString lost = cp1252::unencodable(text);
    if (lost.isEmpty())
        return true;
    // tell() returns while the box is still open, so the caller gets false before the user has
    // answered.
    tell(parent, QMessageBox::Warning, title, UnencodableText(lost))
        ->setObjectName(QStringLiteral("unencodableBox"));
    return false;
}
