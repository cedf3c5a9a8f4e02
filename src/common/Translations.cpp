#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void Translations::install(const QLocale& locale) {
    // The program's files are built into it (qt_add_translations' resource), so a
    // moved or partly copied installation cannot lose them.
    if (m_program.load(locale, QStringLiteral("tarnwell"), QStringLiteral("_"),
                       QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&m_program);
    // Qt's own come with the distribution's Qt translations package.
    if (m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
}

bool Translations::hasProgramTexts() const {
    return !m_program.isEmpty();
}
