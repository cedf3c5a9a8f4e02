// OpenPGP signatures in X-PGP-Sig: made with a test keyring in a temporary GnuPG home,
// posted to the real INN, read back and checked with INN's own pgpverify against the
// public key in a reader's keyring of its own.
#include "nntp/ArticleComposer.h"
#include "nntp/ArticleSigner.h"
#include "nntp/CancelLock.h"
#include "nntp/NewsClient.h"
#include "nntp/NntpArticle.h"
#include "nntp/PgpSignaturePacket.h"
#include "support/Gnupg.h"
#include "support/ProgramRun.h"
#include "support/ServerSession.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace Gnupg;

const QString PosterUid = QStringLiteral("Weekly Poster <poster@example.test>");
const QString RevokedUid = QStringLiteral("Revoked Poster <revoked@example.test>");
const QString SecondUid = QStringLiteral("Second Poster <second@example.test>");

ArticleFields article(const QString& id, const QString& subject, const QString& body) {
    ArticleFields a;
    a.From = QStringLiteral("Weekly Poster <poster@example.test>");
    a.Header0 = QStringLiteral("Organization: Tarnwell Tests");
    a.Newsgroups = QStringLiteral("local.test");
    a.Subject = subject;
    a.Body = body;
    a.MessageId = id;
    a.Date = articleDateText(QDateTime::currentDateTime());
    return a;
}

QString signatureHeader(const ArticleFields& a) {
    for (const QString& line : a.ExtraHeaders) {
        if (line.startsWith(QLatin1String("X-PGP-Sig: ")))
            return line;
    }
    return {};
}

// The article as a reader's spool holds it: LF line ends, as pgpverify reads it.
QByteArray spoolForm(QByteArray article) {
    return article.replace("\r\n", "\n");
}

// The article posted to the server and read back as a reader gets it; none (and a
// warning with the server's reply) when that failed.
std::optional<QByteArray> postAndReadBack(const ArticleFields& a) {
    ServerSession session;
    if (!session.connect() || !session.post(a)) {
        qWarning("posting failed: %s", qPrintable(session.lastText()));
        return std::nullopt;
    }
    return TestServer::readArticle(a.MessageId);
}

// What pgpverify does, with GnuPG 2's gpgv in place of the gpg1 it runs (which knows
// no elliptic-curve keys): the signature and the names from the article's X-PGP-Sig,
// the signed text rebuilt from the article, checked against a keyring of one public
// key. keyring: a file of exported keys.
ProgramOutcome gpgvVerify(const QString& keyring, const QByteArray& wireArticle) {
    const qsizetype headerEnd = wireArticle.indexOf("\r\n\r\n");
    const qsizetype at = wireArticle.indexOf("\r\nX-PGP-Sig: ");
    if (at < 0 || at > headerEnd)
        return {-1, {}, QStringLiteral("no X-PGP-Sig")};
    QByteArray value;
    for (const QByteArray& line : wireArticle.mid(at + 2, headerEnd - at - 2).split('\n')) {
        if (!value.isEmpty() && !line.startsWith('\t') && !line.startsWith(' '))
            break;
        value += line.trimmed() + ' ';
    }
    const QList<QByteArray> words = value.simplified().split(' ');
    QByteArray radix;
    for (const QByteArray& word : words.mid(3))
        if (!word.startsWith('='))
            radix += word;
    const QStringList names = QString::fromLatin1(words.value(2)).split(u',');

    QTemporaryDir dir;
    QFile signature(dir.filePath(QStringLiteral("sig"))), text(dir.filePath(QStringLiteral("txt")));
    if (!signature.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
        return {-1, {}, QStringLiteral("no temporary files")};
    signature.write(QByteArray::fromBase64(radix));
    text.write(pgpSignedText(wireArticle, names));
    signature.close();
    text.close();
    const QString home = makeHome(dir, QStringLiteral("gpgv"));
    return runProgram(tool("gpgv"), {QStringLiteral("--homedir"), home, QStringLiteral("--keyring"),
                                     keyring, signature.fileName(), text.fileName()});
}

} // namespace

