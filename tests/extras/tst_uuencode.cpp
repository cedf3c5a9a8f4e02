/*
 * Checks uuencoding at three levels: a run of bytes turned into characters, a file turned into a
 * block delivered in pieces, and a block appended to a message body. The file tests write a
 * temporary file, run it through the encoder and compare the collected block and the result flags
 * with hand-worked lines or with the output of the system's uuencode. The result tells failure and
 * stop apart: an error text for the one, a stopped flag with no text for the other.
 */
#include "extras/Uuencode.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Ends the last line with CRLF too, since the final line of a block is terminated like those
// before it.
QString block(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The whole block of a file, collected from the pieces.
struct Encoded {
    UuencodeResult result;
    QByteArray block;
    // Counts the calls of the sink, so a test can tell that nothing was delivered at all.
    int pieces = 0;
};

Encoded Encode(const QString& path, const UuencodeProgress& progress = {},
               const std::atomic<bool>* stop = nullptr) {
    Encoded e;
    // The sink holds e by reference and copies the bytes of each view, so block stays valid after
    // the run. Joining the pieces hides where they were split, and no test depends on their size.
    e.result = UuencodeFile(
        path,
        [&e](QByteArrayView piece) {
            e.block += piece;
            ++e.pieces;
        },
        progress, stop);
    return e;
}

} // namespace

// Qt Test runs the private slots in the order declared, and a test with a _data slot once per row
// of it.
class TestUuencode : public QObject {
    Q_OBJECT
private slots:
    void encodesRuns_data();
    void encodesRuns();
    void nameIsWhatFollowsTheLastSlash_data();
    void nameIsWhatFollowsTheLastSlash();
    void encodesFiles_data();
    void encodesFiles();
    void matchesGnuUuencode_data();
    void matchesGnuUuencode();
    void reportsProgressInLines();
    void reportsTheSystemsTextWhenTheFileCannotBeRead();
    void stopEndsItEarly();
    void appendsTheBlockOnALineOfItsOwn_data();
    void appendsTheBlockOnALineOfItsOwn();
    void namesTheFileInUtf8();
};

void TestUuencode::encodesRuns_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    // Cat is 43 61 74 in hex. Cut into groups of six bits that is 16, 54, 5 and 52, and adding 32
    // gives the characters 0, V, % and T.
    QTest::newRow("three letters") << QByteArray("Cat") << QStringLiteral("0V%T");
    // A group of zero plus 32 would be a blank, so a backquote is written in its place.
    QTest::newRow("zero is a backquote") << QByteArray(3, '\0') << QStringLiteral("````");
    // Six set bits are 63, and 63 + 32 = 95 is the underscore, the highest character the encoding
    // gives.
    QTest::newRow("all ones") << QByteArray(3, '\xff') << QStringLiteral("____");
    // Short runs are padded with zero bytes, never with blanks.
    QTest::newRow("one byte") << QByteArray("A") << QStringLiteral("00``");
    // 41 42 in hex, padded with a zero byte, splits into 16, 20, 8 and 0. Nothing here marks the
    // padding; in a file the length character of the line tells how many bytes count.
    QTest::newRow("two bytes") << QByteArray("AB") << QStringLiteral("04(`");
    QTest::newRow("four bytes") << QByteArray("CatA") << QStringLiteral("0V%T00``");
}

void TestUuencode::encodesRuns() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(uuencodeBytes(bytes), text);
}

void TestUuencode::nameIsWhatFollowsTheLastSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << QStringLiteral("/home/u/pics/cat.jpg")
                              << QStringLiteral("cat.jpg");
    QTest::newRow("relative") << QStringLiteral("pics/cat.jpg") << QStringLiteral("cat.jpg");
    QTest::newRow("bare") << QStringLiteral("cat.jpg") << QStringLiteral("cat.jpg");
    // A backslash is an ordinary character of a file name on this platform, so it stays in the
    // name.
    QTest::newRow("backslash is no separator here")
        << QStringLiteral("/tmp/a\\b.txt") << QStringLiteral("a\\b.txt");
}

void TestUuencode::nameIsWhatFollowsTheLastSlash() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(uuencodeName(path), name);
}

