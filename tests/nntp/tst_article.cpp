// Building the article that goes on the wire after POST.
#include "nntp/NewsClient.h"
#include "nntp/NntpArticle.h"

#include <QTest>

namespace {

// Cuts at LF and drops one CR from each piece, so a lone CR inside a line stays visible to the
// checks. Text that ends in CR LF gives an empty last element, which is why some callers chop the
// end off first.
QList<QByteArray> physicalLines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& l : lines)
        l.chop(l.endsWith('\r') ? 1 : 0);
    return lines;
}

// Takes out only the CR LF and keeps the blank or tab after it: "a\r\n b" becomes "a b". The
// argument is a copy because replace works in place.
QByteArray unfold(QByteArray text) {
    return text.replace("\r\n", "");
}

// Decodes a run of "=?UTF-8?B?...?=" words by hand: adjacent words join without the
// folding white space between them.
QString decodeWords(const QByteArray& value) {
    // The octets of the words are gathered first and turned into text once, at the end.
    QByteArray utf8;
    for (const QByteArray& word : unfold(value).split(' ')) {
        // Anything else, including the empty piece between two blanks in a row, ends the decoding
        // with a text that names it, so the caller's QCOMPARE fails and shows the culprit.
        if (!word.startsWith("=?UTF-8?B?") || !word.endsWith("?="))
            return QStringLiteral("<not an encoded word: %1>").arg(QString::fromLatin1(word));
        // The opening "=?UTF-8?B?" is 10 characters and the closing "?=" is 2. In
        // "=?UTF-8?B?YQ==?=", 16 characters long, mid(10, 4) gives "YQ==", which is "a".
        utf8 += QByteArray::fromBase64(word.mid(10, word.size() - 12));
    }
    return QString::fromUtf8(utf8);
}

// A plain ASCII article that each test changes in one or a few places. Other tests lean on these
// values: extraHeader looks for "Subject: Hello", and fromDisplayNameEncoded expects no MIME
// headers for it. The Message-ID has no brackets here, so composing must add them.
ArticleFields fields() {
    ArticleFields a;
    a.From = QStringLiteral("Tester <tester@example.test>");
    a.Subject = QStringLiteral("Hello");
    a.Body = QStringLiteral("body");
    a.Newsgroups = QStringLiteral("alt.test");
    a.MessageId = QStringLiteral("010297143012@example.test");
    a.Date = QStringLiteral("Sat, 15 Mar 1997 14:30:12 -0700");
    return a;
}

// Composes the whole article and keeps the part before the first blank line. A fold that left an
// empty line would therefore cut the result short, and checks for later headers would fail.
QByteArray headers(const ArticleFields& a) {
    const QByteArray article = NntpArticle::composeArticle(a, QStringLiteral("Tarnwell/1"));
    // The 2 keeps the CR LF of the last header, so a test can look for any header together with
    // its line end.
    return article.left(article.indexOf("\r\n\r\n") + 2);
}

} // namespace

// Qt Test runs these slots in the order they are declared. A slot ending in _data is not a test:
// it fills the table for the slot of the same name, which then runs once per row and reads its
// columns with QFETCH. The column names and types must match in both.
class TestArticle : public QObject {
    Q_OBJECT
private slots:
    void wireBlock_data();
    void wireBlock();
    void headersInOrder();
    void extraHeader_data();
    void extraHeader();
    void foldedExtraHeader_data();
    void foldedExtraHeader();
    void headerValuesStayOnOneLine();
    void messageIdBrackets_data();
    void messageIdBrackets();
    void encodedWords_data();
    void encodedWords();
    void fromDisplayNameEncoded();
    void longLinesFolded_data();
    void longLinesFolded();
    void encodedHeaderLinesWithin76_data();
    void encodedHeaderLinesWithin76();
    void longBodyLineGoesQuotedPrintable_data();
    void longBodyLineGoesQuotedPrintable();
};

