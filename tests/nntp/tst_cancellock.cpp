// Cancel-Lock and Cancel-Key: the elements checked with Debian's canlock command, and
// what the real INN (default docancels, require-auth) does with our supersedes and
// cancels.
#include "common/UserSecret.h"
#include "nntp/ArticleComposer.h"
#include "nntp/CancelLock.h"
#include "nntp/NewsClient.h"
#include "nntp/NntpArticle.h"
#include "support/ProgramRun.h"
#include "support/ServerSession.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A fixed secret gives the same locks and keys in every run and in every CancelLock built from it.
// That lets articleHeaders_data work out the expected header lines with one instance while
// articleHeaders produces them with another.
const QByteArray Secret =
    QByteArray::fromHex("8f1c2a7d33e04b9a6c5d1e2f0a9b8c7d6e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b");
// Stands for another poster's secret: keys made from it must not open a lock made from Secret.
const QByteArray OtherSecret =
    QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

// Looks canlock up on the PATH at each call. The result is an empty string when the command is not
// installed, which initTestCase turns into a failure.
QString canlock() {
    return QStandardPaths::findExecutable(QStringLiteral("canlock"));
}

// canlock reads the secret on its standard input; ours is the purpose key.
ProgramOutcome canlockMake(const QByteArray& secret, const char* option, const QString& id) {
    // The option picks the element: -l prints the lock, -k the key. Callers pass the id in angle
    // brackets and trim the output before they compare it.
    return runProgramWithInput(canlock(), {QString::fromLatin1(option), id}, secret);
}

// ExtraHeaders stays empty, so an article carries a Cancel-Lock only if the caller then runs
// addCancelHeaders on it. The id is taken as given, even when it is empty or has no brackets,
// which the rows of articleHeaders need.
ArticleFields article(const QString& id, const QString& subject) {
    ArticleFields a;
    a.From = QStringLiteral("Tester <tester@example.test>");
    a.Newsgroups = QStringLiteral("local.test");
    a.Subject = subject;
    a.Body = QStringLiteral("A weekly posting.\n");
    a.MessageId = id;
    // The present time is used because a news server can refuse an article whose date is too far
    // back.
    a.Date = articleDateText(QDateTime::currentDateTime());
    return a;
}

// Logs on and posts the article to be withdrawn; true when the server then has it.
bool postOriginal(ServerSession& session, const ArticleFields& original) {
    // The post is tried only after a successful connect. The server's last text goes out as a
    // warning because the caller's QVERIFY would otherwise report no more than a false.
    if (!session.connect() || !session.post(original)) {
        qWarning("%s", qPrintable(session.lastText()));
        return false;
    }
    // Comparing with an optional that holds true makes both "not there" and an empty optional
    // count as failure.
    return session.has(original.MessageId) == std::optional<bool>(true);
}

} // namespace

// Checks the cancel elements first without posting anything, by comparing them with canlock's
// output and with composed articles, then by posting to the test server. A server test posts an
// original, posts a second article that supersedes or cancels it, and asks for both ids: the
// second must have arrived, and the first is gone or kept depending on lock and key. Ids come from
// uniqueMessageId, so the server tests do not depend on each other. Qt Test runs initTestCase
// first and feeds each test the rows of the slot with the same name and _data.
class TestCancelLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void elementsAreThoseOfCanlock_data();
    void elementsAreThoseOfCanlock();
    void lockComesBackFromTheDataFolder();
    void articleHeaders_data();
    void articleHeaders();
    void cancelArticle();
    void supersedeWithTheKeyRemovesTheOld();
    void cancelWithTheKeyRemovesTheArticle();
    void withoutTheRightKeyTheArticleStays_data();
    void withoutTheRightKeyTheArticleStays();
};

// A failure here keeps Qt Test from running any of the tests, so the ones that never contact the
// server also need it to be up.
void TestCancelLock::initTestCase() {
    QVERIFY2(!canlock().isEmpty(), "the canlock command is missing: run scripts/setup");
    QString why;
    QVERIFY2(TestServer::isRunning(&why), qPrintable(why));
}

// Each row pairs an id as a caller may write it with the bracketed form given to canlock. The
// first two rows expect the same elements, so brackets must make no difference to CancelLock.
void TestCancelLock::elementsAreThoseOfCanlock_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("bracketed");
    QTest::newRow("bracketed") << "<weekly.1@example.test>"
                               << "<weekly.1@example.test>";
    QTest::newRow("without brackets") << "weekly.1@example.test"
                                      << "<weekly.1@example.test>";
    // 230 letters and the 13 characters of "@example.test" make 243, or 245 with the brackets,
    // just under the 250 that NNTP allows for a Message-ID.
    const QString longLeft = QStringLiteral("x").repeated(230);
    QTest::newRow("long id") << longLeft + "@example.test"
                             << "<" + longLeft + "@example.test>";
}

