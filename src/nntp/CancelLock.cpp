/*
 * Derives the lock and key of an article through libcanlock and writes them as header lines into
 * an article's extra headers. A CancelLock holds just the purpose key, and both derivations mix it
 * with the bracketed Message-ID, so a key made later still fits its lock. addCancelHeaders merges
 * these elements into an article about to be posted, while composeCancelArticle builds a new
 * control article around the target's key.
 */
#include "CancelLock.h"

#include "common/UserSecret.h"
#include "nntp/ArticleFields.h"
#include "nntp/NntpArticle.h"

// libcanlock's header declares C functions without saying so to C++.
extern "C" {
#include <canlock.h>
}

#include <cstdlib>
#include <memory>

namespace {

// libcanlock hands back a string of its own making, for us to free.
QByteArray takeElement(char* element) {
    // It fails only when it cannot allocate, which Qt treats as fatal everywhere else.
    Q_CHECK_PTR(element);
    // The bytes are copied up to the terminating NUL before the owner frees the C string on
    // return.
    const std::unique_ptr<char, decltype(&std::free)> owned(element, &std::free);
    return QByteArray(owned.get());
}

// Lock and key both take the id through here: were one derived from "a@b" and the other from
// "<a@b>", the key would not open the lock.
QByteArray idBytes(const QString& messageId) {
    return NntpArticle::bracketMessageId(messageId).toUtf8();
}

// A line with no colon, or one that starts with it, gives an empty name, which matches no header
// looked for here.
QString headerName(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    return colon > 0 ? line.left(colon).trimmed() : QString();
}

QString headerValue(const QString& line) {
    return line.mid(line.indexOf(u':') + 1).trimmed();
}

// Adds one element to the header of that name, or the header when there is none.
void addElement(ArticleFields& fields, const QString& name, const QByteArray& element) {
    const QString text = QString::fromLatin1(element);
    for (QString& line : fields.ExtraHeaders) {
        // Just the first header of that name is changed. "Cancel-Lock: sha256:A" given sha256:B
        // becomes "Cancel-Lock: sha256:A sha256:B"; given sha256:A again, it stays as it is.
        if (headerName(line).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (!headerValue(line).split(u' ', Qt::SkipEmptyParts).contains(text))
            line = line.trimmed() + u' ' + text;
        return;
    }
    fields.ExtraHeaders.append(name + QStringLiteral(": ") + text);
}

} // namespace

CancelLock::CancelLock(const QByteArray& userSecret)
    : m_key(purposeKey(userSecret, CancelLockPurpose)) {}

Result<CancelLock> CancelLock::forDataDirectory(const QString& dataDirectory) {
    const Result<QByteArray> secret = loadUserSecret(dataDirectory);
    // No lock is made without the secret: the caller gets the read error instead.
    if (!secret)
        return Result<CancelLock>::failure(secret.error);
    return Result<CancelLock>::success(CancelLock(secret.value));
}

QByteArray CancelLock::lockFor(const QString& messageId) const {
    const QByteArray id = idBytes(messageId);
    return takeElement(cl_get_lock(
        CL_SHA256, reinterpret_cast<const unsigned char*>(m_key.data()), size_t(m_key.size()),
        reinterpret_cast<const unsigned char*>(id.data()), size_t(id.size())));
}

QByteArray CancelLock::keyFor(const QString& messageId) const {
    const QByteArray id = idBytes(messageId);
    return takeElement(cl_get_key(
        CL_SHA256, reinterpret_cast<const unsigned char*>(m_key.data()), size_t(m_key.size()),
        reinterpret_cast<const unsigned char*>(id.data()), size_t(id.size())));
}

void addCancelHeaders(ArticleFields& fields, const CancelLock& lock) {
    if (!NntpArticle::sanitizeHeaderValue(fields.MessageId).trimmed().isEmpty())
        addElement(fields, QStringLiteral("Cancel-Lock"),
                   lock.lockFor(NntpArticle::sanitizeHeaderValue(fields.MessageId)));
    // The loop runs over a copy, because addElement may append to ExtraHeaders and so invalidate
    // iterators into it.
    for (const QString& line : QStringList(fields.ExtraHeaders)) {
        if (headerName(line).compare(QLatin1String("Supersedes"), Qt::CaseInsensitive) == 0 &&
            !headerValue(line).isEmpty())
            addElement(fields, QStringLiteral("Cancel-Key"), lock.keyFor(headerValue(line)));
    }
}

ArticleFields composeCancelArticle(const CancelTarget& target, const CancelLock& lock,
                                   const QString& messageId, const QString& date) {
    // The same bracketed id goes into Subject, Control and Cancel-Key, so all three name the
    // target; messageId below is the cancel's own.
    const QString id = NntpArticle::bracketMessageId(target.MessageId);
    ArticleFields cancel;
    cancel.From = target.From;
    cancel.Newsgroups = target.Newsgroups;
    cancel.Subject = QStringLiteral("cmsg cancel ") + id;
    cancel.ExtraHeaders = {QStringLiteral("Control: cancel ") + id,
                           QStringLiteral("Cancel-Key: ") + QString::fromLatin1(lock.keyFor(id))};
    cancel.MessageId = messageId;
    cancel.Date = date;
    cancel.Body = QStringLiteral("This article was withdrawn by its author.\n");
    return cancel;
}