// The rows fix three rules: line breaks of any kind come out as CR LF, a dot that opens a line is
// doubled, and the block ends with a line holding one dot. "a\nb" also shows that a last line
// without an end is given one.
void TestArticle::wireBlock_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("wire");
    // Text that already ends in CR LF gets no further line end before the closing dot.
    QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n.\r\n");
    QTest::newRow("bare LF") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n.\r\n");
    QTest::newRow("bare CR, several")
        << QByteArray("a\r\r\rb") << QByteArray("a\r\n\r\n\r\nb\r\n.\r\n");
    // Only CR followed by LF counts as one break; the other way round makes an empty line between
    // a and b.
    QTest::newRow("LF CR is two breaks")
        << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n.\r\n");
    QTest::newRow("lone dot line")
        << QByteArray("a\r\n.\r\nb") << QByteArray("a\r\n..\r\nb\r\n.\r\n");
    QTest::newRow("leading dots") << QByteArray("..x\n.y") << QByteArray("...x\r\n..y\r\n.\r\n");
    // The server takes a line of one dot as the end of the article, so this body must go out as
    // ".." with the real end after it.
    QTest::newRow("dot at the very start") << QByteArray(".") << QByteArray("..\r\n.\r\n");
    // The dot opens a line only once the bare CR counts as a break, so breaks must be recognised
    // before or while dots are doubled.
    QTest::newRow("dot after a bare CR") << QByteArray("a\r.b") << QByteArray("a\r\n..b\r\n.\r\n");
    QTest::newRow("dot inside a line") << QByteArray("a.b") << QByteArray("a.b\r\n.\r\n");
    // The length 3 is needed: without it the constructor would stop at the NUL and the row would
    // hold just "a".
    QTest::newRow("NUL dropped") << QByteArray("a\0b", 3) << QByteArray("ab\r\n.\r\n");
    // No text means no line at all, so the closing dot is not preceded by an empty line.
    QTest::newRow("empty") << QByteArray() << QByteArray(".\r\n");
}

void TestArticle::wireBlock() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, wire);
    QCOMPARE(NntpArticle::toWireBlock(text), wire);
}

void TestArticle::headersInOrder() {
    ArticleFields a = fields();
    a.Header0 = QStringLiteral("Organization: Acme");
    // Compared byte for byte, which pins the header order, the place of Header0 right after
    // Subject, and the body going out as given. There is no closing dot here: that belongs to
    // toWireBlock.
    QCOMPARE(NntpArticle::composeArticle(a, QStringLiteral("Tarnwell/1.0.0")),
             QByteArray("From: Tester <tester@example.test>\r\n"
                        "Newsgroups: alt.test\r\n"
                        "Subject: Hello\r\n"
                        "Organization: Acme\r\n"
                        "Message-ID: <010297143012@example.test>\r\n"
                        "Date: Sat, 15 Mar 1997 14:30:12 -0700\r\n"
                        "User-Agent: Tarnwell/1.0.0\r\n"
                        "\r\n"
                        "body"));
    QVERIFY(NewsClient::userAgent().startsWith(QLatin1String("Tarnwell/")));
    // "Tarnwell/" is 9 characters, so the rest must be exactly the version the build defines.
    QCOMPARE(NewsClient::userAgent().mid(9), QStringLiteral(TARNWELL_VERSION));
}

void TestArticle::extraHeader_data() {
    QTest::addColumn<QString>("header0");
    QTest::addColumn<QByteArray>("line"); // empty: no extra header line at all
    QTest::newRow("as given") << "Organization: Acme Inc." << QByteArray("Organization: Acme Inc.");
    QTest::newRow("no blank after the colon") << "X-Test:value" << QByteArray("X-Test: value");
    // An empty header is malformed: the server would refuse the whole article.
    QTest::newRow("empty organization") << "Organization: " << QByteArray();
    QTest::newRow("nothing") << "" << QByteArray();
    QTest::newRow("no colon") << "Organization" << QByteArray();
    QTest::newRow("repeats one of ours") << "Subject: other" << QByteArray();
    // The value is 13 octets in UTF-8, so 20 characters of Base64 and 32 as an encoded word. With
    // the 14 of "Organization: " that makes 46, short enough to stay on the single line the test
    // compares.
    QTest::newRow("not ASCII") << "Organization: Café Zürich"
                               << "Organization: " +
                                      NntpArticle::encodeWords(QStringLiteral("Café Zürich"));
}

