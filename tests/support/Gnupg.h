#pragma once

#include "support/ProgramRun.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// GnuPG homes and keys of a test's own, made with the gpg command, and INN's pgpverify
// that checks X-PGP-Sig the way readers and the news hierarchies' tools do.
namespace Gnupg {

inline const QString PgpVerify = QStringLiteral("/usr/lib/news/bin/pgpverify");

// The path of a program on PATH; empty when it is missing.
QString tool(const char* name);
// gpg in batch mode with the given home.
ProgramOutcome gpg(const QString& home, QStringList arguments, const QByteArray& input = {});
// A folder GnuPG accepts as its home: owner-only.
QString makeHome(const QTemporaryDir& base, const QString& name);
// A new key without passphrase unless one is given; its fingerprint.
QString makeKey(const QString& home, const QString& uid, const QString& algorithm,
                const QString& passphrase = {});
void stopAgent(const QString& home);
// Puts the public key into a keyring of gpg1, which pgpverify runs; true when it worked.
bool exportToGpg1(const QString& fromHome, const QString& fingerprint, const QString& toHome);
// pgpverify over the article (any line ends) with the reader's gpg1 home.
ProgramOutcome pgpverify(const QString& readerHome, const QByteArray& article);

// A new signing key in a home of its own, and a reader's gpg1 keyring that holds its
// public half for pgpverify: what a run of tarnwell-post with --sign needs, and what
// checks its articles. The signer's agent stops when this goes, however the test ends.
class PgpVerifiedKey {
public:
    explicit PgpVerifiedKey(const QString& uid);
    ~PgpVerifiedKey();
    PgpVerifiedKey(const PgpVerifiedKey&) = delete;
    PgpVerifiedKey& operator=(const PgpVerifiedKey&) = delete;

    // Empty when the key is ready; else what is missing or failed.
    QString problem;
    QString key; // the fingerprint
    QString signerHome;
    QString readerHome;
    // The system's environment with GNUPGHOME the signer's home.
    QProcessEnvironment environment;

private:
    QTemporaryDir m_homes;
};

} // namespace Gnupg
