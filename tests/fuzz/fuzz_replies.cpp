// The server's reply lines that the posting run reads beyond their code: the
// Message-ID of a 240, the duplicate refusal of a 441, and the text that shows a
// reply nobody expected. An id found is bracketed, holds an "@", is printable ASCII
// of at most 250 octets, stands in the reply as it is, and is found again in a 240
// of its own; only a 441 is a duplicate.

#include "FuzzSupport.h"
#include "nntp/NntpReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QByteArray shown = line.toUtf8();

    const QString id = messageIdInReply(line);
    if (!id.isEmpty()) {
        FUZZ_REQUIRE(line.startsWith(QLatin1String("240")), shown);
        FUZZ_REQUIRE(id.size() >= 5 && id.startsWith(u'<') && id.endsWith(u'>'), id.toUtf8());
        FUZZ_REQUIRE(id.count(u'<') == 1 && id.count(u'>') == 1 && id.contains(u'@'), id.toUtf8());
        FUZZ_REQUIRE(line.contains(id), shown);
        FUZZ_REQUIRE(id.size() <= 250, id.toUtf8());
        for (const QChar c : id)
            FUZZ_REQUIRE(c.unicode() > 0x20 && c.unicode() < 0x7f, id.toUtf8());
        FUZZ_REQUIRE(messageIdInReply(QStringLiteral("240 ") + id + QStringLiteral(" ok")) == id,
                     id.toUtf8());
    }

    bool numeric = false;
    const int code = line.left(3).toInt(&numeric);
    if (numeric) {
        const QString text = line.mid(4);
        FUZZ_REQUIRE(!isDuplicateRefusal(code, text) || code == 441, shown);
        FUZZ_REQUIRE(!isDuplicateRefusal(code, text) ||
                         text.contains(QLatin1String("duplicate"), Qt::CaseInsensitive) ||
                         text.startsWith(QLatin1String("435")),
                     shown);
    }

    const QString unexpected = UnexpectedReplyText(line);
    FUZZ_REQUIRE(unexpected.startsWith(QLatin1String("Unexpected reply: ")) &&
                     line.startsWith(unexpected.mid(18)) && unexpected.size() <= 18 + 200,
                 unexpected.toUtf8());
    return 0;
}
