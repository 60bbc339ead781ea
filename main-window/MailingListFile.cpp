#include "MailingListFile.h"

#include "AtomicFile.h"
#include "DbConnection.h"
#include "Failure.h"
#include "Guard.h"
#include "MainWindowLog.h"
#include "TextFile.h"
#include "bFunctions.h"
#include "bGlobal.h"
#include "bImpostazioni.h"

#include <QFileInfo>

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

    // A consistent snapshot, written by the database straight into the writer's new
    // file: never held in memory, and the target is either the old file or the whole copy.
    const std::optional<AtomicFile::Error> error = AtomicFile::make(target, [](const QString& file) {
        DbConnection db(bGlobal::DbConnectionString);
        db.run(QStringLiteral("VACUUM INTO ?"), {file});
    });
    if (!error)
        return;
    if (error->step == AtomicFile::Error::Step::NewFile)
        fail(QStringLiteral("Impossibile scrivere nella cartella '%1': %2").arg(targetInfo.absolutePath(), error->reason));
    fail(QStringLiteral("Impossibile scrivere '%1': %2").arg(target, error->reason));
}
