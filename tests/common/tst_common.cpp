/*
 * Exercises small shared helpers through their public calls: heap preparation, the per-user
 * secret, the Windows-1252 codec, time stamps, line bundling and safe file writing. The cases keep
 * no members between them: what a case needs it builds locally, and the file cases work in a
 * temporary folder that goes when they end. The codec cases read rows from a companion slot ending
 * in _data, which Qt Test calls first, and then run once per row. The heap case differs in that it
 * reads counters of the whole process, so allocations made elsewhere while it measures would count
 * too.
 */
#include "common/Cp1252.h"
#include "common/LineBundler.h"
#include "common/MemoryArena.h"
#include "common/SafeFile.h"
#include "common/TimeStamp.h"
#include "common/UserSecret.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWELL_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TARNWELL_ASAN)
// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature. The
// feature test sits in its own nested #if because a preprocessor without __has_feature could not
// parse the call on the same line as the defined() check.
constexpr bool HeapIsReplaced = true;
#else
constexpr bool HeapIsReplaced = false;
#endif

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    // A load's many small allocations find the prepared memory in the heap, so none
    // of them has to grow it (and fault fresh pages in while holding its lock).
    void preparedHeapServesTheAllocationsThatFollow() {
        if (HeapIsReplaced)
            QSKIP("the sanitizer's allocator replaces the heap");
        constexpr qint64 Bytes = 64 * 1024 * 1024;
        constexpr std::size_t TextBytes = 1100; // a body of the large bench project
        const std::atomic<bool> cancelled(false);
        const PreparedHeap prepared(Bytes, cancelled);
        // Taken after the preparation, so that the heap's growth for the prepared memory itself is
        // not counted below.
        const std::size_t heap = mallinfo2().arena;
        // Nine tenths of it: each piece takes a little more than its size.
        constexpr qint64 Used = Bytes / 10 * 9;
        // fordblks is the total of free bytes in the heap. Used is 67108864 / 10 * 9 = 60397974
        // bytes, and the remaining tenth covers malloc's own overhead per block.
        QVERIFY(mallinfo2().fordblks >= std::size_t(Used));
        std::vector<void*> texts;
        // Room for all pointers up front, so that the vector does not reallocate in the middle of
        // the measurement: 60397974 / 1100 + 1 = 54908, exactly the number of rounds the loop
        // makes.
        texts.reserve(Used / TextBytes + 1);
        for (qint64 held = 0; held < Used; held += TextBytes)
            texts.push_back(std::malloc(TextBytes));
        // Must be read before the blocks are freed: freeing can hand memory back to the system,
        // and the unsigned difference would then wrap round.
        const std::size_t grown = mallinfo2().arena - heap;
        for (void* text : texts)
            std::free(text);
        QCOMPARE(grown, std::size_t(0));
    }

    void userSecretIsMadeOnceAndOwnerOnly() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const Result<QByteArray> first = loadUserSecret(folder);
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(first.value.size(), 32);
        // Only bits for group and others are in the mask, so the comparison with empty permissions
        // says nothing about the owner's own.
        const auto groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                  QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(folder + UserSecretFileName) & groupOrOther,
                 QFileDevice::Permissions());
        // A second load from the same folder has to find the stored secret. A new one made here
        // would differ and break whatever was derived from the first.
        const Result<QByteArray> again = loadUserSecret(folder);
        QVERIFY(again.ok);
        QCOMPARE(again.value, first.value);
        QVERIFY(purposeKey(first.value, "a") != purposeKey(first.value, "b"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{UserSecretFileName});
    }
    void damagedUserSecretIsReportedNotReplaced() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        QFile file(folder + UserSecretFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not hex at all\n");
        // Closing flushes the buffered text to disk, so that loadUserSecret reads the damaged
        // content and not an empty file.
        file.close();
        const Result<QByteArray> loaded = loadUserSecret(folder);
        QVERIFY(!loaded.ok);
        QVERIFY2(loaded.error.contains(UserSecretFileName), qPrintable(loaded.error));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not hex at all\n"));
    }
    void missingFolderGivesTheReason() {
        const Result<QByteArray> loaded = loadUserSecret(QStringLiteral("/nonexistent/folder/"));
        QVERIFY(!loaded.ok);
        QVERIFY2(loaded.error.contains(QLatin1String("No such file")), qPrintable(loaded.error));
    }
    void cp1252_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc") << QByteArray("abc");
        QTest::newRow("latin") << QStringLiteral("caf\u00e9") << QByteArray("caf\xe9");
        // The literal is in two pieces because a \x escape takes in all hex digits that follow:
        // "\x805" would be one escape and not the byte 0x80 and a "5".
        QTest::newRow("euro") << QStringLiteral("\u20ac5")
                              << QByteArray("\x80"
                                            "5");
        QTest::newRow("quotes") << QStringLiteral("\u201chi\u201d") << QByteArray("\x93hi\x94");
        // Windows-1252 assigns no character to 0x81. It maps to the control character of the same
        // number and back, which the round trip of all 256 bytes relies on.
        QTest::newRow("undefined byte") << QStringLiteral("\u0081") << QByteArray("\x81");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    // Rows are checked in both directions, so a text with an unmappable character cannot go in
    // this table: its "?" would not decode to the original.
    void cp1252() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(cp1252::encode(text), bytes);
        QCOMPARE(cp1252::decode(bytes), text);
    }
    void cp1252UnmappableBecomesQuestionMark() {
        // One "?" stands for each UTF-16 unit: the Han character gives one, the emoji, a surrogate
        // pair, gives two.
        QCOMPARE(cp1252::encode(QStringLiteral("a\u4e2db\U0001F600")), QByteArray("a?b??"));
    }
    void unencodableNamesEachLostCharacterOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lost");
        QTest::newRow("all encodable") << QStringLiteral("caf\u00e9 \u20ac? ok") << QString();
        QTest::newRow("question marks only") << QStringLiteral("??") << QString();
        QTest::newRow("empty") << QString() << QString();
        // Lost characters come once each, in order of first appearance.
        QTest::newRow("cyrillic repeated")
            << QStringLiteral("\u0416\u0416a\u0431") << QStringLiteral("\u0416\u0431");
        QTest::newRow("greek and han")
            << QStringLiteral("\u03bb-\u4e2d") << QStringLiteral("\u03bb\u4e2d");
        QTest::newRow("outside 16 bits stays whole")
            << QStringLiteral("x\U0001F600y\U0001F600") << QStringLiteral("\U0001F600");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QString(QChar(0xD800));
    }
    void unencodableNamesEachLostCharacterOnce() {
        QFETCH(QString, text);
        QFETCH(QString, lost);
        QCOMPARE(cp1252::unencodable(text), lost);
        // Exactly those characters turn into "?" when written.
        QCOMPARE(cp1252::encode(text).count('?') > text.count(u'?'), !lost.isEmpty());
        const std::optional<QByteArray> exact = cp1252::encodeExactly(text);
        QCOMPARE(exact.has_value(), lost.isEmpty());
        if (exact)
            QCOMPARE(*exact, cp1252::encode(text));
    }
    void everyByteRoundTrips() {
        QByteArray all;
        // An int counter, since a char could never reach 256 and the loop would not end.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(cp1252::encode(cp1252::decode(all)), all);
    }
    void timeStamp() {
        const QDateTime when(QDate(1997, 3, 15), QTime(14, 30, 12));
        QCOMPARE(timeStamped(QStringLiteral("Connected to newsgroup host!"), when),
                 QStringLiteral("Connected to newsgroup host! 14:30:12 03-15-1997"));
        // Day and month are both small here, so this pins down month before day, and the zero
        // padding as well.
        QCOMPARE(timeStamped(QStringLiteral("x"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
                 QStringLiteral("x 03:04:05 01-02-2026"));
    }
    // The stamper's lines read as timeStamped's at the same second, the second line
    // of a second too (it reuses the first's stamp).
    void lineStamperStampsTheCurrentSecond() {
        LineStamper stamp;
        for (;;) {
            // The second is read before and after the two stamps; if both readings agree, the
            // stamps belong to it.
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            const QString first = stamp(QStringLiteral("one"));
            const QString secondLine = stamp(QStringLiteral("two"));
            if (QDateTime::currentSecsSinceEpoch() != second)
                continue; // the clock moved on in between: once more
            const QDateTime when = QDateTime::fromSecsSinceEpoch(second);
            QCOMPARE(first, timeStamped(QStringLiteral("one"), when));
            QCOMPARE(secondLine, timeStamped(QStringLiteral("two"), when));
            break;
        }
    }
    // A line after a quiet spell goes at once; those right after it wait for the
    // interval and go together; a flush sends what waits at once. Nothing is lost or
    // reordered.
    void lineBundlerSendsLinesInBundles() {
        LineBundler bundler(20);
        QSignalSpy bundles(&bundler, &LineBundler::lines);
        // The spy keeps one argument list per emission, and the signal's first argument is the
        // bundle.
        const auto bundle = [&](qsizetype i) { return bundles.at(i).at(0).toStringList(); };

        bundler.add(QStringLiteral("a"));
        QCOMPARE(bundles.size(), 1);
        QCOMPARE(bundle(0), QStringList{"a"});
        // The event loop gets no turn between these adds and the wait, so no timer in this thread
        // can fire early and split the two lines.
        bundler.add(QStringLiteral("b"));
        bundler.add(QStringLiteral("c"));
        QCOMPARE(bundles.size(), 1);
        QVERIFY(bundles.wait());
        QCOMPARE(bundle(1), (QStringList{"b", "c"}));

        bundler.add(QStringLiteral("d"));
        QCOMPARE(bundles.size(), 2); // within the interval after a bundle
        bundler.flush();
        QCOMPARE(bundles.size(), 3);
        QCOMPARE(bundle(2), QStringList{"d"});
        bundler.flush(); // nothing waits: nothing goes
        QCOMPARE(bundles.size(), 3);

        // The interval runs out with nothing held: the next line goes at once.
        QVERIFY(!bundles.wait(1000));
        bundler.add(QStringLiteral("e"));
        QCOMPARE(bundles.size(), 4);
        QCOMPARE(bundle(3), QStringList{"e"});
    }
    void safeWriteReplacesWhole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.dat"));
        QVERIFY(writeFileSafely(path, QByteArray("old content")).ok);
        // The writer has already put bytes out when it reports failure. The old content must
        // survive that, with no partial file left beside it.
        const SafeWriteResult failed = writeFileSafely(path, [](QIODevice& out) {
            out.write("partial");
            return false;
        });
        QVERIFY(!failed.ok);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old content"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.dat")});
    }
    void safeWriteOwnerOnly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("secret"));
        QVERIFY(writeFileSafely(path, QByteArray("pw"), FileAccess::OwnerOnly).ok);
        const auto perms = QFile::permissions(path);
        QVERIFY(perms & QFileDevice::ReadOwner);
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
    }
    void safeWriteIntoMissingFolderFails() {
        QTemporaryDir dir;
        const SafeWriteResult r = writeFileSafely(dir.filePath(QStringLiteral("no/such/f")), "x");
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }
};

// Creates a QCoreApplication without a GUI, which gives the bundler case the event loop its wait
// needs.
QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