void TestArticle::extraHeader() {
    QFETCH(QString, header0);
    QFETCH(QByteArray, line);
    ArticleFields a = fields();
    a.Header0 = header0;
    // Split into lines, so that the neighbour of Subject can be looked at by index.
    const QList<QByteArray> lines = physicalLines(headers(a));
    const qsizetype subject = lines.indexOf("Subject: Hello");
    QVERIFY(subject >= 0);
    if (line.isEmpty())
        QVERIFY(lines.at(subject + 1).startsWith("Message-ID: "));
    else
        QCOMPARE(lines.at(subject + 1), line);
    // Counts over the whole header block, so a repeated Subject would be noticed wherever it
    // landed, not just in the place after ours.
    QCOMPARE(std::count_if(lines.cbegin(), lines.cend(),
                           [](const QByteArray& l) { return l.startsWith("Subject:"); }),
             1);
}

void TestArticle::foldedExtraHeader_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QByteArray>("sent"); // as it goes out, or empty: not as given
    // Three physical lines, the second and third opened by a tab. They must survive exactly, since
    // the row expects the same bytes back.
    const QString signature = QStringLiteral("X-PGP-Sig: GnuPG-2.2.40 From,Subject\r\n\t") +
                              QStringLiteral("A").repeated(64) + QStringLiteral("\r\n\t=Ab+/");
    QTest::newRow("folded before tabs") << signature << signature.toLatin1();
    QTest::newRow("folded before a blank")
        << "X-Long: one\r\n two" << QByteArray("X-Long: one\r\n two");
    QTest::newRow("a new line, not a fold") << "X-Long: one\r\nInjected: yes" << QByteArray();
    QTest::newRow("a line of blanks") << "X-Long: one\r\n \r\n two" << QByteArray();
    QTest::newRow("bare LF") << "X-Long: one\n two" << QByteArray();
    QTest::newRow("not ASCII") << "X-Long: Ünï\r\n two" << QByteArray();
    QTest::newRow("repeats one of ours") << "Subject: one\r\n two" << QByteArray();
}

// A header its maker folded (a signature's lines) goes out as given; anything short of
// a clean fold is put on one line, so no value opens a header of its own.
void TestArticle::foldedExtraHeader() {
    QFETCH(QString, header);
    QFETCH(QByteArray, sent);
    ArticleFields a = fields();
    a.ExtraHeaders = {header};
    const QByteArray h = headers(a);
    // An empty "sent" claims only that the header does not appear as given; the loop below checks
    // the shape of what goes out instead. The leading CR LF in the search is there because From,
    // not this header, comes first.
    if (!sent.isEmpty())
        QVERIFY2(h.contains("\r\n" + sent + "\r\n"), h);
    else
        QVERIFY2(!h.contains(header.toUtf8()), h);
    // Chopping 4 takes the last CR LF, so the split yields no empty last line, and also two
    // characters of the User-Agent value, which these checks do not look at.
    for (const QByteArray& line : physicalLines(h.chopped(4))) {
        QVERIFY2(!line.trimmed().isEmpty(), h);
        // A line must either continue the one before it or open a header with a name and ": ".
        QVERIFY2(line.startsWith(' ') || line.startsWith('\t') || line.contains(": "), h);
        QVERIFY2(!line.startsWith("Injected:"), h);
    }
    QCOMPARE(h.count("\r\nSubject: "), 1);
}

void TestArticle::headerValuesStayOnOneLine() {
    ArticleFields a = fields();
    // CR and LF each turn into a blank. With the blank already there, three stand before the
    // address, as the check on From expects.
    a.From = QStringLiteral("Tester\r\n <tester@example.test>");
    a.Subject = QStringLiteral("two\nlines\rhere");
    // A newsgroup list is treated differently from other values: blanks and line ends around the
    // commas vanish instead of being kept as blanks.
    a.Newsgroups = QStringLiteral(" alt.test , alt.test2,\nalt.test3 ");
    a.Header0 = QStringLiteral("Organization: A\r\nInjected: yes");
    // A line end at the very end of a value is trimmed off, leaving no blank behind.
    a.Date = QStringLiteral("Sat, 15 Mar 1997 14:30:12 -0700\r\n");
    const QByteArray h = headers(a);
    QVERIFY(h.contains("From: Tester   <tester@example.test>\r\n"));
    QVERIFY(h.contains("Subject: two lines here\r\n"));
    QVERIFY(h.contains("Newsgroups: alt.test,alt.test2,alt.test3\r\n"));
    QVERIFY(h.contains("Organization: A  Injected: yes\r\n"));
    QVERIFY(h.contains("Date: Sat, 15 Mar 1997 14:30:12 -0700\r\n"));
    // "Injected" may stay as text inside the Organization value, but must not start a line.
    QVERIFY(!h.contains("\r\nInjected"));
    // Every physical line is a header: no stray line ends.
    for (const QByteArray& line : physicalLines(h.chopped(4)))
        QVERIFY2(line.contains(": "), line);
}

