#include "extras/Uuencode.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString Block(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace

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
};

void TestUuencode::encodesRuns_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("three letters") << QByteArray("Cat") << QStringLiteral("0V%T");
    QTest::newRow("zero is a blank") << QByteArray(3, '\0') << QStringLiteral("    ");
    QTest::newRow("all ones") << QByteArray(3, '\xff') << QStringLiteral("____");
    // Short runs are padded with blanks (code 32), not with zeros.
    QTest::newRow("one byte") << QByteArray("A") << QStringLiteral("02 @");
    QTest::newRow("two bytes") << QByteArray("AB") << QStringLiteral("04(@");
    QTest::newRow("four bytes") << QByteArray("CatA") << QStringLiteral("0V%T02 @");
}

void TestUuencode::encodesRuns() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(UuencodeBytes(bytes), text);
}

void TestUuencode::nameIsWhatFollowsTheLastSlash_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << QStringLiteral("/home/u/pics/cat.jpg")
                              << QStringLiteral("cat.jpg");
    QTest::newRow("relative") << QStringLiteral("pics/cat.jpg") << QStringLiteral("cat.jpg");
    QTest::newRow("bare") << QStringLiteral("cat.jpg") << QStringLiteral("cat.jpg");
    QTest::newRow("backslash is no separator here")
        << QStringLiteral("/tmp/a\\b.txt") << QStringLiteral("a\\b.txt");
}

void TestUuencode::nameIsWhatFollowsTheLastSlash() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(UuencodeName(path), name);
}

void TestUuencode::encodesFiles_data() {
    const QString cats = QStringLiteral("0V%T").repeated(15);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QByteArray()
                           << QStringList{QStringLiteral("begin 644 data.bin"), QStringLiteral(" "),
                                          QStringLiteral("end")};
    QTest::newRow("45 bytes") << QByteArray("Cat").repeated(15)
                              << QStringList{QStringLiteral("begin 644 data.bin"),
                                             QLatin1Char('M') + cats, QStringLiteral(" "),
                                             QStringLiteral("end")};
    QTest::newRow("50 bytes") << QByteArray("Cat").repeated(16) + "AB"
                              << QStringList{QStringLiteral("begin 644 data.bin"),
                                             QLatin1Char('M') + cats, QStringLiteral("%0V%T04(@"),
                                             QStringLiteral(" "), QStringLiteral("end")};
}

void TestUuencode::encodesFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    const UuencodeResult result = UuencodeFile(WriteFile(dir, QStringLiteral("data.bin"), bytes));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.block, Block(lines));
}

void TestUuencode::matchesGnuUuencode_data() {
    QTest::addColumn<int>("size");
    for (int size : {1, 2, 3, 44, 46, 90, 4517, 4518, 300001})
        QTest::addRow("%d bytes", size) << size;
}

// The peer writes a backquote for 0 and pads a short last group with zeros; once
// the backquote reads as a blank, every line but that last group must agree.
void TestUuencode::matchesGnuUuencode() {
    QFETCH(int, size);
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(size);
    for (char& b : bytes)
        b = char(random.bounded(256));
    // Zero bytes on purpose, where the two forms differ.
    bytes[0] = '\0';
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("random.bin"), bytes);

    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/uuencode"), {path, QStringLiteral("random.bin")});
    QVERIFY(peer.waitForFinished(60000));
    QCOMPARE(peer.exitCode(), 0);
    QStringList expected = QString::fromLatin1(peer.readAllStandardOutput())
                               .replace(QLatin1Char('`'), QLatin1Char(' '))
                               .split(QLatin1Char('\n'));
    const UuencodeResult result = UuencodeFile(path);
    QVERIFY(result.ok);
    QVERIFY(result.block.endsWith(QStringLiteral("\r\n")));
    QStringList lines = result.block.split(QStringLiteral("\r\n"));

    QCOMPARE(lines.size(), expected.size());
    QCOMPARE(lines.constFirst(), QStringLiteral("begin 644 random.bin"));
    const int lastData = int(lines.size()) - 4; // before " ", "end" and the final empty text
    if (size % 3 != 0) {
        lines[lastData].chop(4);
        expected[lastData].chop(4);
    }
    for (int i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i], expected[i]);
}

void TestUuencode::reportsProgressInLines() {
    QTemporaryDir dir;
    const qint64 size = 45 * 200000 + 7;
    const QString path = WriteFile(dir, QStringLiteral("big.bin"), QByteArray(size, 'x'));
    QList<std::pair<qint64, qint64>> calls;
    const UuencodeResult result = UuencodeFile(path, [&](qint64 done, qint64 total) {
        calls.append({done, total});
    });
    QVERIFY(result.ok);
    QCOMPARE(result.block.count(QStringLiteral("\r\n")), 200000 + 4);
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.constFirst(), std::make_pair(qint64(0), qint64(200000)));
    QCOMPARE(calls.constLast(), std::make_pair(qint64(0), qint64(200000)));
    for (const auto& [done, total] : calls)
        QVERIFY(done >= 0 && done <= total && total == 200000);
}

void TestUuencode::reportsTheSystemsTextWhenTheFileCannotBeRead() {
    QTemporaryDir dir;
    const UuencodeResult missing = UuencodeFile(dir.filePath(QStringLiteral("none.bin")));
    QVERIFY(!missing.ok);
    QVERIFY(missing.block.isEmpty());
    QVERIFY2(missing.error.contains(QStringLiteral("No such file or directory")),
             qPrintable(missing.error));

    // Opens, then fails at the first read (nothing is mapped at address 0).
    const UuencodeResult unreadable = UuencodeFile(QStringLiteral("/proc/self/mem"));
    QVERIFY(!unreadable.ok);
    QVERIFY2(unreadable.error.contains(QStringLiteral("Input/output error")),
             qPrintable(unreadable.error));
}

QTEST_GUILESS_MAIN(TestUuencode)
#include "tst_uuencode.moc"
