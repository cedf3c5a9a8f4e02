#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>

// What makes two articles the same article, and so gives them the same Message-ID:
// the user's secret, the project, the day, the message number and which copy of it
// in the batch this is, the newsgroups, the date the run began (a resumed run keeps
// its run's date) and the message's subject and body as composed. Anything else
// (the time of day, the sender and trailer drawn for it, the run's own number) does
// not count, so a run broken off at any moment, even one whose record was lost,
// sends an entry again under the id it had, and the server refuses a second copy.
// A copy the user asks for on purpose counts as well: it is its run's own.
struct ArticleIdentity {
    QString project;
    int day = 0;
    int message = 0;    // 0: not a message of the day (a bulk post)
    int occurrence = 0; // how many earlier entries of the plan are this message to these groups
    QString newsgroups;
    QDate runDate;
    QString subject;
    QString body;
    qint64 copyOfRun = 0; // a copy posted again on purpose: the run that does so; else 0
};

// HMAC-SHA-256 of the identity under the user's key for Message-IDs.
QByteArray identityDigest(const QByteArray& idKey, const ArticleIdentity& identity);

// The Message-ID's part left of "@": the run's date as ddmmyy, ".", then 24 base-32
// characters (120 bits) of the digest.
QString reproducibleIdPart(const QDate& runDate, const QByteArray& digest);

// A seed for the article's random draws (sender, Organization, trailer), from the
// digest: the same article draws the same, so even a copy composed anew is the copy
// that went out.
std::uint64_t drawSeed(const QByteArray& digest);

// The purpose under which the Message-ID key is derived from the user's secret.
inline constexpr char MessageIdPurpose[] = "tarnwell message-id v1";
