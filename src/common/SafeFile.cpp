#include "SafeFile.h"

#include <QFileDevice>
#include <QSaveFile>

SafeWriteResult WriteFileSafely(const QString& path, const std::function<bool(QIODevice&)>& writer,
                                FileAccess access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    if (access == FileAccess::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!writer(file) || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {false, reason};
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, {}};
}

SafeWriteResult WriteFileSafely(const QString& path, const QByteArray& content, FileAccess access)
{
    return WriteFileSafely(
        path, [&](QIODevice& out) { return out.write(content) == content.size(); }, access);
}