class TestArticleSigner : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_signerHome; // the poster's keyring
    QString m_readerHome; // a reader's, with the poster's public key only
    QString m_poster;     // fingerprints
    QString m_revoked;
    QString m_second;
    QStringList m_homes; // every home an agent may have started in

    ProgramOutcome pgpverify(const QByteArray& article) const {
        return Gnupg::pgpverify(m_readerHome, spoolForm(article));
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void secretKeysListWhatCanSign();
    void checkKey_data();
    void checkKey();
    void noAgentOrPinentryStopsBeforeSending_data();
    void noAgentOrPinentryStopsBeforeSending();
    void signedArticleVerifiesWithPgpverify_data();
    void signedArticleVerifiesWithPgpverify();
    void eachKindOfKeyVerifies_data();
    void eachKindOfKeyVerifies();
    void lostAgentFallsBackToGpg();
    void pinentryAsksAgainInTheRun();
    void agentSignatureNumbers_data();
    void agentSignatureNumbers();
};

void TestArticleSigner::initTestCase() {
    for (const char* name : {"gpg", "gpgconf", "gpg1"})
        QVERIFY2(!tool(name).isEmpty(), qPrintable(QStringLiteral("%1 is missing: run "
                                                                  "scripts/setup")
                                                       .arg(QLatin1String(name))));
    QVERIFY2(QFile::exists(PgpVerify), "INN's pgpverify is missing: run scripts/setup");
    QString why;
    QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
    QVERIFY(m_dir.isValid());

    m_signerHome = makeHome(m_dir, QStringLiteral("signer"));
    m_homes << m_signerHome;
    // RSA: the gpg1 that INN's pgpverify runs knows no elliptic-curve keys.
    m_poster = makeKey(m_signerHome, PosterUid, QStringLiteral("rsa2048"));
    m_revoked = makeKey(m_signerHome, RevokedUid, QStringLiteral("ed25519"));
    m_second = makeKey(m_signerHome, SecondUid, QStringLiteral("ed25519"));
    QVERIFY(!m_poster.isEmpty() && !m_revoked.isEmpty() && !m_second.isEmpty());

    // gpg keeps a revocation certificate for each key, guarded by a leading ":".
    QFile certificate(m_signerHome + QStringLiteral("/openpgp-revocs.d/") + m_revoked +
                      QStringLiteral(".rev"));
    QVERIFY(certificate.open(QIODevice::ReadOnly));
    const QByteArray revocation = certificate.readAll().replace(
        ":-----BEGIN PGP PUBLIC KEY BLOCK-----", "-----BEGIN PGP PUBLIC KEY BLOCK-----");
    QCOMPARE(gpg(m_signerHome, {QStringLiteral("--import")}, revocation).exitCode, 0);

    m_readerHome = makeHome(m_dir, QStringLiteral("reader"));
    QVERIFY(exportToGpg1(m_signerHome, m_poster, m_readerHome));
}

void TestArticleSigner::cleanupTestCase() {
    for (const QString& home : m_homes)
        stopAgent(home);
}

void TestArticleSigner::secretKeysListWhatCanSign() {
    const Result<QList<SigningKey>> keys = ArticleSigner::secretKeys(m_signerHome);
    QVERIFY2(keys.ok, qPrintable(keys.error));
    QStringList seen;
    for (const SigningKey& k : keys.value) {
        QCOMPARE(k.keyId, k.fingerprint.right(16));
        seen << k.fingerprint + u' ' + k.userId;
    }
    seen.sort();
    QStringList expected = {m_poster + u' ' + PosterUid, m_second + u' ' + SecondUid};
    expected.sort();
    QCOMPARE(seen, expected);

    QTemporaryDir empty;
    const QString emptyHome = makeHome(empty, QStringLiteral("g"));
    m_homes << emptyHome;
    const Result<QList<SigningKey>> none = ArticleSigner::secretKeys(emptyHome);
    QVERIFY2(none.ok, qPrintable(none.error));
    QVERIFY(none.value.isEmpty());
    stopAgent(emptyHome);
}

