#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

struct ArticleFields;

// Cancel-Lock and Cancel-Key (RFC 8315, sha256), so that only the author can withdraw
// or replace an article. The lock of an article is derived from the user's secret and
// the article's Message-ID alone, so the key that opens it can be made again years
// later without storing either. Only the secret's "cancel-lock" purpose key is used:
// a key sent in a cancel reveals nothing about the secret or its other uses.
class CancelLock {
public:
    // From the user's secret (UserSecret.h), not from the purpose key.
    explicit CancelLock(const QByteArray& userSecret);
    // The user's secret read (or made at first use) in the data folder.
    static Result<CancelLock> forDataDirectory(const QString& dataDirectory);

    // The <c-lock> for an article ("sha256:BASE64"), and the <c-key> that opens it.
    // The id is taken with or without its angle brackets.
    QByteArray lockFor(const QString& messageId) const;
    QByteArray keyFor(const QString& messageId) const;

private:
    CancelLock() = default;
    friend struct Result<CancelLock>;
    QByteArray m_key;
};

inline const QByteArray CancelLockPurpose = QByteArrayLiteral("cancel-lock");

// Puts "Cancel-Lock:" for the article's own Message-ID into its extra headers and,
// when it carries "Supersedes:", a "Cancel-Key:" that opens the superseded article's
// lock. An article without Message-ID gets no lock (the server would choose the id).
// A header of that name already there gets our element added to its value, so that a
// lock of someone else's (a moderator's) keeps working; calling it twice adds nothing.
void addCancelHeaders(ArticleFields& fields, const CancelLock& lock);

// The target of a cancel: what the cancel repeats of the original article.
struct CancelTarget {
    QString MessageId;
    QString From;
    QString Newsgroups;
};

// A cancel control article (RFC 5537 section 5.3) for an article of ours: the same
// From and Newsgroups, "Control: cancel <id>", Subject "cmsg cancel <id>", the
// Cancel-Key that opens the original's lock, its own messageId and date.
ArticleFields composeCancelArticle(const CancelTarget& target, const CancelLock& lock,
                                   const QString& messageId, const QString& date);