// The lock and the key are made from the purpose key, as canlock makes them from the
// same secret; the key opens the lock and no other article's.
void TestCancelLock::elementsAreThoseOfCanlock() {
    QFETCH(QString, id);
    QFETCH(QString, bracketed);
    const CancelLock lock(Secret);
    // canlock is given this derived key and not Secret, because CancelLock works from the derived
    // key too. With different input the two could not agree.
    const QByteArray purpose = purposeKey(Secret, CancelLockPurpose);

    const QByteArray ours = lock.lockFor(id);
    QVERIFY2(ours.startsWith("sha256:"), ours);
    // The output is trimmed because the command ends it with a newline. The comparison covers the
    // whole element, including its "sha256:" prefix.
    const ProgramOutcome theirLock = canlockMake(purpose, "-l", bracketed);
    QCOMPARE(theirLock.exitCode, 0);
    QCOMPARE(theirLock.out.trimmed().toLatin1(), ours);
    const ProgramOutcome theirKey = canlockMake(purpose, "-k", bracketed);
    QCOMPARE(theirKey.exitCode, 0);
    QCOMPARE(theirKey.out.trimmed().toLatin1(), lock.keyFor(id));

    // Only the key for the same id and the same secret opens the lock. A key for an id one letter
    // longer, or for the same id from OtherSecret, does not.
    QVERIFY(canlockOpens(lock.keyFor(id), ours));
    QVERIFY(!canlockOpens(lock.keyFor(id + QStringLiteral("x")), ours));
    QVERIFY(!canlockOpens(CancelLock(OtherSecret).keyFor(id), ours));
    // Never the user's secret itself: a key sent in a cancel must not open what the
    // secret protects elsewhere.
    QVERIFY(canlockMake(Secret, "-l", bracketed).out.trimmed().toLatin1() != ours);
}

// The secret made at first use gives the same lock on every later run, so a cancel
// made years later opens it without anything stored about the article.
void TestCancelLock::lockComesBackFromTheDataFolder() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder name ends in a slash, so the failing case at the end can append "missing/" to it
    // directly.
    const QString folder = dir.path() + u'/';
    const Result<CancelLock> first = CancelLock::forDataDirectory(folder);
    QVERIFY2(first.ok, qPrintable(first.error));
    // The second call stands for a later run of the program: it must find the secret left by the
    // first call and not make a new one.
    const Result<CancelLock> later = CancelLock::forDataDirectory(folder);
    QVERIFY2(later.ok, qPrintable(later.error));
    const QString id = QStringLiteral("<weekly.2@example.test>");
    // The key comes from the later instance and the lock from the first, so this holds only if
    // both have the same secret.
    QVERIFY(canlockOpens(later.value.keyFor(id), first.value.lockFor(id)));

    QTemporaryDir otherUser;
    // A fresh folder gets a secret of its own. A constant shared by all installations would pass
    // the check above but fail here.
    const Result<CancelLock> other = CancelLock::forDataDirectory(otherUser.path() + u'/');
    QVERIFY2(other.ok, qPrintable(other.error));
    QVERIFY(!canlockOpens(other.value.keyFor(id), first.value.lockFor(id)));

    // A folder where no secret can be made: said, not a lock from nothing.
    const Result<CancelLock> none = CancelLock::forDataDirectory(folder + "missing/");
    // The test never creates that folder, so the call must report an error and not a usable lock.
    QVERIFY(!none.ok);
    QVERIFY2(none.error.contains(QLatin1String("Cannot make")), qPrintable(none.error));
}

// The expected lists also fix the order: the lines already there come first, then our Cancel-Lock,
// then the Cancel-Key.
void TestCancelLock::articleHeaders_data() {
    const CancelLock lock(Secret);
    const QString id = QStringLiteral("<new.1@example.test>");
    const QString old = QStringLiteral("<old.1@example.test>");
    // The lock belongs to the article's own id, while the key below belongs to the article it
    // replaces. Swapping the two ids would give well-formed headers that open nothing.
    const QString ownLock = QStringLiteral("Cancel-Lock: ") + QString::fromLatin1(lock.lockFor(id));
    const QString oldKey = QStringLiteral("Cancel-Key: ") + QString::fromLatin1(lock.keyFor(old));

    QTest::addColumn<QString>("messageId");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a new article") << id << QStringList() << QStringList{ownLock};
    QTest::newRow("id without brackets")
        << "new.1@example.test" << QStringList() << QStringList{ownLock};
    QTest::newRow("a supersede") << id << QStringList{"Supersedes: " + old}
                                 << QStringList{"Supersedes: " + old, ownLock, oldKey};
    // The key must equal the one for the bracketed id although the Supersedes line has none. That
    // line and the unrelated Expires line stay unchanged.
    QTest::newRow("superseded id without brackets")
        << id << QStringList{"Supersedes: old.1@example.test", "Expires: never"}
        << QStringList{"Supersedes: old.1@example.test", "Expires: never", ownLock, oldKey};
    // An article has at most one Cancel-Lock header, so our element is added to the existing line
    // after a space and no second line appears.
    QTest::newRow("a lock of someone else's")
        << id << QStringList{"Cancel-Lock: sha1:bNXHc6ohSmeHaRHHW56BIWZJt+4="}
        << QStringList{"Cancel-Lock: sha1:bNXHc6ohSmeHaRHHW56BIWZJt+4= " +
                       QString::fromLatin1(lock.lockFor(id))};
    // The lock is computed from the id, so without one nothing is added. The loop over the
    // composed lines then has nothing to check in this row.
    QTest::newRow("no Message-ID yet") << "" << QStringList() << QStringList();
}

