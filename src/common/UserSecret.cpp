/*
 * Keeps a random secret as hex text in a file and derives keys from it. loadUserSecret makes the
 * file if it is absent and then reads it back, so the bytes it returns are those on disk, even if
 * another process linked its file first. A file of the wrong size is reported and left as it is.
 */
#include "UserSecret.h"

#include "common/OwnerOnly.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype SecretBytes = 32;

Result<QByteArray> readSecret(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(file.errorString());
    // The file holds 64 hex digits and a newline. fromHex skips characters that are not hex
    // digits, so lost digits show up as a size other than 32 bytes.
    const QByteArray secret = QByteArray::fromHex(file.readAll().trimmed());
    if (secret.size() != SecretBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("%1 is damaged: remove it to make a new one").arg(path));
    return Result<QByteArray>::success(secret);
}

// Written whole to a file of our own, then linked under the secret's name: the name
// never shows a file half written, and of two programs making it at once the one
// that links second finds the first one's secret there and uses that.
Result<void> makeSecret(const QString& path) {
    QByteArray secret(SecretBytes, Qt::Uninitialized);
    // fillRange counts in 32-bit words: 32 / 4 = 8 of them fill the array.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()),
                                          SecretBytes / sizeof(quint32));
    const QByteArray text = secret.toHex() + '\n';
    const QByteArray temporary =
        QFile::encodeName(path) + ".new." + QByteArray::number(qint64(::getpid()));
    // The process ID keeps the names of two running programs apart. The mode given here also holds
    // under the final name, as link() adds a name to the same file.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Result<void>::failure(systemErrorText());
    const bool written =
        ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    // Read before close() can change errno.
    const QString reason = written ? QString() : systemErrorText();
    ::close(fd);
    // link(), unlike rename(), does not replace an existing file, so a secret already in use
    // survives.
    const bool linked =
        written && (::link(temporary.constData(), QFile::encodeName(path)) == 0 || errno == EEXIST);
    const QString linkReason = linked || !written ? QString() : systemErrorText();
    ::unlink(temporary.constData());
    if (!written)
        return Result<void>::failure(reason.isEmpty() ? QStringLiteral("No space left on device")
                                                      : reason);
    if (!linked)
        return Result<void>::failure(linkReason);
    return Result<void>::success();
}

} // namespace

Result<QByteArray> loadUserSecret(const QString& dataDirectory) {
    // The name is appended without a separator, so dataDirectory must end with a slash.
    const QString path = dataDirectory + UserSecretFileName;
    if (!QFile::exists(path)) {
        if (const Result<void> made = makeSecret(path); !made)
            return Result<QByteArray>::failure(
                QStringLiteral("Cannot make %1: %2").arg(path, made.error));
    }
    return readSecret(path);
}

QByteArray purposeKey(const QByteArray& secret, const QByteArray& purpose) {
    // hash() takes the message first and the key second: the secret is the HMAC key, and the same
    // pair gives the same 32 bytes.
    return QMessageAuthenticationCode::hash(purpose, secret, QCryptographicHash::Sha256);
}
