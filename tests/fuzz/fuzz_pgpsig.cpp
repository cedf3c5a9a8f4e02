// The signer of an X-PGP-Sig header as the post history's details show it, read from
// a record the user may damage: the input is the signature's bytes (radix-64 encoded
// into a header as the signer writes it) and, read as text, a header of its own. Any
// bytes read without fault; an issuer found is 16 hex digits.

#include "FuzzSupport.h"
#include "nntp/ArticleSigner.h"

#include <QRegularExpression>

namespace {

void check(const QStringList& headers, const QByteArray& input) {
    static const QRegularExpression keyId(QStringLiteral("^[0-9A-F]{16}$"));
    const QString id = signatureKeyId(headers);
    FUZZ_REQUIRE(id.isEmpty() || keyId.match(id).hasMatch(), input.toHex());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    check({pgpSignatureHeader(input, QStringLiteral("1"), {QStringLiteral("From")})}, input);
    check({QStringLiteral("X-PGP-Sig: ") + QString::fromUtf8(input)}, input);
    return 0;
}
