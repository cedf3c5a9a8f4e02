#include "SafeFile.h"

#include <QFileDevice>
#include <QSaveFile>

SafeWriteResult writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                FileAccess access) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Flushed here, a failed write keeps the system's reason ("No space left on
    // device"); a failure inside commit() loses it.
    if (!writer(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

SafeWriteResult writeFileSafely(const QString& path, const QByteArray& content, FileAccess access) {
    // A short write sets no error; writing on until the system refuses gives its reason.
    const auto writeAll = [&](QIODevice& out) {
        qint64 done = 0;
        while (done < content.size()) {
            const qint64 n = out.write(content.constData() + done, content.size() - done);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    };
    return writeFileSafely(path, writeAll, access);
}
