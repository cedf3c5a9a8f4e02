#pragma once

#include <QString>
#include <QTemporaryDir>

// A disk of its own for a test, small enough to fill: a tmpfs mounted on a
// temporary folder, unmounted when the object goes. Mounting needs root (CI runs
// the tests as root); where it cannot mount, whyNot() says why, for QSKIP.
class SmallDisk {
public:
    static constexpr qint64 PageBytes = 4096;

    explicit SmallDisk(qint64 bytes = 64 * PageBytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }

    // Takes all the room left but freePages pages with a file of its own; false when
    // the disk would not fill.
    bool fill(int freePages = 0);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};
