/*
 * Mounts a size-limited tmpfs on a temporary folder and fills it on request, so that tests can
 * meet a full disk. The constructor leaves either m_mounted set or a reason in m_whyNot, and the
 * destructor unmounts only what was mounted.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallDisk::SmallDisk(qint64 bytes) {
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder to mount on");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                MS_NOSUID | MS_NODEV | MS_NOEXEC, options.constData()) != 0) {
        m_whyNot = QStringLiteral("cannot mount a small tmpfs to fill (root only): %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    // This runs before m_dir is destroyed, so the mount is detached by the time the folder is
    // removed.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool SmallDisk::fill(int freePages) {
    const QByteArray path = QFile::encodeName(m_dir.path() + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(16 * PageBytes, 'f');
    qint64 size = 0;
    int error = 0;
    while (error == 0) {
        // Short writes are added up and EINTR is retried; a write of 0 bytes becomes EIO so that
        // the loop ends.
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0)
            size += n;
        else if (n == 0 || errno != EINTR)
            error = n == 0 ? EIO : errno;
    }
    const bool full = error == ENOSPC;
    // Cutting the filler's tail gives pages back: with 262144 bytes written, fill(2) truncates to
    // 253952.
    const bool freed =
        size >= freePages * PageBytes && ::ftruncate(fd, size - freePages * PageBytes) == 0;
    ::close(fd);
    return full && freed;
}