void TestArticleSigner::checkKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("signer"); // the fingerprint, or empty when refused
    QTest::addColumn<QString>("error");
    QTest::newRow("fingerprint") << m_poster << m_poster << "";
    QTest::newRow("key id") << m_poster.right(16) << m_poster << "";
    QTest::newRow("address") << "poster@example.test" << m_poster << "";
    QTest::newRow("unknown") << "nobody@example.test"
                             << ""
                             << "No secret key \"nobody@example.test\" in the GnuPG keyring";
    QTest::newRow("revoked") << m_revoked << ""
                             << "Cannot sign with the key " + m_revoked.right(16) +
                                    ": it is revoked";
    QTest::newRow("two keys match")
        << "Poster"
        << ""
        << "\"Poster\" names 2 secret keys: give the fingerprint of one";
    QTest::newRow("none chosen") << " "
                                 << ""
                                 << "Cannot sign: no key chosen";
}

// The key is found and used before anything is sent, or the reason why not is given;
// a signer that did not open signs nothing.
void TestArticleSigner::checkKey() {
    QFETCH(QString, key);
    QFETCH(QString, signer);
    QFETCH(QString, error);
    Result<ArticleSigner> opened = ArticleSigner::open(key, m_signerHome);
    QCOMPARE(opened.error, error);
    QCOMPARE(opened.ok, !signer.isEmpty());
    QCOMPARE(opened.value.key().fingerprint, signer);
    QCOMPARE(opened.value.key().userId, signer.isEmpty() ? QString() : PosterUid);

    ArticleFields a = article(QStringLiteral("<check@example.test>"), QStringLiteral("Check"),
                              QStringLiteral("Body\n"));
    const Result<void> signedIt = opened.value.sign(a, NewsClient::userAgent());
    QCOMPARE(signedIt.ok, opened.ok);
    QCOMPARE(signatureHeader(a).isEmpty(), !opened.ok);
}

void TestArticleSigner::noAgentOrPinentryStopsBeforeSending_data() {
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QByteArray>("gpgConf");
    QTest::addColumn<QByteArray>("agentConf");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no agent") << "" << QByteArray("no-autostart\n") << QByteArray()
                              << "gpg-agent is not running and could not be started";
    QTest::newRow("pinentry cannot ask")
        << "Weekly-7401" << QByteArray() << QByteArray("pinentry-program /bin/false\n")
        << "gpg-agent could not ask for the passphrase";
}

