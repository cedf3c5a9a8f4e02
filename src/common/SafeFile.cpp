#include "SafeFile.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Unbuffered, so that every write reaches the system at once and a refusal keeps the
// system's reason; a write the system takes only in part is completed, or fails.
class WholeWriteFile final : public QSaveFile {
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char* data, qint64 length) override {
        qint64 done = 0;
        while (done < length) {
            const qint64 n = QSaveFile::writeData(data + done, length - done);
            if (n <= 0)
                return -1;
            done += n;
        }
        return done;
    }
};

} // namespace

SafeWriteResult writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                FileAccess access) {
    const bool ownerOnly = access == FileAccess::OwnerOnly ||
                           (access == FileAccess::OwnerOnlyIfNew && !QFileInfo::exists(path));
    WholeWriteFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {false, file.errorString()};
    if (ownerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!writer(file) || file.error() != QFileDevice::NoError) {
        // A writer that failed for a reason of its own leaves the caller to name it.
        const QString reason =
            file.error() != QFileDevice::NoError ? file.errorString() : QString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

SafeWriteResult writeFileSafely(const QString& path, const QByteArray& content, FileAccess access) {
    return writeFileSafely(
        path, [&](QIODevice& out) { return out.write(content) == content.size(); }, access);
}

bool writeWhole(QIODevice& device, QByteArrayView data) {
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = device.write(data.data() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