// Brackets are completed, never doubled, and blanks around the id are trimmed. An empty id stays
// empty instead of becoming "<>".
void TestArticle::messageIdBrackets_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("sent");
    QTest::newRow("none") << "123@example.test"
                          << "<123@example.test>";
    QTest::newRow("both") << "<123@example.test>"
                          << "<123@example.test>";
    QTest::newRow("only the opening one") << "<123@example.test"
                                          << "<123@example.test>";
    QTest::newRow("blanks around") << "  123@example.test "
                                   << "<123@example.test>";
    QTest::newRow("empty: the server makes one") << ""
                                                 << "";
}

void TestArticle::messageIdBrackets() {
    QFETCH(QString, id);
    QFETCH(QString, sent);
    QCOMPARE(NntpArticle::bracketMessageId(id), sent);
    ArticleFields a = fields();
    a.MessageId = id;
    // With an empty id the whole header is left out, not sent without a value.
    QCOMPARE(headers(a).contains("Message-ID:"), !sent.isEmpty());
}

void TestArticle::encodedWords_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("umlauts") << QStringLiteral("Grüße aus Köln");
    // Characters of 3 and 4 octets, repeated until the value needs several words and folded lines.
    QTest::newRow("emoji and CJK, long") << QStringLiteral("☕ 日本語のテキスト 🎉").repeated(12);
    // Sent as it is, a reader would try to decode this text, so it must be encoded although it is
    // ASCII.
    QTest::newRow("ASCII that looks like an encoded word") << QStringLiteral("=?x?B?y?=");
    // There is no blank to fold at and the line would pass 998 octets, so encoding is the way to
    // break it up.
    QTest::newRow("ASCII run too long to fold") << QString(1200, u'x');
}

