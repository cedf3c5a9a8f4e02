// 1,000 small articles with Cancel-Lock, each signed (X-PGP-Sig) with an RSA key of a
// keyring made for the run, against the same 1,000 unsigned, in the same run: what
// signing adds (gpg-agent's signature of each article's digest) to posting, to the
// local INN that scripts/news-server runs (scripts/bench starts it).
#include "PostThousand.h"
#include "nntp/ArticleSigner.h"
#include "nntp/CancelLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Runs = 2;
constexpr double Target = 3.0;

// A key without passphrase in a GnuPG home of the run's own; false when gpg failed.
bool makeKey(const QString& home) {
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QProcess::execute(
               QStringLiteral("gpg"),
               {QStringLiteral("--batch"), QStringLiteral("--homedir"), home,
                QStringLiteral("--passphrase"), QString(), QStringLiteral("--pinentry-mode"),
                QStringLiteral("loopback"), QStringLiteral("--quick-gen-key"),
                QStringLiteral("Bench Signer <signer@example.test>"), QStringLiteral("rsa2048"),
                QStringLiteral("sign"), QStringLiteral("never")}) == 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    if (!home.isValid() || !makeKey(home.path())) {
        std::fprintf(stderr, "post-1000-signed: no test key (is gpg installed?)\n");
        return 1;
    }
    Result<ArticleSigner> signer =
        ArticleSigner::open(QStringLiteral("signer@example.test"), home.path());
    if (!signer) {
        std::fprintf(stderr, "post-1000-signed: %s\n", qPrintable(signer.error));
        return 1;
    }
    const CancelLock lock(QByteArray(32, 'k'));
    const QString userAgent = NewsClient::userAgent();
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    // The peer here is the same batch unsigned, with its Cancel-Lock.
    const int status = bench::printBestOfInterleaved(
        "post-1000-signed", Target, Runs,
        [&](int i) {
            return bench::postThousand(QStringLiteral("plain.%1.%2").arg(run).arg(i),
                                       [&](ArticleFields& a) {
                                           addCancelHeaders(a, lock);
                                           return true;
                                       });
        },
        [&](int i) {
            return bench::postThousand(QStringLiteral("signed.%1.%2").arg(run).arg(i),
                                       [&](ArticleFields& a) {
                                           addCancelHeaders(a, lock);
                                           return bool(signer.value.sign(a, userAgent));
                                       });
        });
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--homedir"), home.path(), QStringLiteral("--kill"),
                       QStringLiteral("gpg-agent")});
    return status;
}
