// A signature as gpg-agent returns it (the S-expression of PKSIGN's data lines), read
// into the numbers of an OpenPGP signature packet. An agent is another program, and
// a socket may carry anything: any bytes read without fault. Numbers found are what
// the algorithm takes (one for RSA, two for ECDSA and EdDSA), each without leading
// zeros and as the input carries it, and the packet made with them names its issuer.

#include "FuzzSupport.h"
#include "nntp/ArticleSigner.h"
#include "nntp/PgpSignaturePacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytesOf(data, size);
    const QByteArray fingerprint = QByteArray::fromHex("0123456789abcdef0123456789abcdef01234567");
    for (const PgpKeyAlgorithm algorithm :
         {PgpKeyAlgorithm::Rsa, PgpKeyAlgorithm::Ecdsa, PgpKeyAlgorithm::EdDsa}) {
        const QList<QByteArray> numbers = pgpSignatureNumbers(input, algorithm);
        if (numbers.isEmpty())
            continue;
        FUZZ_REQUIRE(numbers.size() == (algorithm == PgpKeyAlgorithm::Rsa ? 1 : 2), input.toHex());
        for (const QByteArray& number : numbers)
            FUZZ_REQUIRE(!number.isEmpty() && number.front() != 0 && input.contains(number),
                         input.toHex());
        const PgpSignatureStart start =
            pgpSignatureStart("text", algorithm, PgpHashAlgorithm::Sha256, fingerprint, 0);
        const QByteArray packet = pgpSignaturePacket(start, fingerprint, numbers);
        const QString issuer = signatureKeyId(
            {pgpSignatureHeader(packet, QStringLiteral("1"), {QStringLiteral("From")})});
        FUZZ_REQUIRE(issuer == QLatin1String("89ABCDEF01234567"), input.toHex());
    }
    return 0;
}
