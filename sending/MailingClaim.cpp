#include "MailingClaim.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString cannotClaim(const QString& path, const QString& reason)
{
    return QStringLiteral("Impossibile avviare l'invio: il file %1, che segnala agli altri programmi l'invio in corso "
                          "sul database, non può essere creato o bloccato.\r\n%2")
        .arg(path, reason);
}
}

MailingClaim::~MailingClaim()
{
    release();
}

QString MailingClaim::fileOf(const QString& databasePath)
{
    // The same file whatever name the database is reached by (a link, a relative path).
    const QFileInfo database(databasePath);
    const QString canonical = database.canonicalFilePath();
    return (canonical.isEmpty() ? database.absoluteFilePath() : canonical) + QStringLiteral("-invio");
}

void MailingClaim::take(const QString& databasePath)
{
    release();
    const QString path = fileOf(databasePath);
    const QByteArray name = QFile::encodeName(path);
    // Read-only: a lock needs no write, and an existing file is then claimed also where
    // the folder takes no writes.
    int descriptor = -1;
    do
        descriptor = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int error = errno;
        throw Failure(PathAccess, cannotClaim(path, qt_error_string(error)));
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