void TestArticle::encodedWords() {
    QFETCH(QString, value);
    // The 9 is the length of "Subject: ", the column at which the value starts. The first line has
    // that much less room, so the same name is put in front before the lines are measured.
    const QByteArray encoded = NntpArticle::encodeWords(value, 9);
    const QList<QByteArray> lines = physicalLines("Subject: " + encoded);
    for (const QByteArray& line : lines) {
        QVERIFY2(line.size() <= 76, line);
        // Looks from the first "=?", which skips the header name on the first line and the folding
        // blank on the others.
        QVERIFY(line.mid(line.indexOf("=?")).startsWith("=?UTF-8?B?"));
    }
    QCOMPARE(decodeWords(encoded), value);

    ArticleFields a = fields();
    a.Subject = value;
    const QByteArray h = headers(a);
    // The composed header must hold the same bytes as the direct call, so composing has to pass
    // the same column and must not fold the value again.
    QVERIFY(h.contains("Subject: " + encoded + "\r\n"));
    // UTF-8 and UTF-16 lengths agree only for ASCII: "ü" is 2 octets but 1 unit, the party emoji 4
    // octets but 2 units.
    if (value.toUtf8().size() != value.size()) // not ASCII
        QVERIFY(h.contains("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                           "Content-Transfer-Encoding: 8bit\r\n"));
}

void TestArticle::fromDisplayNameEncoded() {
    // The quotes around the name are dropped before encoding, and the address stays readable
    // outside the encoded word.
    QCOMPARE(NntpArticle::encodeFromValue(QStringLiteral("\"Jürgen\" <j@example.test>")),
             NntpArticle::encodeWords(QStringLiteral("Jürgen")) + " <j@example.test>");
    QCOMPARE(NntpArticle::encodeFromValue(QStringLiteral("j@example.test")),
             QByteArray("j@example.test"));
    // No display name to encode: left as UTF-8 rather than breaking the address.
    QCOMPARE(NntpArticle::encodeFromValue(QStringLiteral("jürgen@example.test")),
             QStringLiteral("jürgen@example.test").toUtf8());
    ArticleFields plain = fields();
    QVERIFY(!headers(plain).contains("MIME-Version"));

    // A name long enough to come folded from the encoding is not folded again: a
    // second fold would end the headers inside it.
    ArticleFields longName = fields();
    // 150 times 7 characters is 1050, or 1200 octets in UTF-8, so the encoded name is far above
    // the 998 octets at which a plain line must be folded.
    longName.From = QStringLiteral("Jürgen ").repeated(150) + QStringLiteral("<j@example.test>");
    const QByteArray h = headers(longName);
    // Newsgroups comes after From, so finding it shows that the headers did not end inside the
    // name.
    QVERIFY2(h.contains("\r\nNewsgroups: "), h.right(200));
    QVERIFY(h.contains(" <j@example.test>\r\n"));
}

void TestArticle::longLinesFolded_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("exact"); // unfolding gives back the line unchanged
    QByteArray words = "Subject:";
    // Each word carries the length reached so far, so the words all differ and a lost or swapped
    // one shows in the comparison.
    while (words.size() < 3000)
        words += " word" + QByteArray::number(words.size());
    QTest::newRow("words") << words << true;
    // 8 characters of "X-Long: " and 990 more make 998, the longest line that must stay unfolded.
    QTest::newRow("exactly 998") << "X-Long: " + QByteArray(990, 'a') << true;
    // The line reaches 998 just where the blanks begin. A fold in the middle of them must not
    // leave a line of nothing but blanks, which some readers take for the end of the headers.
    QTest::newRow("many blanks in a row") << "X-Long: " + QByteArray(990, 'a') + "     b c" << true;
    // Inside the token there is nowhere to fold, so a blank has to be put in and unfolding cannot
    // give the original back.
    QTest::newRow("one long token") << "X-Long: " + QByteArray(2500, 'a') << false;
}

void TestArticle::longLinesFolded() {
    QFETCH(QByteArray, line);
    QFETCH(bool, exact);
    const QByteArray folded = NntpArticle::foldHeaderLine(line);
    const QList<QByteArray> lines = physicalLines(folded);
    for (const QByteArray& l : lines) {
        QVERIFY2(l.size() <= 998, QByteArray::number(l.size()));
        QVERIFY(!l.trimmed().isEmpty());
    }
    for (const QByteArray& l : lines.mid(1))
        QVERIFY(l.startsWith(' ') || l.startsWith('\t'));
    // Folding happens exactly when the line is over the limit; a shorter one must come back as a
    // single line.
    QCOMPARE(lines.size() > 1, line.size() > 998);
    // For the long token both sides are compared without any blanks, which hides the ones put in
    // but still shows a lost or changed character.
    if (exact)
        QCOMPARE(unfold(folded), line);
    else
        QCOMPARE(unfold(folded).replace(" ", ""), QByteArray(line).replace(" ", ""));

    // A crosspost too long for one line folds after its commas; a long subject folds.
    ArticleFields a = fields();
    // 200 characters without a blank, then 600 times " y": 1400 in all, with plenty of places to
    // fold after the first stretch.
    a.Subject = QString::fromLatin1(QByteArray(200, 'x') + QByteArray(" y").repeated(600));
    QStringList groups;
    // The 120 names come to over 3000 characters, so the list needs several lines.
    for (int i = 0; i < 120; ++i)
        groups << QStringLiteral("alt.binaries.test.group%1").arg(i);
    a.Newsgroups = groups.join(u',');
    const QByteArray h = headers(a);
    for (const QByteArray& l : physicalLines(h))
        QVERIFY(l.size() <= 998);
    // Once unfolded, a list this long has a blank after each comma, while the short list in
    // headerValuesStayOnOneLine goes out without them.
    QCOMPARE(unfold(h).contains(groups.join(QLatin1String(", ")).toLatin1()), true);
}

void TestArticle::encodedHeaderLinesWithin76_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("header0");
    // One word of 45 octets used to make "Subject: " + 72 = 81 characters.
    QTest::newRow("subject of one full word")
        << QStringLiteral("ä").repeated(22) << "a@example.test"
        << "Organization: x";
    // The repeated text ends in a blank, which is why the decoded value is compared with the
    // trimmed subject.
    QTest::newRow("long mixed subject")
        << QStringLiteral("Grüße aus Köln und ☕ ").repeated(9) << "a@example.test"
        << "Organization: x";
    // The encoded name takes 52 characters and the bracketed address 41. With "From: " and a blank
    // that makes 100, so the two cannot share a line.
    QTest::newRow("display name and a long address")
        << "s"
        << QStringLiteral("Jürgen Müller-Lüdenscheidt <a.very.long.address.indeed@example.test>")
        << "Organization: x";
    // The name with its colon and blank fills 41 columns, leaving 35 on the first line, of which
    // an encoded word spends 12 on its frame.
    QTest::newRow("long header name")
        << "s"
        << "a@example.test"
        << QStringLiteral("X-A-Rather-Long-Header-Name-For-Testing: Ünïcödé text ").repeated(2);
}