// The extra headers after adding ours (twice, which adds nothing more), and the
// lines as they go out.
void TestCancelLock::articleHeaders() {
    QFETCH(QString, messageId);
    QFETCH(QStringList, extra);
    QFETCH(QStringList, expected);
    ArticleFields a = article(messageId, QStringLiteral("Weekly"));
    a.ExtraHeaders = extra;
    // The extra headers have to be set before this call, because the superseded id is read from
    // them.
    addCancelHeaders(a, CancelLock(Secret));
    QCOMPARE(a.ExtraHeaders, expected);
    addCancelHeaders(a, CancelLock(Secret));
    QCOMPARE(a.ExtraHeaders, expected);

    const QByteArray composed = NntpArticle::composeArticle(a, NewsClient::userAgent());
    // The line breaks on both sides make the match cover a whole header line, so a cut, folded or
    // lengthened line fails.
    for (const QString& line : expected)
        QVERIFY2(composed.contains("\r\n" + line.toLatin1() + "\r\n"), composed);
}

// Composes a cancel without a server. The target id has no brackets, yet Subject, Control and the
// key must all use the bracketed form.
void TestCancelLock::cancelArticle() {
    const CancelLock lock(Secret);
    const CancelTarget target{QStringLiteral("weekly.3@example.test"),
                              QStringLiteral("Tester <tester@example.test>"),
                              QStringLiteral("local.test,local.test2")};
    // The id and the date are passed in, so the finished header lines can be compared exactly.
    const ArticleFields cancel =
        composeCancelArticle(target, lock, QStringLiteral("<cancel.3@example.test>"),
                             QStringLiteral("Mon, 07 Dec 2026 10:00:00 +0100"));
    const QByteArray composed = NntpArticle::composeArticle(cancel, NewsClient::userAgent());
    // Cuts at the first empty line but keeps the line break of the last header, so that header can
    // be matched like the others.
    const QByteArray headers = composed.left(composed.indexOf("\r\n\r\n") + 2);
    // The first header has no line break before it, which is why a match at the very start counts
    // as well.
    for (const QByteArray& line : {
             QByteArray("From: Tester <tester@example.test>"),
             QByteArray("Newsgroups: local.test,local.test2"),
             QByteArray("Subject: cmsg cancel <weekly.3@example.test>"),
             QByteArray("Control: cancel <weekly.3@example.test>"),
             "Cancel-Key: " + lock.keyFor(QStringLiteral("<weekly.3@example.test>")),
             QByteArray("Message-ID: <cancel.3@example.test>"),
             QByteArray("Date: Mon, 07 Dec 2026 10:00:00 +0100"),
         })
        QVERIFY2(headers.contains("\r\n" + line + "\r\n") || headers.startsWith(line + "\r\n"),
                 line + "\n" + headers);
    // The cancel carries only the key for its target and gets no lock of its own.
    QVERIFY(!headers.contains("Cancel-Lock"));
    QVERIFY(!TestServer::body(composed).trimmed().isEmpty());
    QVERIFY(canlockOpens(lock.keyFor(target.MessageId), lock.lockFor(target.MessageId)));
}

