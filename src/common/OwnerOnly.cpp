/*
 * Creates files and folders with owner-only modes through raw POSIX calls, since these set the
 * mode in the same step that creates the entry. An existing entry counts as success and keeps its
 * mode; other failures return the system's text for errno.
 */
#include "OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString systemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemErrorText() {
    return systemErrorText(errno);
}

Result<void> createOwnerOnlyFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST ? Result<void>::success() : Result<void>::failure(systemErrorText());
    ::close(fd);
    return Result<void>::success();
}

Result<void> createOwnerOnlyFolder(const QString& path) {
    // cleanPath drops a trailing slash, with which QFileInfo::path() would give the folder itself,
    // not its parent.
    const QString folder = QDir::cleanPath(path);
    if (QFileInfo(folder).isDir())
        return Result<void>::success();
    // The folders above it belong to the system's layout (~/.local/share), not to us.
    const QString parent = QFileInfo(folder).path();
    if (!QFileInfo(parent).isDir())
        QDir().mkpath(parent);
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0)
        return Result<void>::success();
    // Saved at once, since the isDir() check below makes system calls that may overwrite errno.
    const int error = errno;
    // Made meanwhile by the other program: as good.
    if (error == EEXIST && QFileInfo(folder).isDir())
        return Result<void>::success();
    return Result<void>::failure(systemErrorText(error));
}