// The passphrase only ever comes from the agent's pinentry: when the agent cannot ask,
// or there is no agent, signing stops with the reason.
void TestArticleSigner::noAgentOrPinentryStopsBeforeSending() {
    QFETCH(QString, passphrase);
    QFETCH(QByteArray, gpgConf);
    QFETCH(QByteArray, agentConf);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString home = makeHome(dir, QStringLiteral("g"));
    m_homes << home;
    const QString fingerprint = makeKey(home, QStringLiteral("Locked <locked@example.test>"),
                                        QStringLiteral("ed25519"), passphrase);
    QVERIFY(!fingerprint.isEmpty());
    // A new agent, with nothing cached from making the key, reads its settings anew.
    stopAgent(home);
    for (const auto& [name, text] : {std::pair{QStringLiteral("/gpg.conf"), gpgConf},
                                     std::pair{QStringLiteral("/gpg-agent.conf"), agentConf}}) {
        QFile file(home + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    const Result<ArticleSigner> checked = ArticleSigner::open(fingerprint, home);
    QVERIFY(!checked.ok);
    QVERIFY2(checked.error.startsWith(QStringLiteral("Cannot sign with the key ") +
                                      fingerprint.right(16) + QStringLiteral(": ") + reason),
             qPrintable(checked.error));
    stopAgent(home);
}

void TestArticleSigner::signedArticleVerifiesWithPgpverify_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("supersede");
    QTest::addColumn<QString>("signedNames");
    const QString always = QStringLiteral("From,Newsgroups,Subject,Message-ID,Date");
    QTest::newRow("plain") << "Weekly schedule"
                           << "Monday: nothing.\nTuesday: less.\n"
                           << false << always;
    // A Subject folded over encoded words, blanks at line ends, a lone dot, bare CRs,
    // the cancel headers: the signed text is what pgpverify rebuilds, byte for byte.
    QTest::newRow("supersede, folded subject, awkward body")
        << QStringLiteral("Wöchentliche Übersicht der Gruppe — Ausgabe zweiundfünfzig, mit "
                          "Nachträgen")
        << QStringLiteral("Grüße   \n.\n..two dots\rbare CR\t\n\nlast line") << true
        << always + QStringLiteral(",Supersedes");
    QTest::newRow("long line, quoted-printable")
        << "Long" << QStringLiteral("x").repeated(1200) + QStringLiteral("\nend\n") << false
        << always;
}

// Signed, posted, read back from the server: pgpverify says good and names the
// signer; one octet changed in the body or in a signed header, and it says bad.
void TestArticleSigner::signedArticleVerifiesWithPgpverify() {
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, supersede);
    QFETCH(QString, signedNames);
    const QString id = TestServer::uniqueMessageId(QStringLiteral("signed"));
    ArticleFields a = article(id, subject, body);
    if (supersede) {
        a.ExtraHeaders << QStringLiteral("Supersedes: <last.week@example.test>");
        addCancelHeaders(a, CancelLock(QByteArray(32, 'k')));
    }
    Result<ArticleSigner> signer = ArticleSigner::open(m_poster, m_signerHome);
    QVERIFY2(signer.ok, qPrintable(signer.error));
    QVERIFY(signer.value.signsThroughAgent());
    // Signing again (a retry) replaces the signature, never adds a second one.
    for (int i = 0; i < 2; ++i) {
        const Result<void> signedIt = signer.value.sign(a, NewsClient::userAgent());
        QVERIFY2(signedIt.ok, qPrintable(signedIt.error));
    }
    const QStringList signatures = a.ExtraHeaders.filter(QStringLiteral("X-PGP-Sig:"));
    QCOMPARE(signatures.size(), 1);
    const QStringList lines = signatures.first().split(QStringLiteral("\r\n"));
    QVERIFY2(QRegularExpression(QStringLiteral("^X-PGP-Sig: GnuPG-\\S+ ") + signedNames + u'$')
                 .match(lines.first())
                 .hasMatch(),
             qPrintable(lines.first()));
    for (const QString& line : lines)
        QVERIFY2(line.size() <= 78, qPrintable(line));

    const std::optional<QByteArray> stored = postAndReadBack(a);
    QVERIFY(stored);
    const ProgramOutcome good = pgpverify(*stored);
    QVERIFY2(good.exitCode == 0, qPrintable(good.out + good.err));
    QCOMPARE(good.out.trimmed(), QStringLiteral("Weekly"));

    QByteArray changedBody = *stored;
    const qsizetype bodyAt = changedBody.indexOf("\r\n\r\n") + 4;
    changedBody[bodyAt] = changedBody.at(bodyAt) == 'x' ? 'y' : 'x';
    const ProgramOutcome bad = pgpverify(changedBody);
    QVERIFY2(bad.exitCode != 0, qPrintable(bad.out + bad.err));

    QByteArray changedDate = *stored;
    const qsizetype dateAt = changedDate.indexOf("\r\nDate: ") + 8;
    changedDate[dateAt] = changedDate.at(dateAt) == 'M' ? 'T' : 'M';
    QVERIFY(pgpverify(changedDate).exitCode != 0);
}

