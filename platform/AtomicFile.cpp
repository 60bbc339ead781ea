#include "AtomicFile.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Step = AtomicFile::Error::Step;
// Puts the new content into the open, empty file of that name; the reason when it cannot.
using Fill = std::function<std::optional<QString>(QFile& file, const QString& name)>;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

AtomicFile::Error failed(Step step, const QString& reason)
{
    return {step, reason};
}

AtomicFile::SystemCalls* installedCalls = nullptr;

AtomicFile::SystemCalls& systemCalls()
{
    static AtomicFile::SystemCalls own;
    return installedCalls ? *installedCalls : own;
}

// The file a path leads to, its links followed (a dangling link to the file it names).
QString resolved(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// The new file until it has replaced the old one: removed when the write gives up.
class NewFile {
public:
    ~NewFile()
    {
        if (!m_name.isEmpty())
            QFile::remove(m_name);
    }
    // Makes an empty file beside target that no one else has opened, with the mode
    // given; false with errno when the folder takes none.
    bool create(const QString& target, mode_t mode)
    {
        const QFileInfo info(target);
        const QString stem = info.absolutePath() + QStringLiteral("/.") + info.fileName() + u'.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
            const int fd = ::open(QFile::encodeName(name).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
            if (fd >= 0) {
                m_name = name;
                m_fd = fd;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    const QString& name() const { return m_name; }
    int handle() const { return m_fd; }
    void keep() { m_name.clear(); }

private:
    QString m_name;
    int m_fd = -1;
};

std::optional<AtomicFile::Error> fillAndSync(QFile& file, const QString& name, const Fill& fill)
{
    if (const std::optional<QString> reason = fill(file, name))
        return failed(Step::Content, *reason);
    if (systemCalls().syncFile(file.handle()) != 0)
        return failed(Step::Content, systemReason(errno));
    return std::nullopt;
}

// The file rewritten through its own descriptor, for a folder that takes no new file.
std::optional<AtomicFile::Error> writeInPlace(const QString& target, const Fill& fill, AtomicFile::Access access)
{
    QFile file;
    QString reason;
    // Opened without cutting it short, so that its permissions change before anything else.
    if (!RegularFile::open(file, target, QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered,
                           &reason))
        return failed(Step::NewFile, reason);
    if ((access == AtomicFile::Access::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) ||
        ::ftruncate(file.handle(), 0) != 0)
        return failed(Step::Content, systemReason(errno));
    return fillAndSync(file, target, fill);
}

std::optional<AtomicFile::Error> replace(const QString& path, const Fill& fill, AtomicFile::Access access)
{
    if (path.isEmpty())
        return failed(Step::Target, QStringLiteral("nessun nome di file"));
    const QString target = resolved(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat old {};
    const bool exists = ::lstat(targetName.constData(), &old) == 0;
    // A link still, after many: a loop.
    if (RegularFile::isOther(target) || (exists && !S_ISREG(old.st_mode)))
        return failed(Step::Target, QStringLiteral("non è un file"));
    if (exists && ::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) != 0)
        return failed(Step::Target, systemReason(errno));

    // Owner only until the permissions are set, before the first byte.
    const bool ownerOnly = access == AtomicFile::Access::OwnerOnly;
    NewFile created;
    if (!created.create(target, ownerOnly || exists ? S_IRUSR | S_IWUSR : 0666)) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM))
            return writeInPlace(target, fill, access);
        return failed(Step::NewFile, systemReason(error));
    }
    QFile file;
    if (!file.open(created.handle(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(created.handle());
        return failed(Step::NewFile, file.errorString());
    }
    if (!ownerOnly && exists && ::fchmod(file.handle(), old.st_mode & 0777) != 0)
        return failed(Step::Content, systemReason(errno));
    if (const std::optional<AtomicFile::Error> error = fillAndSync(file, created.name(), fill))
        return error;
    file.close();
    if (systemCalls().rename(QFile::encodeName(created.name()), targetName) != 0)
        return failed(Step::Replace, systemReason(errno));
    created.keep();
    // The rename is on disk only once the folder's entries are. A folder that cannot
    // be flushed, or that may be written but not opened to be flushed, gives no more.
    if (systemCalls().syncFolder(QFile::encodeName(QFileInfo(target).absolutePath())) != 0 && errno != EINVAL &&
        errno != EACCES && errno != EPERM)
        return failed(Step::Sync, systemReason(errno));
    return std::nullopt;
}
}

int AtomicFile::SystemCalls::syncFile(int handle)
{
    return ::fsync(handle);
}

int AtomicFile::SystemCalls::rename(const QByteArray& from, const QByteArray& to)
{
    return std::rename(from.constData(), to.constData());
}

int AtomicFile::SystemCalls::syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void AtomicFile::setSystemCalls(SystemCalls* calls)
{
    installedCalls = calls;
}

std::optional<AtomicFile::Error> AtomicFile::write(const QString& path, const QByteArray& bytes, Access access)
{
    return replace(
        path,
        [&bytes](QFile& file, const QString&) -> std::optional<QString> {
            if (file.write(bytes) != bytes.size())
                return file.errorString();
            return std::nullopt;
        },
        access);
}

std::optional<AtomicFile::Error> AtomicFile::make(const QString& path,
                                                  const std::function<void(const QString& file)>& fill, Access access)
{
    return replace(
        path,
        [&fill](QFile&, const QString& name) -> std::optional<QString> {
            fill(name);
            return std::nullopt;
        },
        access);
}
