/*
 * Checks that rich text survives being written as RTF and read back, that hand-written RTF is read
 * as expected, and that the notepad file keeps notes on disk. The helpers fmt and para build
 * documents compactly, and describe flattens a document into one string, so a mismatch shows as
 * two readable texts. The data functions run before their tests and hand over one row at a time,
 * through columns whose names must match the QFETCH variables.
 */
#include "settings/NotepadFile.h"
#include "settings/Rtf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The defaults (size 0, empty family, no colour) stand for an RTF that set none of these. Sizes
// are in half points, so 36 is 18 pt.
RichFormat fmt(std::initializer_list<char> flags, int halfPoints = 0, QString family = {},
               std::optional<RichColor> color = std::nullopt) {
    RichFormat f;
    for (char flag : flags) {
        if (flag == 'b')
            f.bold = true;
        else if (flag == 'i')
            f.italic = true;
        else if (flag == 'u')
            f.underline = true;
    }
    f.halfPoints = halfPoints;
    f.fontFamily = std::move(family);
    f.color = color;
    return f;
}

RichParagraph para(std::initializer_list<RichRun> runs) {
    RichParagraph p;
    for (const RichRun& run : runs)
        p.append(run.text, run.format);
    return p;
}

// Keeps paragraph and run borders visible, so the same text split into other runs compares as
// different. A bold red run "kept" of 30 half points gives [(kept|b||30|255,0,0)], and a paragraph
// without runs gives [].
QString describe(const RichDocument& d) {
    QString out;
    for (const RichParagraph& p : d.paragraphs) {
        out += QStringLiteral("[");
        for (const RichRun& r : p.runs) {
            const RichFormat& f = r.format;
            // The later arg calls fill the lowest number left, so size must come before colour. A
            // missing colour leaves its field empty, which keeps it apart from black, 0,0,0.
            out += QStringLiteral("(%1|%2%3%4|%5|%6|%7)")
                       .arg(r.text, f.bold ? QStringLiteral("b") : QString(),
                            f.italic ? QStringLiteral("i") : QString(),
                            f.underline ? QStringLiteral("u") : QString(), f.fontFamily)
                       .arg(f.halfPoints)
                       .arg(f.color ? QStringLiteral("%1,%2,%3")
                                          .arg(f.color->red)
                                          .arg(f.color->green)
                                          .arg(f.color->blue)
                                    : QString());
        }
        out += QStringLiteral("]");
    }
    return out;
}

