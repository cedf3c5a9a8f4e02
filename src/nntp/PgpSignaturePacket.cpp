/*
 * Builds a version 4 OpenPGP signature packet around signature values computed elsewhere.
 * pgpSignatureStart lays out the hashed fields and computes the digest to sign;
 * pgpSignatureNumbers parses the signer's S-expression answer into bare numbers;
 * pgpSignaturePacket joins both into the finished packet. The same PgpSignatureStart and
 * fingerprint must serve the first and last step, because the digest covers hashedPart octet for
 * octet. An empty list of numbers means the answer was unusable, so callers test for it before
 * building a packet.
 */
#include "PgpSignaturePacket.h"

#include <QCryptographicHash>

#include <optional>

namespace {

enum : quint8 {
    SignatureVersion = 4,
    BinaryDocument = 0x00,
    CreationTimeSubpacket = 2,
    IssuerSubpacket = 16,
    IssuerFingerprintSubpacket = 33,
    FingerprintVersion = 4,
    SignatureTag = 2,
};

constexpr qsizetype FingerprintSize = 20;
constexpr qsizetype KeyIdSize = 8;

// Writes the low octets of value, most significant first; higher bits are dropped. 300 in 2 bytes
// gives 01 2C.
void appendBigEndian(QByteArray& out, quint64 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

QCryptographicHash::Algorithm qtHash(PgpHashAlgorithm hash) {
    switch (hash) {
    case PgpHashAlgorithm::Sha256:
        break;
    case PgpHashAlgorithm::Sha384:
        return QCryptographicHash::Sha384;
    case PgpHashAlgorithm::Sha512:
        return QCryptographicHash::Sha512;
    }
    return QCryptographicHash::Sha256;
}

// A canonical S-expression (the agent's transport form): lists of lists and
// length-prefixed octet strings, nothing else.
struct Sexp {
    QByteArray atom;
    QList<Sexp> items;
    bool isList = false;

    // Searches direct children only and returns the first match. The pointer refers into this
    // node's items, so it lasts only as long as the tree does.
    const Sexp* listNamed(QByteArrayView name) const {
        for (const Sexp& item : items)
            if (item.isList && !item.items.isEmpty() && !item.items.front().isList &&
                item.items.front().atom == name)
                return &item;
        return nullptr;
    }
};

// The agent's answer is short; anything deeper or longer is not a signature.
constexpr int MaxDepth = 8;
constexpr qsizetype MaxAtom = 4096;

struct SexpReader {
    QByteArrayView bytes;
    qsizetype at = 0;

    // Reads one node and leaves at just past it. After a failure at may stand anywhere, so the
    // reader cannot go on from there.
    std::optional<Sexp> read(int depth) {
        if (depth > MaxDepth || at >= bytes.size())
            return std::nullopt;
        Sexp node;
        if (bytes.at(at) == '(') {
            ++at;
            node.isList = true;
            while (at < bytes.size() && bytes.at(at) != ')') {
                std::optional<Sexp> item = read(depth + 1);
                if (!item)
                    return std::nullopt;
                node.items.append(std::move(*item));
            }
            if (at >= bytes.size())
                return std::nullopt;
            ++at;
            return node;
        }
        qsizetype length = 0;
        const qsizetype digitsAt = at;
        // Stopping once length passes MaxAtom keeps it at 40969 or less, so a long run of digits
        // cannot overflow it.
        while (at < bytes.size() && bytes.at(at) >= '0' && bytes.at(at) <= '9' && length <= MaxAtom)
            length = length * 10 + (bytes.at(at++) - '0');
        // The last test compares with what remains after the colon. For "3:rsa", length is 3, at
        // stands on the colon, and the step below moves it 4 octets on.
        if (at == digitsAt || length > MaxAtom || at >= bytes.size() || bytes.at(at) != ':' ||
            length > bytes.size() - at - 1)
            return std::nullopt;
        node.atom = bytes.sliced(at + 1, length).toByteArray();
        at += 1 + length;
        return node;
    }
};

QByteArray withoutLeadingZeros(const QByteArray& number) {
    qsizetype first = 0;
    while (first < number.size() && number.at(first) == 0)
        ++first;
    return number.mid(first);
}

// An MPI (RFC 4880 3.2): the number's length in bits, then its octets.
QByteArray mpi(const QByteArray& number) {
    // 01 FF has 16 bits less 7 leading zero bits, giving 00 09 01 FF. The loop ends because the
    // first octet left is never zero.
    const QByteArray bytes = withoutLeadingZeros(number);
    int bits = int(bytes.size()) * 8;
    if (!bytes.isEmpty())
        for (quint8 top = quint8(bytes.front()); !(top & 0x80); top <<= 1)
            --bits;
    QByteArray out;
    appendBigEndian(out, quint64(bits), 2);
    return out + bytes;
}

} // namespace

PgpSignatureStart pgpSignatureStart(QByteArrayView data, PgpKeyAlgorithm algorithm,
                                    PgpHashAlgorithm hash, const QByteArray& fingerprint,
                                    qint64 created) {
    // Each length octet counts the type and the content but not itself: 22 and 5 here, 29 octets
    // in all. The first is fixed, so fingerprint must be exactly 20 raw octets.
    QByteArray subpackets;
    subpackets.append(char(1 + 1 + FingerprintSize));
    subpackets.append(char(IssuerFingerprintSubpacket));
    subpackets.append(char(FingerprintVersion));
    subpackets.append(fingerprint);
    subpackets.append(char(1 + 4));
    subpackets.append(char(CreationTimeSubpacket));
    appendBigEndian(subpackets, quint64(created), 4);

    PgpSignatureStart start;
    start.hashedPart.append(char(SignatureVersion));
    start.hashedPart.append(char(BinaryDocument));
    start.hashedPart.append(char(algorithm));
    start.hashedPart.append(char(hash));
    appendBigEndian(start.hashedPart, quint64(subpackets.size()), 2);
    start.hashedPart.append(subpackets);

    // The trailer is hashed but never sent. Its length covers hashedPart alone: 4 + 2 + 29 = 35,
    // written as 00 00 00 23.
    QByteArray trailer;
    trailer.append(char(SignatureVersion));
    trailer.append(char(0xff));
    appendBigEndian(trailer, quint64(start.hashedPart.size()), 4);

    QCryptographicHash digest(qtHash(hash));
    digest.addData(data);
    digest.addData(start.hashedPart);
    digest.addData(trailer);
    start.digest = digest.result();
    return start;
}

QList<QByteArray> pgpSignatureNumbers(QByteArrayView sigVal, PgpKeyAlgorithm algorithm) {
    SexpReader reader{sigVal};
    const std::optional<Sexp> top = reader.read(0);
    // Comparing at with the full size rejects an answer with octets left over after the closing
    // bracket.
    if (!top || reader.at != sigVal.size() || !top->isList || top->items.isEmpty() ||
        top->items.front().isList || top->items.front().atom != "sig-val")
        return {};
    QByteArrayView name;
    QList<QByteArrayView> wanted;
    switch (algorithm) {
    case PgpKeyAlgorithm::Rsa:
    case PgpKeyAlgorithm::RsaSignOnly:
        name = "rsa";
        wanted = {"s"};
        break;
    case PgpKeyAlgorithm::Ecdsa:
        name = "ecdsa";
        wanted = {"r", "s"};
        break;
    case PgpKeyAlgorithm::EdDsa:
        name = "eddsa";
        wanted = {"r", "s"};
        break;
    }
    const Sexp* values = top->listNamed(name);
    if (!values)
        return {};
    QList<QByteArray> numbers;
    // The order of wanted, not that of the answer, decides the order in the packet: r before s.
    for (const QByteArrayView parameter : wanted) {
        const Sexp* found = values->listNamed(parameter);
        if (!found || found->items.size() != 2 || found->items.at(1).isList)
            return {};
        const QByteArray number = withoutLeadingZeros(found->items.at(1).atom);
        // A value of zero is empty once stripped, and is refused.
        if (number.isEmpty())
            return {};
        numbers.append(number);
    }
    return numbers;
}

QByteArray pgpSignaturePacket(const PgpSignatureStart& start, const QByteArray& fingerprint,
                              const QList<QByteArray>& numbers) {
    QByteArray body = start.hashedPart;
    const QByteArray keyId = fingerprint.right(KeyIdSize);
    // This second subpacket area lies outside the digest. With an 8-octet key ID its size is 10:
    // length octet 9, the type, then the ID.
    appendBigEndian(body, quint64(2 + keyId.size()), 2);
    body.append(char(1 + keyId.size()));
    body.append(char(IssuerSubpacket));
    body.append(keyId);
    // The first two digest octets let a verifier spot a mismatch before doing the public-key
    // arithmetic.
    body.append(start.digest.left(2));
    for (const QByteArray& number : numbers)
        body.append(mpi(number));

    // The old packet format with the shortest length field, as gpg writes it.
    QByteArray packet;
    // The tag's low two bits select a length of 1, 2 or 4 octets. Two full 32-octet numbers make a
    // body of 117, so the header is 88 75; one of 256 octets makes 307, so 89 01 33.
    if (body.size() < 0x100) {
        packet.append(char(0x80 | (SignatureTag << 2) | 0));
        appendBigEndian(packet, quint64(body.size()), 1);
    } else if (body.size() < 0x10000) {
        packet.append(char(0x80 | (SignatureTag << 2) | 1));
        appendBigEndian(packet, quint64(body.size()), 2);
    } else {
        packet.append(char(0x80 | (SignatureTag << 2) | 2));
        appendBigEndian(packet, quint64(body.size()), 4);
    }
    return packet + body;
}
