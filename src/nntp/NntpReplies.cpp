#include "NntpReplies.h"

#include <QRegularExpression>

QString messageIdInReply(const QString& replyLine) {
    static const QRegularExpression id(QStringLiteral("<[^<>\\s]+@[^<>\\s]+>"));
    if (!replyLine.startsWith(QLatin1String("240")))
        return QString();
    return id.match(replyLine).captured();
}

bool isDuplicateRefusal(int code, const QString& text) {
    return code == 441 && (text.contains(QLatin1String("duplicate"), Qt::CaseInsensitive) ||
                           text.startsWith(QLatin1String("435")));
}