constexpr RichColor kRed{255, 0, 0};

} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<RichDocument>("document");
        QTest::newRow("one empty paragraph") << RichDocument{{RichParagraph{}}};
        QTest::newRow("bold italic underline") << RichDocument{{para({{"plain ", fmt({})},
                                                                      {"bold", fmt({'b'})},
                                                                      {" both", fmt({'b', 'i'})},
                                                                      {" under", fmt({'u'})}})}};
        // The last family name has non-ASCII letters, so font names too must be escaped to pass
        // the 7-bit check in roundTrip.
        QTest::newRow("size colour family")
            << RichDocument{{para({{"big", fmt({}, 36)},
                                   {"red", fmt({}, 0, {}, kRed)},
                                   {"mono", fmt({'b'}, 20, "DejaVu Sans Mono", RichColor{1, 2, 3})},
                                   {"serif", fmt({}, 0, "Liberation Serif")},
                                   {"cjk", fmt({}, 0, QStringLiteral("\u5b8b\u4f53 \u00e9"))}})}};
        QTest::newRow("non-ascii") << RichDocument{
            {para({{QStringLiteral("caf\u00e9 \u20ac5 \u4e2d\u6587 \U0001F600"), fmt({})},
                   {QStringLiteral("\u00e9\u4e2d"), fmt({'i'})}})}};
        QTest::newRow("rtf's own characters")
            << RichDocument{{para({{"a\\b{c}d;e", fmt({})}, {"{x}\\", fmt({'b'})}})}};
        // RTF takes one space after a control word as its end. The run " 12 " needs a size word
        // before it, so its own leading blank must survive beside that space and its digits must
        // not run into the size number.
        QTest::newRow("blanks, tabs and line breaks keep their place")
            << RichDocument{{para({{QStringLiteral("  lead\ttab\u2028  next"), fmt({})},
                                   {QStringLiteral(" 12 "), fmt({}, 28)},
                                   {QStringLiteral("\t"), fmt({'u'})},
                                   {QStringLiteral(" tail "), fmt({})}})}};
        // A final \par ends its paragraph without starting another, as the hand-written rows show,
        // so the empty last paragraph needs one of its own.
        QTest::newRow("empty paragraphs between and at the end")
            << RichDocument{{para({{"first", fmt({})}}), RichParagraph{},
                             para({{"third", fmt({'b'})}}), RichParagraph{}}};
    }
    void roundTrip() {
        QFETCH(RichDocument, document);
        const QByteArray rtf = writeRtf(document);
        // char may be signed, and a byte such as 0xE9 would then be negative and pass a comparison
        // with 0x80; hence the cast.
        for (char c : rtf)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, rtf.constData()); // 7-bit file
        const std::optional<RichDocument> read = readRtf(rtf);
        QVERIFY(read);
        QCOMPARE(describe(*read), describe(document));
    }

    void writerEscapes() {
        // Pins the exact bytes, which a round trip cannot. The first two characters exist in code
        // page 1252 and become \'e9 and \'80; U+4E2D does not and becomes its decimal value,
        // 20013, with ? as the fallback for readers without Unicode.
        const QByteArray rtf = writeRtf(
            RichDocument{{para({{QStringLiteral("\u00e9\u20ac\u4e2d"), fmt({'b'}, 24)}})}});
        QVERIFY2(rtf.contains("{\\b\\fs24 \\'e9\\'80\\u20013?}\\par"), rtf.constData());
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    }

    void handWritten_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<RichDocument>("expected");
        // After \b0 come two spaces: the first ends the control word, the second is text and forms
        // a run of its own. Colour 0 is the empty entry before the first semicolon, so \cf1 is red
        // and \cf0 returns to no colour. Format changes before the last \par cover no text and add
        // no run.
        QTest::newRow("word processor file")
            << QByteArray(
                   "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033{\\fonttbl{\\f0"
                   "\\fnil\\fcharset0 Calibri;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
                   "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                   "{\\*\\generator Any Writer 1.0}\\viewkind4\\uc1 \r\n"
                   "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Plain \\b bold\\b0  "
                   "\\i italic\\i0  \\ul under\\ulnone\\par\r\n"
                   "\\cf1\\f1\\fs32 Big red\\cf0\\f0\\fs22\\par\r\n}\r\n")
            << RichDocument{{para({{"Plain ", fmt({}, 22, "Calibri")},
                                   {"bold", fmt({'b'}, 22, "Calibri")},
                                   {" ", fmt({}, 22, "Calibri")},
                                   {"italic", fmt({'i'}, 22, "Calibri")},
                                   {" ", fmt({}, 22, "Calibri")},
                                   {"under", fmt({'u'}, 22, "Calibri")}}),
                             para({{"Big red", fmt({}, 32, "Arial", kRed)}})}};
        QTest::newRow("escapes")
            << QByteArray("{\\rtf1 caf\\'e9 \\'80 \\\\ \\{x\\} a\\tab b\\line c\\~d}")
            << RichDocument{{para(
                   {{QStringLiteral("caf\u00e9 \u20ac \\ {x} a\tb\u2028c\u00a0d"), fmt({})}})}};
        QTest::newRow("unicode and its fallback")
            << QByteArray("{\\rtf1\\uc1 \\u20013?\\u-10179?\\u-8704? x\\uc2\\u8364??y"
                          "\\uc0\\u8364 z\\uc1\\u233\\'e9!{\\uc3\\u8364 abcd}}")
            << RichDocument{{para(
                   {{QStringLiteral("\u4e2d\U0001F600 x\u20acy\u20acz\u00e9!\u20acd"), fmt({})}})}};
        QTest::newRow("values outside 16 bits leave their fallback")
            << QByteArray("{\\rtf1\\uc1 a\\u70000?b\\u-40000*c\\u65535?d\\u-32768?e"
                          "\\u99999999999?f}")
            << RichDocument{{para({{QStringLiteral("a?b*c\uffffd\u8000e?f"), fmt({})}})}};
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\\rtf1 caf\\'e9\\par}")
            << RichDocument{{para({{QStringLiteral("caf\u00e9"), fmt({})}})}};
        QTest::newRow("a unicode paragraph separator is a line break")
            << QByteArray("{\\rtf1\\uc1 a\\u8233?b\\u8232?c}")
            << RichDocument{{para({{QStringLiteral("a\u2028b\u2028c"), fmt({})}})}};
        // Unlike numbers out of range, control codes drop their fallback too, so no ? remains.
        QTest::newRow("control characters are no text")
            << QByteArray("{\\rtf1 a\\u0?b\\u7?c\x01}") << RichDocument{{para({{"abc", fmt({})}})}};
        // \bin3 announces three raw bytes, a}b, whose brace must not close the picture group. A \*
        // group with an unknown word is skipped whole, while the unknown word \foo123 vanishes
        // alone and the text after it stays.
        QTest::newRow("skipped groups and unknown words")
            << QByteArray("{\\rtf1{\\info{\\title Secret}}{\\*\\unknowndest hidden}{\\stylesheet"
                          "{\\s1 Heading;}}\\foo123 shown{\\pict\\wmetafile8\\bin3 a}b} tail "
                          "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par}")
            << RichDocument{{para({{"shown tail link", fmt({})}})}};
        QTest::newRow("groups restore formatting")
            << QByteArray("{\\rtf1 a{\\b b{\\i c}d}e\\b\\i\\ul f\\plain g\\b h\\b0 i\\ul j\\ul0 k}")
            << RichDocument{{para({{"a", fmt({})},
                                   {"b", fmt({'b'})},
                                   {"c", fmt({'b', 'i'})},
                                   {"d", fmt({'b'})},
                                   {"e", fmt({})},
                                   {"f", fmt({'b', 'i', 'u'})},
                                   {"g", fmt({})},
                                   {"h", fmt({'b'})},
                                   {"i", fmt({})},
                                   {"j", fmt({'u'})},
                                   {"k", fmt({})}})}};
        // \deff1 comes before the font table, so its number has to be kept until the table gives
        // it a name.
        QTest::newRow("default font from deff")
            << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f0 Times;}{\\f1 Courier New;}}a\\f0 b}")
            << RichDocument{{para({{"a", fmt({}, 0, "Courier New")}, {"b", fmt({}, 0, "Times")}})}};
        QTest::newRow("truncated file keeps what it has")
            << QByteArray("{\\rtf1 abc\\par{\\b def\\'e")
            << RichDocument{{para({{"abc", fmt({})}}), para({{"def", fmt({'b'})}})}};
    }
    void handWritten() {
        QFETCH(QByteArray, rtf);
        QFETCH(RichDocument, expected);
        const std::optional<RichDocument> read = readRtf(rtf);
        QVERIFY(read);
        QCOMPARE(describe(*read), describe(expected));
    }

    void deepNestingIsSafe() {
        QByteArray rtf = "{\\rtf1 ";
        // Groups nested this deep would exhaust the stack of a reader that recursed for each
        // brace.
        rtf += QByteArray(100000, '{') + "\\b deep" + QByteArray(100000, '}') + " after}";
        const std::optional<RichDocument> read = readRtf(rtf);
        QVERIFY(read);
        QCOMPARE(read->plainText(), QStringLiteral("deep after"));
    }

    void notepadFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(NotepadFileName);
        QCOMPARE(loadNotepad(path).paragraphs.size(), 0); // missing: empty notes

        // Opening for writing truncates the file, so earlier contents do not leak into the next
        // check, and closing puts buffered bytes on disk before loadNotepad reads them. A failed
        // write returns an empty document, which the comparisons then reject.
        const auto load = [&](const QByteArray& bytes) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return RichDocument{};
            file.close();
            return loadNotepad(path);
        };
        QCOMPARE(load("no rtf\r\nh\xc3\xa9llo\n").plainText(),
                 QStringLiteral("no rtf\nh\u00e9llo\n"));
        // E9 followed by a space is not valid UTF-8, so these bytes are read as code page 1252,
        // where 80 is the euro sign; the text above was valid UTF-8 and decoded as such.
        QCOMPARE(load("caf\xe9 \x80").plainText(), QStringLiteral("caf\u00e9 \u20ac"));
        // A byte-order mark before the document: read as RTF, saved back without it.
        const RichDocument marked = load("\xEF\xBB\xBF{\\rtf1 {\\b bold}\\par}");
        QCOMPARE(describe(marked), describe(RichDocument{{para({{"bold", fmt({'b'})}})}}));
        QVERIFY(saveNotepad(path, marked).ok);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("{\\rtf1"));

        const RichDocument notes{{para({{"kept", fmt({'b'}, 30, {}, kRed)}})}};
        QVERIFY(saveNotepad(path, notes).ok);
        QCOMPARE(describe(loadNotepad(path)), describe(notes));
    }
};

QTEST_GUILESS_MAIN(TestRtf)
#include "tst_rtf.moc"