void TestArticleSigner::eachKindOfKeyVerifies_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<bool>("throughAgent");
    QTest::newRow("Ed25519") << "ed25519" << true;
    QTest::newRow("ECDSA P-256") << "nistp256" << true;
    QTest::newRow("ECDSA P-384, a longer hash") << "nistp384" << true;
    // The agent could sign for it too; gpg alone knows how it wants DSA's hash cut.
    QTest::newRow("DSA, signed by gpg") << "dsa2048" << false;
}

// Keys of each algorithm sign articles that GnuPG's own verifier accepts once read
// back from the server, and refuses with one octet of the body changed; the signer
// shown is the key.
void TestArticleSigner::eachKindOfKeyVerifies() {
    QFETCH(QString, algorithm);
    QFETCH(bool, throughAgent);
    const QString home = makeHome(m_dir, QStringLiteral("kind-") + algorithm);
    m_homes << home;
    const QString fingerprint =
        makeKey(home, QStringLiteral("Kind Tester <kind@example.test>"), algorithm);
    QVERIFY(!fingerprint.isEmpty());
    const QString keyring = home + QStringLiteral("/exported.gpg");
    QCOMPARE(
        gpg(home, {QStringLiteral("--output"), keyring, QStringLiteral("--export"), fingerprint})
            .exitCode,
        0);

    Result<ArticleSigner> signer = ArticleSigner::open(fingerprint, home);
    QVERIFY2(signer.ok, qPrintable(signer.error));
    QCOMPARE(signer.value.signsThroughAgent(), throughAgent);
    const QString id = TestServer::uniqueMessageId(QStringLiteral("kind"));
    ArticleFields a = article(id, QStringLiteral("Signed with ") + algorithm,
                              QStringLiteral("Monday: nothing.  \n\nTuesday: less.\n"));
    const Result<void> signedIt = signer.value.sign(a, NewsClient::userAgent());
    QVERIFY2(signedIt.ok, qPrintable(signedIt.error));
    QCOMPARE(signer.value.signsThroughAgent(), throughAgent);
    QCOMPARE(signatureKeyId(a.ExtraHeaders), fingerprint.right(16));

    const std::optional<QByteArray> stored = postAndReadBack(a);
    QVERIFY(stored);
    const ProgramOutcome good = gpgvVerify(keyring, *stored);
    QVERIFY2(good.exitCode == 0, qPrintable(good.out + good.err));
    QByteArray changed = *stored;
    changed.replace("Tuesday", "Tuesdax");
    QVERIFY(gpgvVerify(keyring, changed).exitCode != 0);

    if (algorithm.startsWith(QLatin1String("dsa"))) {
        const QString reader = makeHome(m_dir, QStringLiteral("reader-") + algorithm);
        QVERIFY(exportToGpg1(home, fingerprint, reader));
        const ProgramOutcome checked = Gnupg::pgpverify(reader, spoolForm(*stored));
        QVERIFY2(checked.exitCode == 0, qPrintable(checked.out + checked.err));
    }
}

// An agent that goes away in the middle of a run: the next article is signed by gpg,
// which starts the agent again, and the run goes on that way.
void TestArticleSigner::lostAgentFallsBackToGpg() {
    Result<ArticleSigner> signer = ArticleSigner::open(m_poster, m_signerHome);
    QVERIFY2(signer.ok, qPrintable(signer.error));
    QVERIFY(signer.value.signsThroughAgent());
    stopAgent(m_signerHome);

    const QString id = TestServer::uniqueMessageId(QStringLiteral("fallback"));
    ArticleFields a = article(id, QStringLiteral("After the agent"), QStringLiteral("Body\n"));
    const Result<void> signedIt = signer.value.sign(a, NewsClient::userAgent());
    QVERIFY2(signedIt.ok, qPrintable(signedIt.error));
    QVERIFY(!signer.value.signsThroughAgent());

    const std::optional<QByteArray> stored = postAndReadBack(a);
    QVERIFY(stored);
    const ProgramOutcome good = pgpverify(*stored);
    QVERIFY2(good.exitCode == 0, qPrintable(good.out + good.err));
}

