// The article builder: any fields compose to an article whose header lines are all
// well formed, and undoing the dot-stuffing of its wire block (and the
// quoted-printable of a body with over-long lines) gives the body back.

#include "../support/QuotedPrintable.h"
#include "FuzzSupport.h"
#include "nntp/NewsClient.h"
#include "nntp/NntpArticle.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

QString takeText(FuzzedDataProvider& input) {
    return QString::fromStdString(input.ConsumeRandomLengthString(300));
}

// The wire block read back as a server does: the final "." line gone, one leading
// dot of every line removed.
QByteArray unstuff(const QByteArray& block) {
    FUZZ_REQUIRE(block.endsWith("\r\n.\r\n") || block == ".\r\n", block);
    QByteArray text = block.left(block.size() - 3);
    QByteArray out;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        FUZZ_REQUIRE(line.endsWith('\r'), block);
        FUZZ_REQUIRE(line != ".\r", block); // a lone dot would end the article early
        out.append(line.startsWith('.') ? line.mid(1) : line).append('\n');
    }
    return out;
}

// What the body becomes on the wire before stuffing: CR LF line ends, no NUL, and
// a last line that is ended.
QByteArray expectedBody(QByteArray body) {
    body.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    body.replace('\0', QByteArray());
    if (!body.isEmpty() && !body.endsWith("\r\n"))
        body.append("\r\n");
    return body;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    ArticleFields fields;
    fields.From = takeText(input);
    fields.Newsgroups = takeText(input);
    fields.Subject = takeText(input);
    fields.Header0 = takeText(input);
    fields.MessageId = takeText(input);
    fields.Date = takeText(input);
    fields.Body = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    const QByteArray article = NntpArticle::composeArticle(fields, NewsClient::userAgent());
    const qsizetype blank = article.indexOf("\r\n\r\n");
    FUZZ_REQUIRE(blank >= 0, article);

    QList<QByteArray> headerLines = article.left(blank + 2).split('\n');
    headerLines.removeLast(); // after the last line's LF
    for (const QByteArray& line : headerLines) {
        FUZZ_REQUIRE(line.endsWith('\r'), article); // a bare LF would end the line on the wire
        const QByteArray bare = line.chopped(1);
        FUZZ_REQUIRE(!bare.isEmpty() && !bare.contains('\r') && !bare.contains('\0'), article);
        const bool continued = bare.startsWith(' ') || bare.startsWith('\t');
        FUZZ_REQUIRE(continued || bare.indexOf(": ") > 0, article);
    }

    const QByteArray wire = unstuff(NntpArticle::toWireBlock(article));
    const qsizetype end = wire.indexOf("\r\n\r\n");
    const bool quoted = wire.left(end).contains("\r\nContent-Transfer-Encoding: quoted-printable");
    const QByteArray sent = wire.mid(end + 4);
    const std::optional<QByteArray> decoded = quoted ? decodeQuotedPrintable(sent) : sent;
    FUZZ_REQUIRE(decoded.has_value(), sent);
    const QByteArray body = *decoded;
    const QByteArray expected = expectedBody(fields.Body.toUtf8());
    FUZZ_REQUIRE(body == expected, "body on the wire: " + body.toHex(' ') +
                                       "\nexpected:         " + expected.toHex(' '));
    return 0;
}
