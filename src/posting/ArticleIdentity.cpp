/*
 * Feeds an article's identity through a keyed SHA-256 HMAC and cuts two values from the 32-byte
 * digest. Bytes 0 to 14 spell the letters of the ID part and bytes 16 to 23 give the seed, so the
 * two share no byte.
 */
#include "ArticleIdentity.h"

#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace {

// Each field with its length in front, so that no two identities read alike.
void addField(QMessageAuthenticationCode& mac, const QByteArray& bytes) {
    // Big-endian, so that the digest is the same on machines of either byte order.
    const quint32 length = qToBigEndian(quint32(bytes.size()));
    mac.addData(reinterpret_cast<const char*>(&length), sizeof length);
    mac.addData(bytes);
}

void addField(QMessageAuthenticationCode& mac, qint64 number) {
    addField(mac, QByteArray::number(number));
}

} // namespace

QByteArray identityDigest(const QByteArray& idKey, const ArticleIdentity& identity) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, idKey);
    // The order and the set of fields shape the digest: changing either gives the same article a
    // new id.
    addField(mac, identity.project.toUtf8());
    addField(mac, identity.day);
    addField(mac, identity.message);
    addField(mac, identity.occurrence);
    addField(mac, identity.newsgroups.toUtf8());
    addField(mac, identity.runDate.toString(Qt::ISODate).toLatin1());
    addField(mac, identity.subject.toUtf8());
    addField(mac, identity.body.toUtf8());
    addField(mac, identity.copyOfRun);
    return mac.result();
}

QString reproducibleIdPart(const QDate& runDate, const QByteArray& digest) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz234567";
    QString part = runDate.toString(QStringLiteral("ddMMyy")) + u'.';
    // 15 bytes are 120 bits: 24 characters of five bits each.
    for (int group = 0; group < 3; ++group) {
        // Five bytes fill 40 bits, read from the top: shift 35 takes the first five bits, shift 0
        // the last.
        quint64 bits = 0;
        for (int i = 0; i < 5; ++i)
            bits = bits << 8 | quint8(digest.at(group * 5 + i));
        for (int shift = 35; shift >= 0; shift -= 5)
            part += QLatin1Char(alphabet[(bits >> shift) & 31]);
    }
    return part;
}

std::uint64_t drawSeed(const QByteArray& digest) {
    return qFromBigEndian<quint64>(digest.constData() + 16);
}
