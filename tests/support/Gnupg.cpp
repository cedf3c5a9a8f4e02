/*
 * Runs the gpg, gpgconf, gpg1 and pgpverify programs for tests, each against a GnuPG home passed
 * in by the caller. A signing setup goes through in order: two homes are made, a key is generated
 * in the signer's, and its public half is exported into the reader's gpg1 keyring. Later steps
 * need the files the earlier ones left in those homes. PgpVerifiedKey runs this sequence in its
 * constructor and reports trouble in a text instead of throwing.
 */
#include "support/Gnupg.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Gnupg {

QString tool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

ProgramOutcome gpg(const QString& home, QStringList arguments, const QByteArray& input) {
    // Each prepend goes in front of the last, so the command line reads --batch --homedir home and
    // then the caller's arguments; gpg wants its options before the command.
    arguments.prepend(home);
    arguments.prepend(QStringLiteral("--homedir"));
    arguments.prepend(QStringLiteral("--batch"));
    return runProgramWithInput(tool("gpg"), arguments, input);
}

QString makeHome(const QTemporaryDir& base, const QString& name) {
    const QString path = base.filePath(name);
    QDir().mkpath(path);
    // The execute bit lets the owner enter the folder; group and others get nothing, as GnuPG
    // warns about a home that others can open.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString makeKey(const QString& home, const QString& uid, const QString& algorithm,
                const QString& passphrase) {
    // Loopback mode makes gpg take the passphrase from the command line instead of having the
    // agent open a prompt, which would hang an unattended test. An empty passphrase leaves the key
    // unprotected.
    const ProgramOutcome made =
        gpg(home, {QStringLiteral("--passphrase"), passphrase, QStringLiteral("--pinentry-mode"),
                   QStringLiteral("loopback"), QStringLiteral("--quick-gen-key"), uid, algorithm,
                   QStringLiteral("sign"), QStringLiteral("never")});
    // A failure is only logged here; when no secret key is listed for uid, the result is empty,
    // and PgpVerifiedKey tests for that.
    if (made.exitCode != 0)
        qWarning("gpg --quick-gen-key: %s", qPrintable(made.err));
    const ProgramOutcome listed =
        gpg(home, {QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys"), uid});
    // An fpr record has empty fields before the fingerprint, which ":+" skips. The first match
    // counts, and a primary key is listed before its subkeys.
    static const QRegularExpression fpr(QStringLiteral("^fpr:+([0-9A-F]{40}):"),
                                        QRegularExpression::MultilineOption);
    return fpr.match(listed.out).captured(1);
}

void stopAgent(const QString& home) {
    // gpg starts an agent for each home that outlives the command, so it has to be ended by naming
    // that home.
    runProgram(tool("gpgconf"), {QStringLiteral("--homedir"), home, QStringLiteral("--kill"),
                                 QStringLiteral("gpg-agent")});
}

bool exportToGpg1(const QString& fromHome, const QString& fingerprint, const QString& toHome) {
    const ProgramOutcome exported =
        gpg(fromHome, {QStringLiteral("--armor"), QStringLiteral("--export"), fingerprint});
    // gpg can exit with 0 although it exported nothing, hence the second test. The armored key is
    // plain ASCII, so toLatin1() below loses nothing.
    if (exported.exitCode != 0 || exported.out.isEmpty())
        return false;
    return runProgramWithInput(tool("gpg1"),
                               {QStringLiteral("--batch"), QStringLiteral("--homedir"), toHome,
                                QStringLiteral("--import")},
                               exported.out.toLatin1())
               .exitCode == 0;
}

ProgramOutcome pgpverify(const QString& readerHome, const QByteArray& article) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), readerHome);
    // Works on a copy, since replace() changes the array in place: "a\r\nb" goes in as "a\nb", and
    // lone LFs stay as they are.
    return runProgramWithInput(PgpVerify, {}, QByteArray(article).replace("\r\n", "\n"),
                               environment);
}

PgpVerifiedKey::PgpVerifiedKey(const QString& uid) {
    // Returning here leaves signerHome empty, which tells the destructor that there is no agent to
    // stop.
    if (tool("gpg1").isEmpty() || !QFile::exists(PgpVerify)) {
        problem = QStringLiteral("gpg1 or INN's pgpverify is missing: run scripts/setup");
        return;
    }
    signerHome = makeHome(m_homes, QStringLiteral("signer"));
    readerHome = makeHome(m_homes, QStringLiteral("reader"));
    key = makeKey(signerHome, uid, QStringLiteral("rsa2048"));
    if (key.isEmpty())
        problem = QStringLiteral("gpg made no key for ") + uid;
    else if (!exportToGpg1(signerHome, key, readerHome))
        problem = QStringLiteral("gpg1 did not take the public key of ") + uid;
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), signerHome);
}

PgpVerifiedKey::~PgpVerifiedKey() {
    // The body of a destructor runs before the members go, so the agent is stopped while m_homes
    // still holds its folder.
    if (!signerHome.isEmpty())
        stopAgent(signerHome);
}

} // namespace Gnupg
