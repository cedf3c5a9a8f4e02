#include "BodyText.h"

QString BodyForEditor(const QString& stored) {
    if (!stored.contains(QLatin1Char('\r')))
        return stored;
    QString shown = stored;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString BodyForProject(const QString& shown) {
    if (!shown.contains(QLatin1Char('\n')))
        return shown;
    QString stored = shown;
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}
