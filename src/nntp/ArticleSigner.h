#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct ArticleFields;

// OpenPGP signatures of articles in the "X-PGP-Sig:" header that INN's pgpverify and
// the news hierarchies' tools check, made through GPGME with a secret key of the
// user's GnuPG keyring. The passphrase, when the key has one, is asked by gpg-agent's
// own pinentry: it never passes through this program.
//
// Opening runs gpg once; after that, for keys of the usual algorithms (RSA, Ed25519,
// ECDSA), each signature is made here and only its digest is signed by gpg-agent over
// one connection kept for the signer, since a gpg run per article cost far more than
// the posting. Other keys, or an agent that stops answering, sign with one gpg run
// each. Any call may wait for the user at the pinentry: call it off the GUI thread.
// One signer is used by one thread at a time (GPGME's rule for a context).

// A secret key that can sign, as the user knows it.
struct SigningKey {
    QString fingerprint;
    QString keyId;  // the last 16 hex digits of the fingerprint
    QString userId; // the primary user id, "Name <address>"
};

// The headers signed when the article carries them, in this order. From, Newsgroups,
// Subject, Message-ID and Date are always there. Cancel-Lock and Cancel-Key are left
// out: a server may add its own elements to them on the way.
inline const QStringList SignedHeaderNames = {
    QStringLiteral("From"),       QStringLiteral("Newsgroups"), QStringLiteral("Subject"),
    QStringLiteral("Message-ID"), QStringLiteral("Date"),       QStringLiteral("Supersedes"),
    QStringLiteral("Control"),    QStringLiteral("Followup-To")};

class ArticleSigner {
public:
    // The keyring's secret keys that can sign now (not expired, revoked or disabled).
    // gnupgHome: the GnuPG home folder; empty means GnuPG's own ($GNUPGHOME, ~/.gnupg).
    static Result<QList<SigningKey>> secretKeys(const QString& gnupgHome = {});

    // Finds the one usable secret key that key names (a fingerprint, a key id, or a user
    // id that only it matches) and signs a few bytes with it, so that a missing agent,
    // a refused passphrase or an unusable key shows before anything is sent. The
    // signer it gives keeps the key and the agent's connection for every article after.
    static Result<ArticleSigner> open(const QString& key, const QString& gnupgHome = {});

    // A signer with no key: sign() refuses.
    ArticleSigner();
    ArticleSigner(ArticleSigner&&) noexcept;
    ArticleSigner& operator=(ArticleSigner&&) noexcept;
    ~ArticleSigner();

    // The key it signs with; empty fields when none.
    SigningKey key() const;

    // Whether signatures are made here and signed by gpg-agent, rather than by a gpg
    // run each.
    bool signsThroughAgent() const;

    // Signs the article as it will go on the wire (userAgent: its User-Agent value) and
    // puts the "X-PGP-Sig:" header into its extra headers, in place of one signed
    // before. Cancel headers and anything else that changes the article come first.
    Result<void> sign(ArticleFields& fields, const QString& userAgent);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// What pgpverify rebuilds from an article and checks the signature against, for the
// headers named: "X-Signed-Headers: NAMES", each "Name: value" (folded values keep
// their line breaks), an empty line and the body, with LF line ends and no blanks at
// any line's end. wireArticle: headers, empty line and body with CR LF line ends, not
// dot-stuffed.
QByteArray pgpSignedText(const QByteArray& wireArticle, const QStringList& names);

// The names of SignedHeaderNames that the article carries, spelt as it spells them.
QStringList headersToSign(const QByteArray& wireArticle);

// The "X-PGP-Sig:" header line for a detached binary signature: the version word, the
// signed names, then the signature's radix-64 lines (64 characters) and its "=" CRC-24
// line, each on a continuation line of its own.
QString pgpSignatureHeader(const QByteArray& signature, const QString& version,
                           const QStringList& names);

// The key id (16 hex digits) of the key that made the article's X-PGP-Sig, read from
// the signature itself (its issuer); empty when the headers hold no signature it can
// read. For showing only: it proves nothing, pgpverify does.
QString signatureKeyId(const QStringList& extraHeaders);
