#include "NntpReplies.h"

#include <QRegularExpression>

QString messageIdInReply(const QString& replyLine) {
    // Printable US-ASCII without the brackets, at most 250 octets in all: what a
    // Message-ID may hold. Anything else in a reply is not one, and the article keeps
    // the id it was sent with.
    static const QRegularExpression id(
        QStringLiteral("<[\\x21-\\x3b\\x3d\\x3f-\\x7e]+@[\\x21-\\x3b\\x3d\\x3f-\\x7e]+>"));
    constexpr qsizetype MaxIdLength = 250;
    if (!replyLine.startsWith(QLatin1String("240")))
        return QString();
    const QString found = id.match(replyLine).captured();
    return found.size() <= MaxIdLength ? found : QString();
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