// A pinentry of the test's own, speaking the agent's protocol: it notes its arguments
// and every request in a log, and gives the passphrase, or cancels while a file named
// "cancel" stands beside it.
const char FakePinentry[] = R"(#!/bin/sh
here=$(dirname "$0")
echo "ARGS $*" >> "$here/pinentry.log"
echo "OK Pleased to meet you"
while read -r line; do
  echo "$line" >> "$here/pinentry.log"
  case "$line" in
    GETPIN*) if [ -e "$here/cancel" ]; then echo "ERR 83886179 Operation cancelled"
             else echo "D Weekly-7401"; echo "OK"; fi ;;
    BYE*) echo "OK"; exit 0 ;;
    *) echo "OK" ;;
  esac
done
)";

// A protected key whose passphrase the agent forgot in the middle of a run: the agent
// asks its pinentry again, on the display the program runs on, with our text, and the
// signature is made through the agent. A cancelled pinentry ends that signature with
// the reason and opens no second one through gpg.
void TestArticleSigner::pinentryAsksAgainInTheRun() {
    QTemporaryDir dir;
    const QString home = makeHome(dir, QStringLiteral("g"));
    m_homes << home;
    const QString fingerprint = makeKey(home, QStringLiteral("Locked <locked@example.test>"),
                                        QStringLiteral("ed25519"), QStringLiteral("Weekly-7401"));
    QVERIFY(!fingerprint.isEmpty());
    stopAgent(home);
    QFile pinentry(home + QStringLiteral("/pinentry"));
    QVERIFY(pinentry.open(QIODevice::WriteOnly));
    pinentry.write(FakePinentry);
    pinentry.close();
    QVERIFY(pinentry.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile agentConf(home + QStringLiteral("/gpg-agent.conf"));
    QVERIFY(agentConf.open(QIODevice::WriteOnly));
    agentConf.write("pinentry-program " + pinentry.fileName().toLocal8Bit() + '\n');
    agentConf.close();
    const QString log = home + QStringLiteral("/pinentry.log");
    const auto asked = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    // An agent started without a display of its own: the one its pinentry opens on is
    // what the program's own connection tells it.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    QCOMPARE(runProgram(tool("gpgconf"),
                        {QStringLiteral("--homedir"), home, QStringLiteral("--launch"),
                         QStringLiteral("gpg-agent")},
                        noDisplay)
                 .exitCode,
             0);
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":97");
    Result<ArticleSigner> signer = ArticleSigner::open(fingerprint, home);
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    QVERIFY2(signer.ok, qPrintable(signer.error));
    QVERIFY(signer.value.signsThroughAgent());
    QCOMPARE(asked().count(QLatin1String("GETPIN")), 1); // gpg's own signature asked

    // The agent forgets what it was told.
    QCOMPARE(runProgram(tool("gpgconf"), {QStringLiteral("--homedir"), home,
                                          QStringLiteral("--reload"), QStringLiteral("gpg-agent")})
                 .exitCode,
             0);
    QVERIFY(QFile::remove(log));
    ArticleFields a = article(QStringLiteral("<locked@example.test>"), QStringLiteral("Locked"),
                              QStringLiteral("Body\n"));
    const Result<void> signedIt = signer.value.sign(a, NewsClient::userAgent());
    QVERIFY2(signedIt.ok, qPrintable(signedIt.error));
    QVERIFY(signer.value.signsThroughAgent());
    const QString seen = asked();
    QCOMPARE(seen.count(QLatin1String("GETPIN")), 1);
    QVERIFY2(seen.contains(QLatin1String("--display :97")), qPrintable(seen));
    QVERIFY2(seen.contains(QLatin1String("to+sign+articles")) ||
                 seen.contains(QLatin1String("to sign articles")),
             qPrintable(seen));

    QCOMPARE(runProgram(tool("gpgconf"), {QStringLiteral("--homedir"), home,
                                          QStringLiteral("--reload"), QStringLiteral("gpg-agent")})
                 .exitCode,
             0);
    QVERIFY(QFile::remove(log));
    QFile cancel(home + QStringLiteral("/cancel"));
    QVERIFY(cancel.open(QIODevice::WriteOnly));
    cancel.close();
    const Result<void> refused = signer.value.sign(a, NewsClient::userAgent());
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, QStringLiteral("Cannot sign with the key ") + fingerprint.right(16) +
                                QStringLiteral(": the passphrase was not given"));
    QCOMPARE(asked().count(QLatin1String("GETPIN")), 1);
    QVERIFY(signer.value.signsThroughAgent());
    stopAgent(home);
}