void TestUuencode::encodesFiles_data() {
    const QString cats = QStringLiteral("0V%T").repeated(15);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // Even an empty file gets its begin line, the zero-length line and the end line.
    QTest::newRow("empty") << QByteArray()
                           << QStringList{QStringLiteral("begin 644 data.bin"), QStringLiteral("`"),
                                          QStringLiteral("end")};
    // M is 32 + 45 = 77, the length character of a full line. A size that is an exact multiple of
    // 45 must not leave an extra data line.
    QTest::newRow("45 bytes") << QByteArray("Cat").repeated(15)
                              << QStringList{QStringLiteral("begin 644 data.bin"),
                                             QLatin1Char('M') + cats, QStringLiteral("`"),
                                             QStringLiteral("end")};
    // 48 + 2 bytes make one full line and 5 left over: 32 + 5 = 37 is the %, then come Cat and AB,
    // the latter padded to a group.
    QTest::newRow("50 bytes") << QByteArray("Cat").repeated(16) + "AB"
                              << QStringList{QStringLiteral("begin 644 data.bin"),
                                             QLatin1Char('M') + cats, QStringLiteral("%0V%T04(`"),
                                             QStringLiteral("`"), QStringLiteral("end")};
}

void TestUuencode::encodesFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const Encoded e = Encode(writeTestFile(dir, QStringLiteral("data.bin"), bytes));
    QVERIFY2(e.result.ok, qPrintable(e.result.error));
    QCOMPARE(QString::fromLatin1(e.block), block(lines));
    // The 8 is the length of data.bin. In the 50-byte row the lines take 20, 63, 11, 3 and 5
    // characters with their CRLF, 102 in all, and the predicted length must match exactly.
    QCOMPARE(qint64(e.block.size()), uuencodedLength(bytes.size(), 8));
}

void TestUuencode::matchesGnuUuencode_data() {
    QTest::addColumn<int>("size");
    for (int size : {1, 2, 3, 44, 46, 90, 4517, 4518, 300001})
        QTest::addRow("%d bytes", size) << size;
}

// Apart from the CR before every LF, our block is byte for byte the peer's.
void TestUuencode::matchesGnuUuencode() {
    QFETCH(int, size);
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded with the size, so a failing row repeats with the same bytes.
    QRandomGenerator random(size);
    for (char& b : bytes)
        b = char(random.bounded(256));
    // Zero bytes on purpose, where the backquote shows.
    bytes[0] = '\0';
    QTemporaryDir dir;
    const QString path = writeTestFile(dir, QStringLiteral("random.bin"), bytes);
    // Both begin lines have to read 644, and the mode of a new file would otherwise depend on the
    // umask.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                    QFile::ReadOther); // the peer writes the file's mode

    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/uuencode"), {path, QStringLiteral("random.bin")});
    // Fails as well when the peer could not be started.
    QVERIFY(peer.waitForFinished(60000));
    QCOMPARE(peer.exitCode(), 0);
    const QByteArray expected = peer.readAllStandardOutput();
    const Encoded e = Encode(path);
    QVERIFY(e.result.ok);
    QByteArray lines = e.block;
    // Counted before the replacement, which would hide a line break that lacks its CR.
    QCOMPARE(lines.count("\r\n"), expected.count('\n'));
    QCOMPARE(lines.replace("\r\n", "\n"), expected);
}

void TestUuencode::reportsProgressInLines() {
    QTemporaryDir dir;
    // 200000 full lines and a rest of 7 bytes. Progress counts full lines only, so the total is
    // 200000, not 200001.
    const qint64 size = 45 * 200000 + 7;
    const QString path = writeTestFile(dir, QStringLiteral("big.bin"), QByteArray(size, 'x'));
    QList<std::pair<qint64, qint64>> calls;
    const Encoded e = Encode(path, [&](qint64 done, qint64 total) { calls.append({done, total}); });
    QVERIFY(e.result.ok);
    // The 4 are the begin line, the short line of 7 bytes, the zero-length line and the end line.
    QCOMPARE(e.block.count("\r\n"), 200000 + 4);
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.constFirst(), std::make_pair(qint64(0), qint64(200000)));
    // The last report goes back to 0 instead of ending at the total.
    QCOMPARE(calls.constLast(), std::make_pair(qint64(0), qint64(200000)));
    for (const auto& [done, total] : calls)
        QVERIFY(done >= 0 && done <= total && total == 200000);
}

