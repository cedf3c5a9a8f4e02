#include "ArticleComposer.h"

#include <QLocale>
#include <QRandomGenerator>

#include <chrono>

RandomDraw::RandomDraw(std::uint64_t seed)
    : m_engine(seed) {}

RandomDraw::RandomDraw(QList<double> script)
    : m_script(std::move(script)) {}

RandomDraw RandomDraw::fromClock() {
    return RandomDraw(
        std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

double RandomDraw::next() {
    if (!m_script.isEmpty()) {
        const double r = m_script.at(std::min(m_scriptPos, m_script.size() - 1));
        ++m_scriptPos;
        return r;
    }
    // 53 random bits give every double in [0, 1) on an even grid; never 1.
    return double(m_engine() >> 11) * 0x1.0p-53;
}

int pickNumber(int n, double r) {
    // The clamp guards against a scripted r outside [0, 1).
    return std::clamp(int(n * r + 1), 1, std::max(n, 1));
}

QString pickSender(const Project& project, RandomDraw& draw) {
    if (!isFlagOn(project.Config.UseRandomLists))
        return project.Config.SenderAddress;
    if (project.Senders.isEmpty())
        return PlaceholderSender;
    return project.Senders.at(pickNumber(int(project.Senders.size()), draw.next()) - 1);
}

bool hasSenderAddress(const Project& project) {
    return isFlagOn(project.Config.UseRandomLists) ||
           !project.Config.SenderAddress.trimmed().isEmpty();
}

namespace {

bool isAtext(QChar c) {
    if (c.unicode() > 127)
        return false;
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9') ||
           QByteArrayView("!#$%&'*+-/=?^_`{|}~").contains(a);
}

bool isDotAtom(const QString& text) {
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.') || text.contains(u".."))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'.' || isAtext(c); });
}

} // namespace

QString articleDomainOf(const QString& sender) {
    // "Name <user@host>" gives the address inside the brackets.
    QString address = sender;
    const qsizetype open = sender.lastIndexOf(u'<');
    const qsizetype close = sender.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        address = sender.mid(open + 1, close - open - 1);
    const qsizetype at = address.indexOf(u'@');
    const QString domain = at < 0 ? address : address.mid(at + 1);
    return isDotAtom(domain) ? domain : FallbackDomain;
}

QString organizationLine(const Project& project, RandomDraw& draw) {
    const QString name = QStringLiteral("Organization: ");
    if (!isFlagOn(project.Config.UseRandomLists))
        return name + project.Config.Organization;
    if (project.Organizations.isEmpty())
        return name + QStringLiteral("<no organization>");
    return name +
           project.Organizations.at(pickNumber(int(project.Organizations.size()), draw.next()) - 1);
}

QString randomTrailer(RandomDraw& draw) {
    QString trailer(3, u'\r');
    trailer += QString(pickNumber(5, draw.next()), u'\r');
    for (int i = 0; i < 20; ++i)
        trailer += QChar(59 + pickNumber(3, draw.next()));
    return trailer;
}

QString uniqueIdPart() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    quint64 bits = QRandomGenerator::system()->generate64();
    QString part;
    for (int i = 0; i < 13; ++i) {
        part += QLatin1Char(alphabet[bits & 31]);
        bits >>= 5;
    }
    return part;
}

QString messageIdFor(const QString& localPart, const QString& domain) {
    QString id = u'<' + localPart + u'@' + domain + u'>';
    if (id.size() > 250)
        id = u'<' + localPart + u'@' + FallbackDomain + u'>';
    return id;
}

QString articleDateText(const QDateTime& now) {
    const int offsetMinutes = now.offsetFromUtc() / 60;
    const int magnitude = std::abs(offsetMinutes);
    return QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) +
           (offsetMinutes < 0 ? u'-' : u'+') +
           QStringLiteral("%1%2")
               .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
               .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

ArticleFields composeArticleFields(const Project& project, const QString& newsgroups,
                                   const QString& subject, const QString& body, RandomDraw& draw,
                                   const QDateTime& now, const QString& idLocalPart) {
    ArticleFields article;
    article.From = pickSender(project, draw);
    article.Domain = articleDomainOf(article.From);
    article.Option = 0;
    article.Header0 = organizationLine(project, draw);
    article.OptionText.clear();
    article.Subject = subject;
    article.Body = body;
    if (isFlagOn(project.Config.AddRandomCharacters))
        article.Body += randomTrailer(draw);
    article.Newsgroups = newsgroups;
    article.MessageId = messageIdFor(idLocalPart, article.Domain);
    article.Date = articleDateText(now);
    return article;
}
