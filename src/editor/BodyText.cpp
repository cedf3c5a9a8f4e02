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

bool HasOversizedLine(QStringView text, qsizetype limit) {
    qsizetype start = 0;
    while (start + limit < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            return text.size() - start > limit;
        if (end - start > limit)
            return true;
        start = end + 1;
    }
    return false;
}
