#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The OpenPGP version 4 signature packet of a detached signature over binary data
// (RFC 4880 5.2.3), made here so that gpg-agent only has to sign its digest: one
// request to the running agent instead of one gpg run per article. The packet has
// the shape gpg gives it: issuer fingerprint and creation time hashed, the issuer
// key id unhashed.

// Public-key algorithms (RFC 4880 9.1) whose signatures are made here.
enum class PgpKeyAlgorithm : quint8 { Rsa = 1, RsaSignOnly = 3, Ecdsa = 19, EdDsa = 22 };

// Hash algorithms (RFC 4880 9.4); gpg-agent's SETHASH takes the same numbers.
enum class PgpHashAlgorithm : quint8 { Sha256 = 8, Sha384 = 9, Sha512 = 10 };

struct PgpSignatureStart {
    QByteArray hashedPart; // version to the end of the hashed subpackets
    QByteArray digest;     // what the key signs
};

// The hashed part of a binary-document signature by the key with that v4 fingerprint
// (20 bytes) made at that time (seconds since 1970), and the digest of the data with
// it and the v4 trailer.
PgpSignatureStart pgpSignatureStart(QByteArrayView data, PgpKeyAlgorithm algorithm,
                                    PgpHashAlgorithm hash, const QByteArray& fingerprint,
                                    qint64 created);

// The numbers of a signature as gpg-agent returns it, a canonical S-expression
// "(sig-val (ALGO (r R) (s S)))": s for RSA, r and s for ECDSA and EdDSA, as unsigned
// big-endian bytes. Empty when the bytes are not such a signature for that algorithm.
QList<QByteArray> pgpSignatureNumbers(QByteArrayView sigVal, PgpKeyAlgorithm algorithm);

// The whole packet, ready for radix-64: start, the issuer key id (the fingerprint's
// last 8 bytes) and the signature's numbers.
QByteArray pgpSignaturePacket(const PgpSignatureStart& start, const QByteArray& fingerprint,
                              const QList<QByteArray>& numbers);
