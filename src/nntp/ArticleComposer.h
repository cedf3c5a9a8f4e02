#pragma once

#include "nntp/NewsClient.h"
#include "project/Project.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <random>

// The composition of one article from a message and the project's configuration:
// sender, Organization line, random trailer, message id and date. Every step is a
// pure function of its inputs; the random draws come from a RandomDraw that the
// program seeds from the clock and the tests seed themselves.

// Uniform draws r with 0 <= r < 1.
class RandomDraw {
public:
    explicit RandomDraw(std::uint64_t seed);
    // Replays the given values in turn, the last one again once they run out; lets a
    // test put a draw exactly where a rule has its edge.
    explicit RandomDraw(QList<double> script);
    static RandomDraw fromClock();

    double next();

private:
    std::mt19937_64 m_engine;
    QList<double> m_script;
    qsizetype m_scriptPos = 0;
};

// The sender used when random lists are on and the address list is empty.
inline const QString PlaceholderSender = QStringLiteral("poster@tarnwell.invalid");
// The id domain used when the sender gives none that a Message-ID can carry.
inline const QString FallbackDomain = QStringLiteral("tarnwell.invalid");

// Int(n * r + 1): entry 1 to n of a list of n.
int pickNumber(int n, double r);

QString pickSender(const Project& project, RandomDraw& draw);
// Whether a post would carry a sender: servers refuse an article without From.
// The random lists always give one (the placeholder when the list is empty).
bool hasSenderAddress(const Project& project);
// The part after the first "@" of the address (the one in "<...>" when the sender
// has a display name; an address without "@" is taken whole); when that is no
// valid dot-atom (empty, blanks, brackets...), FallbackDomain.
QString articleDomainOf(const QString& sender);
QString organizationLine(const Project& project, RandomDraw& draw);
// Three CRs, 1 to 5 more, then 20 characters from "<", "=", ">". The CRs stay bare
// here; the client turns every line break into CR LF on the wire.
QString randomTrailer(RandomDraw& draw);

// 64 bits from the system's secure generator, as 13 lower-case base-32 characters.
QString uniqueIdPart();
// "<LOCAL@domain>", at most 250 characters (a longer domain gives way to
// FallbackDomain).
QString messageIdFor(const QString& localPart, const QString& domain);
// "ddd, dd MMM yyyy hh:mm:ss +hhmm" in English, with the real offset of now's zone.
QString articleDateText(const QDateTime& now);

// Every field of the article for one message, in the order of the posting steps;
// idLocalPart is the Message-ID's part left of "@", the sender's domain its right.
ArticleFields composeArticleFields(const Project& project, const QString& newsgroups,
                                   const QString& subject, const QString& body, RandomDraw& draw,
                                   const QDateTime& now, const QString& idLocalPart);
