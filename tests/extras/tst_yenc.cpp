// yEnc encoding, the plan of a file's parts and the NZB index, without a server.
#include "extras/FileParts.h"
#include "extras/Nzb.h"
#include "extras/Yenc.h"
#include "nntp/ArticleFields.h"
#include "nntp/NntpArticle.h"
#include "support/TestFiles.h"
#include "support/YencCheck.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The input byte whose encoding (b + 42) is the character c.
char byteFor(char c) {
    // The subtraction runs on an int from 0 to 255 and wraps when cast back to char. A NUL gives 0
    // - 42, stored as 0xD6, and adding 42 to that wraps round to 0 again. The uchar cast keeps
    // characters such as 0xA0 from starting out negative.
    return char(uchar(c) - 42);
}

// One call with the last-piece flag set, so the encoder also ends an unfinished line with CR LF.
// Tests that feed pieces compare themselves with this result.
QByteArray encodeWhole(const QByteArray& bytes, YencEscapes escapes = YencEscapes::Standard) {
    YencEncoder encoder(escapes);
    QByteArray out;
    encoder.encode(bytes, out, true);
    return out;
}

// Part number and total of 0 make this a block without parts: no =ypart line, and a trailer with
// crc32 instead of pcrc32. The CRC is taken over the raw data, not over its encoding.
QByteArray singleBlock(const QByteArray& data, YencEscapes escapes = YencEscapes::Standard) {
    YencBlock block{"f.bin", data.size(), 0, 0, 0, data.size()};
    return yencHeader(block) + encodeWhole(data, escapes) + yencTrailer(block, crc32Of(data));
}

} // namespace

