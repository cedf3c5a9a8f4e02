/*
 * Turns an article's fields into one compact JSON object and back. The two functions share nothing
 * but the key names, so a key changed or added in one needs the same in the other, or that field
 * comes back empty.
 */
#include "StoredArticle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString storedArticleText(const ArticleFields& f) {
    const QJsonObject object{{"From", f.From},
                             {"Domain", f.Domain},
                             {"Header0", f.Header0},
                             {"ExtraHeaders", QJsonArray::fromStringList(f.ExtraHeaders)},
                             {"Subject", f.Subject},
                             {"Body", f.Body},
                             {"Newsgroups", f.Newsgroups},
                             {"MessageId", f.MessageId},
                             {"Date", f.Date}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ArticleFields storedArticleFields(const QString& text) {
    // Text that does not parse gives an empty object here, and each lookup below then falls back
    // to an empty string or list.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    ArticleFields f;
    f.From = o.value("From").toString();
    f.Domain = o.value("Domain").toString();
    f.Header0 = o.value("Header0").toString();
    // A value that is no array reads as an empty one, so the loop adds nothing.
    for (const QJsonValue& v : o.value("ExtraHeaders").toArray())
        f.ExtraHeaders.append(v.toString());
    f.Subject = o.value("Subject").toString();
    f.Body = o.value("Body").toString();
    f.Newsgroups = o.value("Newsgroups").toString();
    f.MessageId = o.value("MessageId").toString();
    f.Date = o.value("Date").toString();
    return f;
}