void TestUuencode::reportsTheSystemsTextWhenTheFileCannotBeRead() {
    QTemporaryDir dir;
    const Encoded missing = Encode(dir.filePath(QStringLiteral("none.bin")));
    QVERIFY(!missing.result.ok);
    // A file that cannot be opened is an error and not a stop, and the sink gets nothing.
    QVERIFY(!missing.result.stopped);
    QCOMPARE(missing.pieces, 0);
    QVERIFY2(missing.result.error.contains(QStringLiteral("No such file or directory")),
             qPrintable(missing.result.error));

    // Opens, then fails at the first read (nothing is mapped at address 0).
    const Encoded unreadable = Encode(QStringLiteral("/proc/self/mem"));
    QVERIFY(!unreadable.result.ok);
    QVERIFY2(unreadable.result.error.contains(QStringLiteral("Input/output error")),
             qPrintable(unreadable.result.error));
    const UuencodedBody body =
        appendUuencodedFile(QStringLiteral("kept"), QStringLiteral("/proc/self/mem"));
    QVERIFY(!body.result.ok);
    // A failed append returns an empty body, not the text passed in, so a caller has to look at ok
    // before it uses the body.
    QVERIFY(body.body.isEmpty());
}

void TestUuencode::stopEndsItEarly() {
    QTemporaryDir dir;
    const QString path =
        writeTestFile(dir, QStringLiteral("big.bin"), QByteArray(45 * 100000, 'x'));
    std::atomic<bool> stop{false};
    // Set from the progress report, as a Stop button on another thread would.
    const Encoded e = Encode(
        path, [&](qint64, qint64) { stop = true; }, &stop);
    QVERIFY(!e.result.ok);
    QVERIFY(e.result.stopped);
    QVERIFY(e.result.error.isEmpty());
    // The block was cut off, so it must not look complete.
    QVERIFY(!e.block.endsWith("end\r\n"));

    // The flag is still set from the run above, so this call meets it as true from the start.
    const UuencodedBody body = appendUuencodedFile(QStringLiteral("kept"), path, {}, &stop);
    QVERIFY(body.result.stopped);
    QVERIFY(body.body.isEmpty());
}

void TestUuencode::appendsTheBlockOnALineOfItsOwn_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("before");
    // With no text before it the block starts at once, without a blank line.
    QTest::newRow("empty body") << QString() << QString();
    QTest::newRow("ends with a line break")
        << QStringLiteral("See:\r\n") << QStringLiteral("See:\r\n");
    QTest::newRow("no final line break") << QStringLiteral("See:") << QStringLiteral("See:\r\n");
    QTest::newRow("a character the project file cannot hold")
        << QStringLiteral("\u03a9") << QStringLiteral("\u03a9\r\n");
}

void TestUuencode::appendsTheBlockOnALineOfItsOwn() {
    QFETCH(QString, body);
    QFETCH(QString, before);
    QTemporaryDir dir;
    const QString path = writeTestFile(dir, QStringLiteral("cat.bin"), "Cat");
    const UuencodedBody made = appendUuencodedFile(body, path);
    QVERIFY(made.result.ok);
    // The # is 32 + 3, the length character for the three bytes of Cat.
    QCOMPARE(made.body.toString(),
             before + QStringLiteral("begin 644 cat.bin\r\n#0V%T\r\n`\r\nend\r\n"));
}

void TestUuencode::namesTheFileInUtf8() {
    QTemporaryDir dir;
    const QString name = QStringLiteral("caf\u00e9 \u20ac.bin");
    const QString path = writeTestFile(dir, name, "Cat");
    const Encoded e = Encode(path);
    // The name has 10 characters but 13 bytes in UTF-8. The block carries the bytes, while the
    // text of the body below has the characters again.
    QVERIFY(e.block.startsWith("begin 644 " + name.toUtf8() + "\r\n"));
    const UuencodedBody made = appendUuencodedFile(QString(), path);
    QVERIFY(made.body.toString().startsWith(QStringLiteral("begin 644 ") + name +
                                            QStringLiteral("\r\n")));
}

// Needs no GUI application, as no test here opens a window.
QTEST_GUILESS_MAIN(TestUuencode)
#include "tst_uuencode.moc"
