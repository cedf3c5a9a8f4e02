// Rich Text Format: any bytes read without fault, and a document read, written and
// read again has the same text.

#include "FuzzSupport.h"
#include "settings/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const std::optional<RichDocument> document = readRtf(bytes);
    FUZZ_REQUIRE(document.has_value() == isRtf(bytes), bytes);
    if (!document)
        return 0;
    const QByteArray written = writeRtf(*document);
    const std::optional<RichDocument> again = readRtf(written);
    FUZZ_REQUIRE(again.has_value(), written);
    FUZZ_REQUIRE(again->plainText() == document->plainText(), written);
    return 0;
}
