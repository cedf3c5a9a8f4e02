#pragma once

#include <QLocale>
#include <QTranslator>

// The program's own texts and Qt's (its dialogs' buttons, the command-line parser's
// option list) in the language of a locale. Both programs install them from the
// system locale before they show or print anything; they stay in force while this
// object lives. English, the language of the sources, needs no file.
class Translations {
public:
    // Installs whichever of the two exist for the locale; a language without a file
    // leaves the English texts.
    void install(const QLocale& locale);

    // Whether the program's own texts were found for the locale.
    bool hasProgramTexts() const;

private:
    QTranslator m_program;
    QTranslator m_qt;
};
