/*
 * Fills the entries either straight from a vCard file, chosen by its .vcf extension, or from an
 * Outlook data file. For a data file, readpst writes its contacts into a temporary folder, and
 * then every *.contacts file found in any of its subfolders is read. extract() runs readpst under
 * a nested event loop that ends when the process finishes, fails or runs out of time, so the
 * windows keep handling events meanwhile.
 */
#include "OutlookDataFile.h"

#include "VCardContacts.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

bool OutlookDataFile::open(QString* reason)
{
    // Cleared first, so a second open does not add to the entries of an earlier one.
    m_entries.clear();
    if (m_path.endsWith(QStringLiteral(".vcf"), Qt::CaseInsensitive))
        return VCardContacts::readFile(m_path, &VCardContacts::fromOutlookCard, m_entries, reason);
    if (!VCardContacts::isRegularFile(m_path, reason))
        return false;
    // The folder and everything readpst wrote into it are removed when open returns, on every
    // path.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        *reason = QStringLiteral("Impossibile creare una cartella temporanea: %1").arg(folder.errorString());
        return false;
    }
    if (!extract(folder.path(), reason))
        return false;
    QStringList files;
    QDirIterator it(folder.path(), {QStringLiteral("*.contacts")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // Sorted by path, so the entries come in the same order on every run whatever order the folder
    // listing gives.
    std::sort(files.begin(), files.end());
    for (const QString& file : files) {
        // A contacts file that cannot be read is skipped and its reason dropped; open still
        // succeeds with the entries read from the others.
        QString ignored;
        VCardContacts::readFile(file, &VCardContacts::fromOutlookCard, m_entries, &ignored);
    }
    return true;
}

bool OutlookDataFile::extract(const QString& folder, QString* reason) const
{
    // readpst is looked up on the search path; an empty result means it is not installed.
    const QString readpst = QStandardPaths::findExecutable(QStringLiteral("readpst"));
    if (readpst.isEmpty()) {
        *reason = QStringLiteral("Impossibile leggere il file di Outlook: il programma readpst (pacchetto pst-utils) "
                                 "non è installato.");
        return false;
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Given as an argument list, so the paths reach readpst as they stand, whatever characters
    // they hold.
    process.start(readpst, {QStringLiteral("-q"), QStringLiteral("-tc"), QStringLiteral("-cv"), QStringLiteral("-o"),
                              folder, m_path});
    if (!process.waitForStarted()) {
        *reason = QStringLiteral("Impossibile avviare readpst: %1").arg(process.errorString());
        return false;
    }
    limit.start(m_timeLimit);
    // The loop runs only while readpst runs, and ends on its finish, an error or the time limit.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // Still running after the loop means it was stopped before finishing. It is killed and waited
    // for, so that nothing is still writing into the folder when the folder is removed.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        *reason = QStringLiteral("Impossibile leggere il file di Outlook %1: la lettura ha superato il tempo massimo.")
                      .arg(m_path);
        return false;
    }
    // A crash or a non-zero exit code counts as a damaged file or one that is not an Outlook file.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *reason = QStringLiteral("Impossibile leggere il file di Outlook %1: il file è danneggiato o non è un file "
                                 "di Outlook.")
                      .arg(m_path);
        return false;
    }
    return true;
}
