// Windows-1252: every byte string decodes and encodes back byte for byte, and any
// text encodes without fault to one byte per character.

#include "FuzzSupport.h"
#include "common/Cp1252.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString text = cp1252::decode(bytes);
    FUZZ_REQUIRE(text.size() == bytes.size(), bytes.toHex());
    FUZZ_REQUIRE(cp1252::encode(text) == bytes, bytes.toHex());

    // The same bytes read as UTF-16: characters outside the code page become "?".
    const QString wide(reinterpret_cast<const QChar*>(data), static_cast<qsizetype>(size / 2));
    QByteArray encoded = "prefix";
    cp1252::appendEncoded(encoded, wide);
    FUZZ_REQUIRE(encoded.size() == 6 + wide.size(), bytes.toHex());
    return 0;
}