// Every header line that carries an encoded word stays within 76 characters, and the
// value still decodes to what was given.
void TestArticle::encodedHeaderLinesWithin76() {
    QFETCH(QString, subject);
    QFETCH(QString, from);
    QFETCH(QString, header0);
    ArticleFields a = fields();
    a.Subject = subject;
    a.From = from;
    a.Header0 = header0;
    const QByteArray h = headers(a);
    int encodedLines = 0;
    for (const QByteArray& line : physicalLines(h)) {
        if (!line.contains("=?"))
            continue;
        ++encodedLines;
        QVERIFY2(line.size() <= 76, line);
    }
    // Guards against a run in which no line was encoded and the length check above looked at
    // nothing.
    QVERIFY(encodedLines > 0);
    // The folded value of the Subject header: its line and the continuation lines.
    const qsizetype at = h.indexOf("\r\nSubject: ") + 11;
    qsizetype end = h.indexOf("\r\n", at);
    // end + 2 is the first character of the next line; a blank there means the value goes on.
    // Reading it stays in range because Subject is never the last header.
    while (h.at(end + 2) == ' ')
        end = h.indexOf("\r\n", end + 2);
    const QByteArray value = h.mid(at, end - at);
    // The rows with the plain subject "s" have nothing to decode and skip this.
    if (value.startsWith("=?"))
        QCOMPARE(decodeWords(value), subject.trimmed()); // header values are trimmed
}

// The limit is 998 octets in one line, without its line end. One line above it puts the whole body
// in quoted-printable.
void TestArticle::longBodyLineGoesQuotedPrintable_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("998 octets stay as they are") << QByteArray(998, 'a') + "\r\nb" << false;
    QTest::newRow("999 octets") << QByteArray(999, 'a') + "\r\nb" << true;
    // Brings several hard cases together: "=" that must be escaped, blanks that may fall at a line
    // end, a line opened by a dot, and a long line that starts only after bare CRs.
    QTest::newRow("long line after bare CRs")
        << "x\r\r" + QByteArray("=ä ").repeated(600) + "\n.end " << true;
    // 500 characters but 1000 octets, so counting characters would wrongly leave this body as it
    // is.
    QTest::newRow("UTF-8 counts in octets") << QByteArray("ä").repeated(500) << true;
}

void TestArticle::longBodyLineGoesQuotedPrintable() {
    QFETCH(QByteArray, body);
    QFETCH(bool, quoted);
    ArticleFields a = fields();
    a.Body = QString::fromUtf8(body);
    const QByteArray article = NntpArticle::composeArticle(a, QStringLiteral("Tarnwell/1"));
    const QByteArray sent = article.mid(article.indexOf("\r\n\r\n") + 4);
    QCOMPARE(headers(a).contains("Content-Transfer-Encoding: quoted-printable\r\n"), quoted);
    if (!quoted) {
        QCOMPARE(sent, body);
        return;
    }
    for (const QByteArray& line : physicalLines(sent)) {
        QVERIFY2(line.size() <= 76, line);
        // Blanks at a line end may be lost on the way, so quoted-printable has to write them as
        // "=20" or keep them off the end.
        QVERIFY2(!line.endsWith(' ') && !line.endsWith('\t'), line);
    }
    QByteArray decoded;
    // A small decoder. "=" before CR LF is a soft break and adds nothing; otherwise two hex digits
    // give one octet, so "=C3=A4" becomes the two octets of "ä". In both cases i += 2 and the
    // loop's own step pass all three characters.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i] != '=')
            decoded += sent[i];
        else if (sent.mid(i + 1, 2) == "\r\n")
            i += 2;
        else
            decoded += char(sent.mid(i + 1, 2).toInt(nullptr, 16)), i += 2;
    }
    // Compared with the body in its wire form, not as typed, because line breaks are changed
    // before the encoding.
    QCOMPARE(decoded, NntpArticle::wireText(body));
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestArticle)
#include "tst_article.moc"
