#include "MailingClaim.h"

#include "Failure.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString cannotClaim(const QString& path, const QString& reason)
{
    return QStringLiteral("Impossibile avviare l'invio: il file %1, che segnala agli altri programmi l'invio in corso "
                          "sul database, non può essere creato o bloccato.\r\n%2")
        .arg(path, reason);
}

QString notRegular(const QString& path, mode_t mode)
{
    return S_ISLNK(mode) ? QStringLiteral("%1 è un collegamento simbolico, non un file").arg(path)
                         : RegularFile::notAFile(path);
}
}

MailingClaim::~MailingClaim()
{
    release();
}

QString MailingClaim::databaseOf(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    const QString canonical = database.canonicalFilePath();
    return canonical.isEmpty() ? database.absoluteFilePath() : canonical;
}

QString MailingClaim::fileOf(const QString& databasePath)
{
    return databaseOf(databasePath) + QStringLiteral("-invio");
}

void MailingClaim::take(const QString& databasePath)
{
    release();
    const QString path = fileOf(databasePath);
    const QByteArray name = QFile::encodeName(path);
    // Something else than a regular file in its place is refused without being opened;
    // one put there meanwhile is refused once opened, which neither follows a link nor
    // waits for a named pipe's writer.
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw Failure(PathAccess, cannotClaim(path, notRegular(path, info.st_mode)));
    // Read-only: a lock needs no write, and an existing file is then claimed also where
    // the folder takes no writes.
    int descriptor = -1;
    do
        descriptor = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int error = errno;
        throw Failure(PathAccess,
                      cannotClaim(path, error == ELOOP ? notRegular(path, S_IFLNK) : qt_error_string(error)));
    }
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        throw Failure(PathAccess, cannotClaim(path, notRegular(path, info.st_mode)));
    }
    int locked = -1;
    do
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (locked < 0 && errno == EINTR);
    if (locked < 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            throw Failure(Taken, QStringLiteral("Un altro invio di messaggi è in corso sul database %1: attendere che "
                                                "finisca prima di avviarne uno nuovo.")
                                     .arg(databasePath));
        throw Failure(PathAccess, cannotClaim(path, qt_error_string(error)));
    }
    m_descriptor = descriptor;
}

void MailingClaim::release()
{
    if (m_descriptor < 0)
        return;
    // Closing the only descriptor of the file drops its lock.
    ::close(m_descriptor);
    m_descriptor = -1;
}