// Qt Test calls each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name, once before its rows run. Each test makes its own data and its own
// temporary folder, so none depends on the order of the others.
class TestYenc : public QObject {
    Q_OBJECT
private slots:
    void crc32MatchesTheCheckValues() {
        // With no input the register still holds its start value of all ones, and the final
        // inversion turns that into 0.
        QCOMPARE(crc32Of(""), 0u);
        // The published check value of CRC-32 for these nine digits; it ties the code to the
        // standard and not just to itself.
        QCOMPARE(crc32Of("123456789"), 0xCBF43926u);
        QCOMPARE(crc32Text(0xCBF43926u), QByteArray("cbf43926"));
        // The text is padded to eight lower-case digits, so a small CRC keeps its leading zeros.
        QCOMPARE(crc32Text(0x1u), QByteArray("00000001"));
        // Every length around the folding's steps of 16 and 64, at every start
        // within 16, against the definition bit by bit.
        const QByteArray random = randomBytes(400, 8);
        // The slow reference: the register starts as all ones, takes each byte at its low end,
        // shifts right eight times and is inverted at the end. 0xEDB88320 is the CRC-32 polynomial
        // with its bits reversed, which goes with shifting right.
        auto bitwise = [](QByteArrayView bytes) {
            quint32 crc = 0xFFFFFFFFu;
            for (const char b : bytes) {
                crc ^= uchar(b);
                for (int k = 0; k < 8; ++k)
                    crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
            }
            return ~crc;
        };
        for (qsizetype length = 0; length <= 300; ++length) {
            // The starts are 0, 5, 10 and 15. The furthest slice ends at 15 + 300 = 315, inside
            // the 400 random bytes, as sliced() requires.
            for (qsizetype start = 0; start < 16; start += 5) {
                const QByteArrayView bytes = QByteArrayView(random).sliced(start, length);
                QCOMPARE(crc32Of(bytes), bitwise(bytes));
            }
        }
        // Fed in uneven pieces, the same as at once.
        const QByteArray bytes = randomBytes(10'001, 3);
        Crc32 pieces;
        // Pieces are 7 to 19 bytes long: 7 at offset 0, 14 at offset 7, 15 at offset 21. The step
        // and the length passed to sliced() must stay the same expression, or bytes would be
        // skipped or fed twice. qMin cuts the last piece at the end of the data.
        for (qsizetype at = 0; at < bytes.size(); at += 7 + at % 13)
            pieces.update(
                QByteArrayView(bytes).sliced(at, qMin<qsizetype>(7 + at % 13, bytes.size() - at)));
        QCOMPARE(pieces.value(), crc32Of(bytes));
    }

    void escapesWhereTheFormatSays_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("encoded");
        const QByteArray x(1, byteFor('x'));
        // An escape is "=" followed by the encoded character plus 64: 0 becomes "@", 10 becomes
        // "J", 13 becomes "M" and 61 becomes "}".
        QTest::newRow("NUL LF CR = anywhere")
            << x + byteFor('\0') + byteFor('\n') + byteFor('\r') + byteFor('=') + x
            << QByteArray("x=@=J=M=}x\r\n");
        // 46 + 64 = 110, which is "n". A bare dot at the start of a line would collide with NNTP's
        // dot-stuffing.
        QTest::newRow("dot, blank, TAB at a line's start")
            << QByteArray(1, byteFor('.')) << QByteArray("=n\r\n");
        QTest::newRow("blank at the start")
            << QByteArray(1, byteFor(' ')) + x << QByteArray("=`x\r\n");
        // The line holds only two characters, but the data ends here, so the TAB would stand right
        // before the line break. It is escaped as in a full line's last column: 9 + 64 = 73, "I".
        QTest::newRow("TAB at the data's end") << x + byteFor('\t') << QByteArray("x=I\r\n");
        // Away from both ends of the line the same three characters go out as they are.
        QTest::newRow("dot, blank, TAB inside a line")
            << x + byteFor('.') + byteFor(' ') + byteFor('\t') + x << QByteArray("x. \tx\r\n");
        // 127 plain characters, then a blank in the last column.
        QTest::newRow("blank in the last column")
            << QByteArray(127, byteFor('x')) + byteFor(' ') + x
            << QByteArray(127, 'x') + "=`\r\nx\r\n";
        // An escape pair that crosses the limit stays on its line: 129 characters.
        QTest::newRow("escape in the last column")
            << QByteArray(127, byteFor('x')) + byteFor('=') + x
            << QByteArray(127, 'x') + "=}\r\nx\r\n";
        // The line break that the full line brings and the one that ends the data are the same
        // one: no empty second line follows.
        QTest::newRow("exactly one line")
            << QByteArray(128, byteFor('x')) << QByteArray(128, 'x') + "\r\n";
        // Without data the last-piece flag adds no line break, so the trailer can follow the
        // header directly.
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void escapesWhereTheFormatSays() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, encoded);
        QCOMPARE(encodeWhole(bytes), encoded);
    }

    void textBoxFormAlsoEscapesTheNoBreakSpace() {
        // 0xA0 is the no-break space in Latin-1 and Windows-1252. Its escaped form is 0xA0 + 64 =
        // 0xE0.
        const QByteArray nbsp(1, byteFor(char(0xA0)));
        const QByteArray x(1, byteFor('x'));
        QCOMPARE(encodeWhole(x + nbsp + x), QByteArray("x\xA0x\r\n"));
        QCOMPARE(encodeWhole(x + nbsp + x, YencEscapes::TextBox), QByteArray("x=\xE0x\r\n"));
    }

    void anyInputInAnyPiecesDecodesBack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("piece");
        // The sizes lie on and around 16 and the line length of 128, where a block or a line is
        // just short, just full or just begun.
        for (const int size : {1, 15, 16, 17, 127, 128, 129, 4096, 100'003}) {
            QTest::addRow("random %d", size) << randomBytes(size, size) << size;
            // Seven divides neither 16 nor 128, so pieces end at changing columns. For 100'003
            // bytes the last piece is a single byte.
            QTest::addRow("random %d in pieces of 7", size) << randomBytes(size, size) << 7;
        }
        // Mostly critical: the fast path and the byte-by-byte one take turns.
        QByteArray critical;
        // Two of three bytes come from the eight critical characters. Every third is char(i) with
        // i a multiple of 3, which passes through all 256 byte values as i grows. The literal is
        // indexed directly because it begins with a NUL, which would end it as a C string.
        for (int i = 0; i < 20'000; ++i)
            critical += i % 3 ? byteFor("\0\n\r=. \t\xA0"[i % 8]) : char(i);
        QTest::newRow("critical") << critical << 333;
    }

    // Whole or in pieces, the same lines, and each keeps the rules (the strict reader
    // checks lengths, escapes at a line's ends, and bare line breaks).
    void anyInputInAnyPiecesDecodesBack() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, piece);
        for (const YencEscapes escapes : {YencEscapes::Standard, YencEscapes::TextBox}) {
            const QByteArray whole = encodeWhole(bytes, escapes);
            YencEncoder encoder(escapes);
            QByteArray pieces;
            for (qsizetype at = 0; at < bytes.size(); at += piece) {
                const qsizetype n = qMin<qsizetype>(piece, bytes.size() - at);
                // Only the piece that reaches the end of the data carries the last-piece flag. Set
                // earlier, it would end a line in the middle, and the result would differ from the
                // whole encoding.
                encoder.encode(QByteArrayView(bytes).sliced(at, n), pieces, at + n == bytes.size());
            }
            QCOMPARE(pieces, whole);
            // Callers can size a buffer by this bound, so it has to hold for the input heavy with
            // escapes too.
            QVERIFY(whole.size() <= YencEncoder::maxEncodedSize(bytes.size()));
            const DecodedYenc decoded = decodeYencBlock(singleBlock(bytes, escapes));
            QVERIFY2(decoded.ok, qPrintable(decoded.error));
            QCOMPARE(decoded.data, bytes);
            if (escapes == YencEscapes::TextBox)
                QVERIFY(!whole.contains('\xA0'));
        }
    }

    void headerAndTrailerLines() {
        // Number and total of 0 mean a file in one block, so the header leaves out part, total and
        // the =ypart line.
        YencBlock whole{"my file.bin", 300, 0, 0, 0, 300};
        QCOMPARE(yencHeader(whole), QByteArray("=ybegin line=128 size=300 name=my file.bin\r\n"));
        QCOMPARE(yencTrailer(whole, 0xABCDEF12), QByteArray("=yend size=300 crc32=abcdef12\r\n"));
        // The offset in the block counts from 0, the =ypart line from 1 with its end included:
        // offset 100 and 100 bytes become begin=101 and end=200. The header's size stays that of
        // the whole file, 300, while the trailer's is the part's 100.
        YencBlock part{"f.bin", 300, 2, 3, 100, 100};
        QCOMPARE(yencHeader(part), QByteArray("=ybegin part=2 total=3 line=128 size=300 "
                                              "name=f.bin\r\n=ypart begin=101 end=200\r\n"));
        QCOMPARE(yencTrailer(part, 0x12), QByteArray("=yend size=100 part=2 pcrc32=00000012\r\n"));
        part.number = 3;
        // The optional third argument is the whole file's CRC, added after the part's own.
        QCOMPARE(yencTrailer(part, 0x12, 0x34),
                 QByteArray("=yend size=100 part=3 pcrc32=00000012 crc32=00000034\r\n"));
    }

    // The file streams through in pieces of a fixed size, and a failure or a stop
    // ends it with its reason.
    void fileStreamsThroughABoundedBuffer() {
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(300'000, 5);
        const QString path = writeTestFile(dir, QStringLiteral("big.bin"), bytes);
        QByteArray block;
        qsizetype largest = 0;
        const YencodeResult result = YencodeFile(path, "big.bin", [&](QByteArrayView piece) {
            block += piece;
            largest = qMax(largest, piece.size());
        });
        QVERIFY(result.ok);
        QCOMPARE(result.crc, crc32Of(bytes));
        // The callback never gets more than the encoding of 64 KiB of input at once, however large
        // the file is.
        QVERIFY(largest <= YencEncoder::maxEncodedSize(64 * 1024));
        // The joined pieces are a complete block with header and trailer, equal to one made in
        // memory except for the name.
        QCOMPARE(block, singleBlock(bytes).replace("name=f.bin", "name=big.bin"));

        const YencodeResult missing =
            YencodeFile(dir.filePath(QStringLiteral("gone")), "gone", [](QByteArrayView) {});
        // A failure and a stop both leave ok false; stopped tells them apart, and only a failure
        // is expected to bring the system's reason.
        QVERIFY(!missing.ok && !missing.stopped);
        QVERIFY2(missing.error.contains(QStringLiteral("No such file")), qPrintable(missing.error));
        // Shorter than the size asked for: the file changed under the encoder.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        YencEncoder encoder;
        // Asking for one byte more than the file holds makes the read end early, as if the file
        // had shrunk after its size was taken.
        const YencodeResult shorter =
            yencodeRange(file, bytes.size() + 1, encoder, [](QByteArrayView) {});
        QVERIFY(!shorter.ok);
        QCOMPARE(shorter.error, FileChangedText(QStringLiteral("big.bin")));
        // The flag is set before the call, so the outcome doesn't depend on timing between
        // threads.
        std::atomic<bool> stop{true};
        const YencodeResult stopped = YencodeFile(
            path, "big.bin", [](QByteArrayView) {}, YencEscapes::Standard, {}, &stop);
        QVERIFY(!stopped.ok && stopped.stopped);
    }

    // A plan's parts cover the file in order, each body a block of its range read
    // from the file, the last with the whole file's CRC.
    void planSplitsTheFileIntoParts() {
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(2'500, 9);
        const QString path = writeTestFile(dir, QStringLiteral("sched.pdf"), bytes);
        // 2,500 bytes at 1,000 a part give parts of 1,000, 1,000 and 500.
        const Result<FilePlan> plan = planFileParts(path, 1000);
        QVERIFY2(plan.ok, qPrintable(plan.error));
        QCOMPARE(plan.value.partCount(), 3);
        QCOMPARE(plan.value.crc, crc32Of(bytes));
        QCOMPARE(plan.value.size, bytes.size());
        QCOMPARE(partSubject(QStringLiteral("Week 12"), plan.value, 2),
                 QStringLiteral("Week 12 \"sched.pdf\" yEnc (2/3)"));
        // With no text in front, the subject begins at the quoted name, without a leading blank.
        QCOMPARE(partSubject(QString(), plan.value, 3), QStringLiteral("\"sched.pdf\" yEnc (3/3)"));
        for (int p = 1; p <= 3; ++p) {
            const FilePart part = partOf(plan.value, p);
            QCOMPARE(part.begin, (p - 1) * 1000);
            QCOMPARE(part.size, p < 3 ? 1000 : 500);
            const Result<QByteArray> body = partBody(plan.value, p);
            QVERIFY2(body.ok, qPrintable(body.error));
            const DecodedYenc decoded = decodeYencBlock(body.value);
            QVERIFY2(decoded.ok, qPrintable(decoded.error));
            QCOMPARE(decoded.data, bytes.mid(part.begin, part.size));
            QCOMPARE(decoded.begin.value("part"), QByteArray::number(p));
            QCOMPARE(decoded.begin.value("total"), QByteArray("3"));
            QCOMPARE(decoded.begin.value("size"), QByteArray("2500"));
            QCOMPARE(decoded.begin.value("name"), QByteArray("sched.pdf"));
            // Part 2 starts at offset 1000 and holds 1,000 bytes, so its line reads begin=1001
            // end=2000.
            QCOMPARE(decoded.part.value("begin"), QByteArray::number(part.begin + 1));
            QCOMPARE(decoded.part.value("end"), QByteArray::number(part.begin + part.size));
            QCOMPARE(decoded.end.value("pcrc32"), crc32Text(crc32Of(decoded.data)));
            // Parts 1 and 2 carry no crc32 field, and value() then returns an empty array.
            QCOMPARE(decoded.end.value("crc32"), p == 3 ? crc32Text(crc32Of(bytes)) : QByteArray());
            // Made again, the same bytes.
            QCOMPARE(partBody(plan.value, p).value, body.value);
        }
        // Parts count from 1 to partCount(); a number outside gives an error, not an empty body.
        QVERIFY(!partBody(plan.value, 4).ok);
        QVERIFY(!partBody(plan.value, 0).ok);

        // An empty file still gets one part, so there is something to post. Its range is written
        // as begin=1 end=0, and both CRCs are 0.
        const Result<FilePlan> empty =
            planFileParts(writeTestFile(dir, QStringLiteral("empty"), {}), 1000);
        QVERIFY(empty.ok);
        QCOMPARE(empty.value.partCount(), 1);
        QCOMPARE(partBody(empty.value, 1).value,
                 QByteArray("=ybegin part=1 total=1 line=128 size=0 name=empty\r\n=ypart begin=1 "
                            "end=0\r\n=yend size=0 part=1 pcrc32=00000000 crc32=00000000\r\n"));
        QVERIFY(!planFileParts(dir.filePath(QStringLiteral("missing")), 1000).ok);
        QVERIFY(!planFileParts(path, 0).ok);
    }

    // A file that changed after planning gives no body: a retry never sends other
    // bytes under the same Message-ID.
    void changedFileGivesNoBody() {
        QTemporaryDir dir;
        QByteArray bytes = randomBytes(2'000, 4);
        const QString path = writeTestFile(dir, QStringLiteral("f.bin"), bytes);
        const Result<FilePlan> plan = planFileParts(path, 1000);
        QVERIFY(plan.ok);
        // Taken before the file is written again, so that the old time can be put back and neither
        // size nor time gives the change away.
        const QDateTime modified = QFileInfo(path).lastModified();
        bytes[1500] = char(bytes[1500] ^ 1); // same size, time put back
        writeTestFile(dir, QStringLiteral("f.bin"), bytes);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        // Offset 1500 lies in part 2 (1000 to 1999). Part 1 still matches the plan and is given
        // out; only the part with the changed byte is refused.
        QVERIFY(partBody(plan.value, 1).ok);
        const Result<QByteArray> changed = partBody(plan.value, 2);
        QVERIFY(!changed.ok);
        QVERIFY2(changed.error.contains(QStringLiteral("has changed since")),
                 qPrintable(changed.error));
        // Four bytes more leave part 1's own range as it was a moment ago, yet the file no longer
        // fits the plan, so even that part is refused.
        writeTestFile(dir, QStringLiteral("f.bin"), bytes + "more");
        QVERIFY(!partBody(plan.value, 1).ok);
    }

    void planTextRoundTripsAndRefusesDamage() {
        QTemporaryDir dir;
        const QString path = writeTestFile(dir, QStringLiteral("f.bin"), randomBytes(2'500, 2));
        const FilePlan plan = planFileParts(path, 1000).value;
        const Result<FilePlan> back = FilePlan::fromText(plan.toText());
        QVERIFY2(back.ok, qPrintable(back.error));
        QVERIFY(back.value == plan);
        QCOMPARE(partIdentity(back.value, 2), partIdentity(plan, 2));
        QVERIFY(partIdentity(plan, 2) != partIdentity(plan, 3));

        QByteArray oneCrcShort = plan.toText();
        // Takes the third CRC out together with the comma before it, leaving two CRCs for a plan
        // of three parts. The replacement relies on the exact text of the plan: if that changed,
        // nothing would be replaced and the check below would fail.
        oneCrcShort.replace(',' + QByteArray('"' + crc32Text(plan.partCrcs[2]) + '"'), "");
        for (const QByteArray& damaged :
             {QByteArray(), QByteArray("{}"), plan.toText().left(40), oneCrcShort,
              QByteArray(plan.toText()).replace("\"partBytes\":\"1000\"", "\"partBytes\":\"0\"")})
            QVERIFY2(!FilePlan::fromText(damaged).ok, damaged.constData());
    }

    // The index validates against the NZB 1.1 DTD and lists exactly the parts given,
    // their ids without brackets; it is written through the safe write.
    void nzbListsTheAcceptedParts() {
        QTemporaryDir dir;
        NzbFile file;
        file.poster = QStringLiteral("Tester <tester@example.test>");
        file.date = QDateTime::fromSecsSinceEpoch(1'800'000'000);
        // The quotes and the ampersand have to be escaped in an XML attribute; the comparison
        // after reading shows that they come back unchanged.
        file.subject = QStringLiteral("Week \"sched & co.pdf\" yEnc (1/3)");
        file.groups = {QStringLiteral("local.test"), QStringLiteral("local.test2")};
        // Part 2 is left out on purpose: the index must neither invent it nor renumber part 3. One
        // id has angle brackets and one has none, and both must come out bare.
        file.segments = {{700'123, 1, QStringLiteral("<a.1@example.test>")},
                         {5'000, 3, QStringLiteral("b.3@example.test")}};
        const QString path = nzbPathBeside(dir.filePath(QStringLiteral("sched.pdf")));
        QCOMPARE(path, dir.filePath(QStringLiteral("sched.pdf.nzb")));
        QVERIFY(writeNzbFile(path, file).ok);

        QProcess xmllint;
        // Needs xmllint on the machine. TARNWELL_SOURCE_DIR must be a string literal, since it is
        // joined to the path at compile time.
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"),
                       QStringLiteral(TARNWELL_SOURCE_DIR "/tests/extras/nzb-1.1.dtd"), path});
        // -1 waits without a time limit. The result is false if the program could not be started,
        // so a machine without it fails here.
        QVERIFY(xmllint.waitForFinished(-1));
        QVERIFY2(xmllint.exitCode() == 0, xmllint.readAllStandardError().constData());

        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&saved);
        QStringList groups, segments;
        QString subject, poster, date;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // A copy of the attributes, still valid after readElementText() has moved the reader
            // on to the end tag.
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("file")) {
                subject = a.value(QLatin1String("subject")).toString();
                poster = a.value(QLatin1String("poster")).toString();
                date = a.value(QLatin1String("date")).toString();
            } else if (xml.name() == QLatin1String("group")) {
                groups << xml.readElementText();
            } else if (xml.name() == QLatin1String("segment")) {
                segments << a.value(QLatin1String("bytes")).toString() + u' ' +
                                a.value(QLatin1String("number")).toString() + u' ' +
                                xml.readElementText();
            }
        }
        // The loop also ends at a parse error, so without this check a damaged file would look
        // like a short one.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(subject, file.subject);
        QCOMPARE(poster, file.poster);
        QCOMPARE(date, QStringLiteral("1800000000"));
        QCOMPARE(groups, file.groups);
        QCOMPARE(segments, (QStringList{QStringLiteral("700123 1 a.1@example.test"),
                                        QStringLiteral("5000 3 b.3@example.test")}));

        // Nothing accepted: no index, and an old one stays.
        file.segments.clear();
        // The refusal has to come before the file is touched, as the index from the first write
        // must survive it.
        QVERIFY(!writeNzbFile(path, file).ok);
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // A body that carries a block goes on the wire as its single-byte bytes, never
    // as UTF-8 and never quoted-printable; other bodies as before.
    void yencBodyGoesOutByteForByte() {
        ArticleFields fields;
        fields.From = QStringLiteral("a@example.test");
        fields.Newsgroups = QStringLiteral("local.test");
        fields.Subject = QStringLiteral("s");
        // The euro sign becomes 0x80, its place in Windows-1252; Latin-1 has no such character.
        // The run of 1,200 characters makes a line longer than the 998 that mail and news formats
        // allow, which ordinary text could not keep without an encoding.
        const QString block = QStringLiteral("=ybegin line=128 size=2 name=x\r\n\u00e9\u20ac") +
                              QString(1200, u'x') + QStringLiteral("\r\n=yend size=2\r\n");
        // The block is recognised at the very start of the body and also after a line of ordinary
        // text.
        for (const QString& lead : {QString(), QStringLiteral("See:\r\n")}) {
            fields.Body = lead + block;
            const QByteArray article = NntpArticle::composeArticle(fields, QStringLiteral("t"));
            QVERIFY(article.endsWith(lead.toLatin1() +
                                     "=ybegin line=128 size=2 name=x\r\n\xe9\x80" +
                                     QByteArray(1200, 'x') + "\r\n=yend size=2\r\n"));
            QVERIFY(!article.contains("quoted-printable"));
        }
        // Text that only talks about yEnc stays text.
        for (const QString& text : {QStringLiteral("text =ybegin line=1 size=1 name=x \u00e9"),
                                    QStringLiteral("about\r\n=ybegin lines in \u00e9")}) {
            fields.Body = text;
            // In the first text =ybegin stands in the middle of a line; in the second it starts a
            // line but has no fields after it. Neither counts as a block, so the last character
            // goes out as UTF-8, in two bytes.
            QVERIFY(NntpArticle::composeArticle(fields, QStringLiteral("t")).endsWith("\xc3\xa9"));
        }
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestYenc)
#include "tst_yenc.moc"
