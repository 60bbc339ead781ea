#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <sys/statvfs.h>

// A small file system of its own (a tmpfs of the given size, mounted on a fresh folder,
// as the tests run as root) for the object's lifetime: it fills up, and turns read-only,
// as a real disk does.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        m_mounted = m_dir.isValid() && mount({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), m_dir.path()});
    }
    ~SmallDisk()
    {
        if (m_mounted)
            mount({QStringLiteral("-l"), m_dir.path()}, QStringLiteral("/usr/bin/umount"));
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path() + u'/'; }

    // Takes every free byte but keepFree (whole 4 KB pages) with a file of its own; true
    // when the disk then has no more room than that.
    bool fill(qint64 keepFree = 0) const
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(4096, 'x');
        while (freeBytes() > keepFree && filler.write(block) == block.size() && filler.flush()) {
        }
        if (keepFree > 0)
            return freeBytes() == keepFree;
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
        return filler.error() != QFileDevice::NoError;
    }
    // Gives the space back.
    bool unfill() const { return QFile::remove(fillerPath()); }
    // Remounts it read-only (refused while a file is open for writing on it) or writable.
    bool setReadOnly(bool readOnly) const
    {
        return mount({QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                      m_dir.path()});
    }

private:
    QString fillerPath() const { return path() + QStringLiteral("filler"); }
    qint64 freeBytes() const
    {
        struct statvfs info {};
        return ::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) == 0
                   ? qint64(info.f_bavail) * qint64(info.f_frsize)
                   : -1;
    }
    static bool mount(const QStringList& arguments, const QString& program = QStringLiteral("/usr/bin/mount"))
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