// Posts a locked article and then its replacement, and expects the server to keep only the
// replacement.
void TestCancelLock::supersedeWithTheKeyRemovesTheOld() {
    const CancelLock lock(Secret);
    ServerSession session;
    const QString oldId = TestServer::uniqueMessageId(QStringLiteral("old"));
    ArticleFields old = article(oldId, QStringLiteral("Weekly schedule"));
    // The lock must be in the article before it is posted, since a stored article cannot be given
    // one afterwards.
    addCancelHeaders(old, lock);
    QVERIFY(postOriginal(session, old));

    const QString newId = TestServer::uniqueMessageId(QStringLiteral("new"));
    ArticleFields replacement = article(newId, QStringLiteral("Weekly schedule"));
    // Supersedes must be added before addCancelHeaders, which makes the Cancel-Key from it. In the
    // other order the replacement would go out without a key.
    replacement.ExtraHeaders << QStringLiteral("Supersedes: ") + oldId;
    addCancelHeaders(replacement, lock);
    QVERIFY2(session.post(replacement), qPrintable(session.lastText()));

    // Both ids are asked for: the first answer shows the replacement was stored, the second that
    // the old article was removed.
    QCOMPARE(session.has(newId), std::optional<bool>(true));
    QCOMPARE(session.has(oldId), std::optional<bool>(false));
    // What the server stored carries the elements that canlock matches.
    const std::optional<QByteArray> stored = TestServer::readArticle(newId);
    // Must come before the dereferences below, as readArticle can return an empty optional.
    QVERIFY(stored);
    const QByteArray storedOld = TestServer::headerValue(*stored, "Cancel-Key");
    QVERIFY(canlockOpens(storedOld, lock.lockFor(oldId)));
    QCOMPARE(TestServer::headerValue(*stored, "Cancel-Lock"), lock.lockFor(newId));
}

// The same withdrawal by a control message instead of a replacement.
void TestCancelLock::cancelWithTheKeyRemovesTheArticle() {
    const CancelLock lock(Secret);
    ServerSession session;
    const QString id = TestServer::uniqueMessageId(QStringLiteral("withdrawn"));
    ArticleFields original = article(id, QStringLiteral("Posted by mistake"));
    addCancelHeaders(original, lock);
    QVERIFY(postOriginal(session, original));

    const QDateTime now = QDateTime::currentDateTime();
    const QString cancelId = TestServer::uniqueMessageId(QStringLiteral("cancel"));
    // Sender and newsgroups are copied from the original, so the cancel goes to the same groups
    // under the same name.
    const ArticleFields cancel = composeCancelArticle({id, original.From, original.Newsgroups},
                                                      lock, cancelId, articleDateText(now));
    QVERIFY2(session.post(cancel), qPrintable(session.lastText()));
    QCOMPARE(session.has(id), std::optional<bool>(false));
    // The cancel message is itself stored as an article and can be found under its own id.
    QCOMPARE(session.has(cancelId), std::optional<bool>(true));
}

// The first two rows have a lock but the wrong key. The third uses the right secret on an article
// that has no lock to open.
void TestCancelLock::withoutTheRightKeyTheArticleStays_data() {
    QTest::addColumn<bool>("locked");    // the original carries our lock
    QTest::addColumn<bool>("supersede"); // withdrawn by a supersede, else by a cancel
    QTest::addColumn<QByteArray>("withdrawingSecret");
    QTest::newRow("cancel with another secret's key") << true << false << OtherSecret;
    QTest::newRow("supersede with another secret's key") << true << true << OtherSecret;
    // require-auth: what no lock protects, no cancel withdraws.
    QTest::newRow("cancel of an article without lock") << false << false << Secret;
}

void TestCancelLock::withoutTheRightKeyTheArticleStays() {
    QFETCH(bool, locked);
    QFETCH(bool, supersede);
    QFETCH(QByteArray, withdrawingSecret);
    ServerSession session;
    const QString id = TestServer::uniqueMessageId(QStringLiteral("kept"));
    ArticleFields original = article(id, QStringLiteral("Stays"));
    if (locked)
        addCancelHeaders(original, CancelLock(Secret));
    QVERIFY(postOriginal(session, original));

    // In the third row this is built from Secret itself, so there the missing lock decides the
    // outcome and not the key.
    const CancelLock wrong(withdrawingSecret);
    const QString otherId = TestServer::uniqueMessageId(QStringLiteral("withdrawing"));
    ArticleFields withdrawing;
    // Both branches put a Cancel-Key into the article: addCancelHeaders does it for the supersede,
    // composeCancelArticle for the cancel.
    if (supersede) {
        withdrawing = article(otherId, QStringLiteral("Stays"));
        withdrawing.ExtraHeaders << QStringLiteral("Supersedes: ") + id;
        addCancelHeaders(withdrawing, wrong);
    } else {
        withdrawing = composeCancelArticle({id, original.From, original.Newsgroups}, wrong, otherId,
                                           articleDateText(QDateTime::currentDateTime()));
    }
    QVERIFY2(session.post(withdrawing), qPrintable(session.lastText()));
    // The server has taken the withdrawing article in, so it has judged it.
    QCOMPARE(session.has(otherId), std::optional<bool>(true));
    // A post that succeeds says nothing about the removal, so the original is asked for
    // separately.
    QCOMPARE(session.has(id), std::optional<bool>(true));
}

// No windows are used here, so the test runs without a GUI application object.
QTEST_GUILESS_MAIN(TestCancelLock)
#include "tst_cancellock.moc"
