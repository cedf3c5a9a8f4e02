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

bool isErrorReplyCode(int code) {
    return code >= 400 && code <= 599;
}

QString UnexpectedReplyText(const QString& line) {
    // Enough to recognise it by; a hostile server's line may be a megabyte long.
    return QStringLiteral("Unexpected reply: ") + line.left(200);
}