void TestArticleSigner::agentSignatureNumbers_data() {
    QTest::addColumn<QByteArray>("sigVal");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QList<QByteArray>>("numbers");
    const auto rsa = int(PgpKeyAlgorithm::Rsa);
    const auto eddsa = int(PgpKeyAlgorithm::EdDsa);
    const auto ecdsa = int(PgpKeyAlgorithm::Ecdsa);
    const QList<QByteArray> none;
    QTest::newRow("RSA") << "(7:sig-val(3:rsa(1:s3:" + QByteArray("\x01\x00\x02", 3) + ")))" << rsa
                         << QList<QByteArray>{QByteArray("\x01\x00\x02", 3)};
    QTest::newRow("leading zeros go")
        << "(7:sig-val(3:rsa(1:s3:" + QByteArray("\x00\x00\x05", 3) + ")))" << rsa
        << QList<QByteArray>{"\x05"};
    QTest::newRow("EdDSA, flags beside") << QByteArray("(7:sig-val(5:flags5:eddsa)(5:eddsa(1:r2:"
                                                       "ab)(1:s2:cd)))")
                                         << eddsa << QList<QByteArray>{"ab", "cd"};
    QTest::newRow("ECDSA, s before r") << QByteArray("(7:sig-val(5:ecdsa(1:s1:S)(1:r1:R)))")
                                       << ecdsa << QList<QByteArray>{"R", "S"};
    QTest::newRow("another algorithm") << QByteArray("(7:sig-val(3:rsa(1:s1:x)))") << eddsa << none;
    QTest::newRow("r missing") << QByteArray("(7:sig-val(5:eddsa(1:s1:x)))") << eddsa << none;
    QTest::newRow("zero") << "(7:sig-val(3:rsa(1:s1:" + QByteArray(1, '\0') + ")))" << rsa << none;
    QTest::newRow("not a sig-val") << QByteArray("(7:enc-val(3:rsa(1:s1:x)))") << rsa << none;
    QTest::newRow("length past the end") << QByteArray("(7:sig-val(3:rsa(1:s9:x)))") << rsa << none;
    QTest::newRow("unclosed") << QByteArray("(7:sig-val(3:rsa(1:s1:x))") << rsa << none;
    QTest::newRow("bytes after") << QByteArray("(7:sig-val(3:rsa(1:s1:x)))x") << rsa << none;
    QTest::newRow("huge length") << QByteArray("(7:sig-val(3:rsa(1:s99999999999999999999:x)))")
                                 << rsa << none;
    QTest::newRow("too deep") << QByteArray("(7:sig-val") + QByteArray(20, '(') +
                                     QByteArray(21, ')')
                              << rsa << none;
    QTest::newRow("empty") << QByteArray() << rsa << none;
}

// The agent's answer read into a signature's numbers, and nothing out of an answer
// that is not one.
void TestArticleSigner::agentSignatureNumbers() {
    QFETCH(QByteArray, sigVal);
    QFETCH(int, algorithm);
    QFETCH(QList<QByteArray>, numbers);
    QCOMPARE(pgpSignatureNumbers(sigVal, PgpKeyAlgorithm(algorithm)), numbers);
}

QTEST_GUILESS_MAIN(TestArticleSigner)
#include "tst_articlesigner.moc"
