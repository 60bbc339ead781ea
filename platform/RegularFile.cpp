#include "RegularFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

mode_t modeBits(QFileDevice::Permissions permissions)
{
    if (permissions == QFileDevice::Permissions())
        return 0666;
    mode_t bits = 0;
    const auto add = [&](QFileDevice::Permission p, mode_t bit) { bits |= permissions.testFlag(p) ? bit : 0; };
    add(QFileDevice::ReadOwner, S_IRUSR);
    add(QFileDevice::WriteOwner, S_IWUSR);
    add(QFileDevice::ExeOwner, S_IXUSR);
    add(QFileDevice::ReadGroup, S_IRGRP);
    add(QFileDevice::WriteGroup, S_IWGRP);
    add(QFileDevice::ExeGroup, S_IXGRP);
    add(QFileDevice::ReadOther, S_IROTH);
    add(QFileDevice::WriteOther, S_IWOTH);
    add(QFileDevice::ExeOther, S_IXOTH);
    return bits;
}
}

QString RegularFile::notAFile(const QString& path)
{
    return QStringLiteral("%1 non è un file").arg(path);
}

bool RegularFile::isOther(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

bool RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* reason,
                       QFileDevice::Permissions permissions)
{
    if (path.isEmpty())
        return fail(reason, QStringLiteral("nessun nome di file"));
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    flags |= writing ? (mode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (writing && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (writing && mode.testFlag(QIODevice::NewOnly))
        flags |= O_EXCL;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // Without waiting: a named pipe opens (or refuses) at once and is then refused.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags, modeBits(permissions));
    if (fd < 0) {
        const int error = errno;
        if (error == ENXIO || error == EISDIR || error == ENODEV)
            return fail(reason, notAFile(path));
        return fail(reason, systemReason(error));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(reason, notAFile(path));
    }
    // A regular file: blocking again, and cut short as QFile would for a plain write.
    const bool truncate = writing && (mode.testFlag(QIODevice::Truncate) ||
                                      !(mode & (QIODevice::Append | QIODevice::ReadOnly | QIODevice::NewOnly)));
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
        const int error = errno;
        ::close(fd);
        return fail(reason, systemReason(error));
    }
    file.setFileName(path);
    if (!file.open(fd, mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly),
                   QFileDevice::AutoCloseHandle)) {
        // Qt names no reason when the system refused its seek (the end of a file of /proc).
        const QString why = file.error() == QFileDevice::NoError ? systemReason(errno) : file.errorString();
        ::close(fd);
        return fail(reason, why);
    }
    return true;
}

bool RegularFile::canAppend(const QString& path, QString* reason)
{
    QFile file;
    if (!open(file, path, QIODevice::WriteOnly | QIODevice::Append, reason))
        return false;
    if (::write(file.handle(), "", 0) < 0)
        return fail(reason, systemReason(errno));
    return true;
}
