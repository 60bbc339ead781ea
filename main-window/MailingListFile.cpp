#include "MailingListFile.h"

#include "DbConnection.h"
#include "Failure.h"
#include "Guard.h"
#include "MainWindowLog.h"
#include "TextFile.h"
#include "bFunctions.h"
#include "bGlobal.h"
#include "bImpostazioni.h"

#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace {
const QString kHeader = QStringLiteral("[Path dabatase Ostrel]");

[[noreturn]] void fail(const QString& description)
{
    throw Failure(DbConnection::ErrorNumber, description);
}
}

QString MailingListFile::settingsPath()
{
    return bImpostazioni::DataPath() + QStringLiteral("pathDBase.imp");
}

bool MailingListFile::isValid(const QString& path)
{
    bool valid = false;
    Guard::discardFailure(CORVENA_MAINWINDOW, "checking a database file",
                          [&] { valid = bFunctions::IsValidDatabase(path); });
    return valid;
}

void MailingListFile::switchTo(const QString& path)
{
    bGlobal::UseDatabase(path);
    TextFile::writeLines(settingsPath(), {kHeader, path});
}

void MailingListFile::saveCopy(const QString& target)
{
    const QFileInfo targetInfo(target);
    if (target.isEmpty() || targetInfo.isDir())
        fail(QStringLiteral("Percorso non valido: '%1'.").arg(target));
    const QString source = DbConnection::pathOf(bGlobal::DbConnectionString);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        fail(QStringLiteral("Il database in uso non può essere copiato su se stesso."));

    // The snapshot goes to a new file beside the target and then replaces it, so
    // the target is either the old file or the whole copy.
    QTemporaryFile snapshot(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!snapshot.open())
        fail(QStringLiteral("Impossibile scrivere nella cartella '%1': %2")
                 .arg(targetInfo.absolutePath(), snapshot.errorString()));
    snapshot.close();
    {
        DbConnection db(bGlobal::DbConnectionString);
        db.run(QStringLiteral("VACUUM INTO ?"), {snapshot.fileName()});
    }
    if (std::rename(QFile::encodeName(snapshot.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        fail(QStringLiteral("Impossibile scrivere '%1'.").arg(target));
    snapshot.setAutoRemove(false);
}
