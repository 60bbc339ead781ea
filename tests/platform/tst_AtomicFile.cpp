/*
 * Checks AtomicFile's write and make in a temporary folder. Each case sets up files, and sometimes
 * a failing system call, a size limit or another user. It then compares the returned error step
 * and reason, the target's bytes and mode, and the folder's entries. The rule checked throughout
 * is that a failure leaves the old file's content unchanged with no extra file beside it, while
 * success puts the whole new content under the target's name. Cases that need another user's view
 * are skipped unless run as root.
 */
#include "AsUser.h"
#include "AtomicFile.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "RecordedFileCalls.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Step = AtomicFile::Error::Step;

// Returns a marker instead of an empty array when the file cannot be opened, so a missing file
// never matches expected content, not even empty content.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The mode is forced with chmod after writing, because the mode at creation is trimmed by the
// umask; a failed open or chmod records a test failure and leaves the helper early.
void put(const QString& path, const QByteArray& bytes, mode_t mode = 0644)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Keeps only the permission bits, so 0100644 for a regular file gives 0644; returns -1 when stat
// fails, as for a missing file.
int modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Files of a folder, for "nothing was left behind".
QStringList entries(const QString& folder)
{
    // Hidden and system entries are counted so that a leftover file is seen whatever its name; .
    // and .. are left out, so an empty folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

class tst_AtomicFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failureLeavesTheOldFileWhole_data();
    void failureLeavesTheOldFileWhole();
    void failedRenameRemovesTheNewFile();
    void syncedBeforeAndAfterTheRename_data();
    void syncedBeforeAndAfterTheRename();
    void contentMadeByNameGoesInWhole();
    void permissions_data();
    void permissions();
};

// A fixed umask of 022 makes a new file's expected 0644 the same whatever environment runs the
// tests.
void tst_AtomicFile::initTestCase()
{
    ::umask(022);
}

void tst_AtomicFile::failureLeavesTheOldFileWhole_data()
{
    QTest::addColumn<QString>("target"); // relative to the test's folder; "" for no name
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("step");       // -1: no error returned
    QTest::addColumn<QString>("reason"); // "" for the system's own
    // An empty target becomes a null QString and is rejected at the target step, before any file
    // is made.
    QTest::newRow("no name") << "" << "" << int(Step::Target) << "nessun nome di file";
    QTest::newRow("a folder where the file should be") << "folder" << "" << int(Step::Target) << "non è un file";
    QTest::newRow("a named pipe") << "fifo" << "" << int(Step::Target) << "non è un file";
    // The link to /dev/null is followed and refused like the folder and the pipe, so nothing is
    // ever written into a non-regular file.
    QTest::newRow("a link to a device") << "device" << "" << int(Step::Target) << "non è un file";
    // Both of these fail while the new file beside the target is being created, because its folder
    // is missing or is a regular file.
    QTest::newRow("a missing folder") << "no/such/file.imp" << "" << int(Step::NewFile) << "";
    QTest::newRow("a path below a regular file") << "old.imp/below.imp" << "" << int(Step::NewFile) << "";
    QTest::newRow("a full disk") << "old.imp" << "full" << int(Step::Content) << "";
    QTest::newRow("the disk fails the new file's sync") << "old.imp" << "sync file" << int(Step::Content) << "";
    // Its exception passes on: no error is returned.
    QTest::newRow("the content's maker gives up") << "old.imp" << "throws" << -1 << "";
    // Expected at the target step, so a target the user may not write is refused before any new
    // file exists.
    QTest::newRow("a file the user may not write") << "old.imp" << "read-only" << int(Step::Target) << "";
}

// Whatever fails, the old file keeps its content and no new file is left beside it.
void tst_AtomicFile::failureLeavesTheOldFileWhole()
{
    QFETCH(QString, target);
    QFETCH(QString, fault);
    QFETCH(int, step);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.imp"));
    put(old, "vecchio\r\n");
    // The nested entry lets the last check show that the folder target was neither replaced nor
    // emptied.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("device"))));
    // Taken after every fixture exists, so any file a write leaves behind makes the final listing
    // differ.
    const QStringList before = entries(dir.path());
    // A null QString rather than a path ending at the folder itself, so AtomicFile gets no name at
    // all.
    const QString path = target.isEmpty() ? QString() : dir.filePath(target);
    // 5000 bytes exceed the 1000-byte limit of the full-disk case, and 5000 is also the size the
    // sync-file row expects to see recorded.
    const QByteArray bytes(5000, 'n');

    std::optional<AtomicFile::Error> error;
    if (fault == u"full") {
        // The limit holds only inside this block, so it is lifted before the checks below read or
        // list files.
        FileSizeLimit limit(1000);
        QVERIFY(limit.applied());
        error = AtomicFile::write(path, bytes);
    } else if (fault == u"throws") {
        // The callback writes part of the content and then throws; the Failure must reach the
        // caller rather than turn into an Error, so error stays empty and compares as -1.
        QVERIFY_THROWS_EXCEPTION(Failure, AtomicFile::make(path, [](const QString& file) {
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::Append));
            made.write("a half");
            made.close();
            throw Failure(5, QStringLiteral("given up"));
        }));
    } else if (fault == u"sync file") {
        // The new file's sync fails with EIO; the single recorded call shows that no rename or
        // folder sync followed it.
        RecordedFileCalls calls(fault, EIO);
        error = AtomicFile::write(path, bytes);
        QCOMPARE(calls.calls, QStringList{"sync file 5000"});
    } else if (fault == u"read-only") {
        // The folder is opened to everyone, so only the file's own 0444 mode can refuse the other
        // user.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        QCOMPARE(::chmod(QFile::encodeName(old).constData(), 0444), 0);
        AsUser user(65534);
        // Without root the user cannot be switched, so the case is skipped rather than failed.
        if (!user.applied() || getuid() != 0)
            QSKIP("needs root to check the file as another user");
        error = AtomicFile::write(path, bytes);
    } else {
        error = AtomicFile::write(path, bytes);
    }
    // Rows that expect no error use -1; this also matches the throwing row, where error is never
    // set.
    QCOMPARE(error ? int(error->step) : -1, step);
    // An empty reason in the table only requires some system text, whose wording depends on the
    // platform.
    if (!reason.isEmpty())
        QCOMPARE(error->reason, reason);
    else if (error)
        QVERIFY(!error->reason.isEmpty());
    // Checked in every row, including the throwing one, where half of the new content had already
    // been written.
    QCOMPARE(bytesOf(old), QByteArray("vecchio\r\n"));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList{"inside"});
}

// A folder standing where the file is when the new one is renamed over it.
void tst_AtomicFile::failedRenameRemovesTheNewFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LayoutEditor.imp"));
    put(path, "vecchio");
    // After writing, the callback replaces the target with a non-empty folder, so the final rename
    // cannot put the new file in its place.
    const std::optional<AtomicFile::Error> error = AtomicFile::make(path, [&](const QString& file) {
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::Append));
        made.write("nuovo");
        made.close();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("LayoutEditor.imp/inside")));
    });
    QVERIFY(error);
    // Reported at the replace step, which comes after the content was made.
    QCOMPARE(int(error->step), int(Step::Replace));
    QVERIFY(!error->reason.isEmpty());
    // Only the folder remains: the new file was removed once its rename failed.
    QCOMPARE(entries(dir.path()), QStringList{"LayoutEditor.imp"});
    QCOMPARE(entries(path), QStringList{"inside"});
}

void tst_AtomicFile::syncedBeforeAndAfterTheRename_data()
{
    QTest::addColumn<QString>("target");  // relative to the test's folder
    QTest::addColumn<QString>("written"); // the file that gets the content, relative to the test's folder
    QTest::addColumn<QString>("failing"); // the call that fails, "" for none
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("unreadable"); // the folder may be written but not read (0300)
    QTest::addColumn<bool>("done");
    QTest::newRow("an old file") << "old.imp" << "old.imp" << "" << 0 << false << true;
    QTest::newRow("a new file") << "new.imp" << "new.imp" << "" << 0 << false << true;
    // The link is followed: the rename and the folder sync are expected on real/file.imp, not on
    // link.imp.
    QTest::newRow("a link to a file of another folder") << "link.imp" << "real/file.imp" << "" << 0 << false << true;
    // The done column treats folder sync errors EINVAL, EACCES and EPERM as success; EIO in the
    // last row does not, and it is reported at the sync step.
    QTest::newRow("a file system that cannot sync a folder") << "old.imp" << "old.imp" << "sync folder" << EINVAL
                                                              << false << true;
    QTest::newRow("a folder that cannot be opened for its sync") << "old.imp" << "old.imp" << "sync folder" << EACCES
                                                                  << false << true;
    QTest::newRow("a folder that may not be opened for its sync") << "old.imp" << "old.imp" << "sync folder" << EPERM
                                                                   << false << true;
    // With mode 0300 the other user can create and rename entries in the folder but cannot list
    // it.
    QTest::newRow("a folder that may be written but not read") << "new.imp" << "new.imp" << "" << 0 << true << true;
    QTest::newRow("a folder's sync that fails") << "old.imp" << "old.imp" << "sync folder" << EIO << false << false;
}

// The content is on disk before it takes the file's name, and the name is on disk
// before the write is done.
void tst_AtomicFile::syncedBeforeAndAfterTheRename()
{
    QFETCH(QString, target);
    QFETCH(QString, written);
    QFETCH(QString, failing);
    QFETCH(int, error);
    QFETCH(bool, unreadable);
    QFETCH(bool, done);
    QTemporaryDir dir;
    put(dir.filePath(QStringLiteral("old.imp")), "vecchio");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    // The link points at real/file.imp, which does not exist yet, so in the link row the write
    // creates that file through the link.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real/file.imp")), dir.filePath(QStringLiteral("link.imp"))));
    // The file that actually receives the content; it differs from target only in the link row.
    const QString file = dir.filePath(written);
    std::optional<AsUser> user;
    if (unreadable) {
        if (getuid() != 0)
            QSKIP("needs root to check the folder as another user");
        const QByteArray folder = QFile::encodeName(dir.path());
        // The folder is handed to the other user before the switch, so the 0300 mode is what that
        // user gets.
        QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(folder.constData(), 0300), 0);
        user.emplace(65534);
        QVERIFY(user->applied());
    }
    RecordedFileCalls calls(failing, error);
    const std::optional<AtomicFile::Error> result = AtomicFile::write(dir.filePath(target), "nuovo");
    // Switching back before any check lets the unreadable folder be listed and its file be read.
    user.reset();
    // The same order in every row, failing ones included: the new file is synced with its 5 bytes,
    // renamed onto the real file, and then its folder is synced.
    QCOMPARE(calls.calls, (QStringList{"sync file 5", "rename " + file, "sync folder " + QFileInfo(file).absolutePath()}));
    // !result is true when no error came back, which must match done.
    QCOMPARE(!result, done);
    if (!done) {
        QCOMPARE(int(result->step), int(Step::Sync));
        // The reason must be the system's text for the injected errno.
        QCOMPARE(result->reason, QString::fromLocal8Bit(std::strerror(error)));
    }
    // The file shows the new content either way, and nothing is left beside it.
    QCOMPARE(bytesOf(file), QByteArray("nuovo"));
    // Any entry containing .imp. counts as a leftover new file; none may remain, even after a
    // failed folder sync.
    QCOMPARE(entries(QFileInfo(file).absolutePath()).filter(QStringLiteral(".imp.")), QStringList());
}

// The content another writer puts in by name: an empty new file beside the target,
// which replaces it once filled; the target itself is never touched before.
void tst_AtomicFile::contentMadeByNameGoesInWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copia.db"));
    put(path, "vecchio");
    QString named;
    const std::optional<AtomicFile::Error> error = AtomicFile::make(path, [&](const QString& file) {
        named = file;
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE(QFileInfo(file).size(), 0);
        QCOMPARE(bytesOf(path), QByteArray("vecchio"));
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::Append));
        // made is not closed here; its destructor closes it when the callback returns, before make
        // goes on to replace the target.
        made.write("la copia intera");
    });
    // The reason is printed if make fails unexpectedly.
    QVERIFY2(!error, error ? qPrintable(error->reason) : "");
    QVERIFY(named != path);
    QCOMPARE(bytesOf(path), QByteArray("la copia intera"));
    // Only the target remains, so the filled new file took its name rather than being left beside
    // it.
    QCOMPARE(entries(dir.path()), QStringList{"copia.db"});
}

void tst_AtomicFile::permissions_data()
{
    QTest::addColumn<int>("before"); // -1: no file
    QTest::addColumn<bool>("ownerOnly");
    QTest::addColumn<int>("after");
    // Kept keeps an existing file's mode and gives a new file 0644 under the 022 umask; OwnerOnly
    // gives 0600, even over a file that was 0644.
    QTest::newRow("new file") << -1 << false << 0644;
    QTest::newRow("kept") << 0640 << false << 0640;
    QTest::newRow("new file, owner only") << -1 << true << 0600;
    QTest::newRow("readable by all, now owner only") << 0644 << true << 0600;
}

// The new content is never readable by more than the file will be: the permissions
// hold from the first byte.
void tst_AtomicFile::permissions()
{
    QFETCH(int, before);
    QFETCH(bool, ownerOnly);
    QFETCH(int, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Account.imp"));
    if (before >= 0)
        put(path, "vecchio", mode_t(before));
    const auto access = ownerOnly ? AtomicFile::Access::OwnerOnly : AtomicFile::Access::Kept;
    // Stays -1 if the callback never runs, which makes the comparison below fail.
    int whileWritten = -1;
    const std::optional<AtomicFile::Error> error = AtomicFile::make(
        path,
        [&](const QString& file) {
            // Read before any byte is written, so the mode must already be the final one when the
            // new file appears.
            whileWritten = modeOf(file);
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::Append));
            made.write("segreto");
        },
        access);
    QVERIFY(!error);
    QCOMPARE(whileWritten, after);
    QCOMPARE(modeOf(path), after);
    // A second write, now over an existing file, must keep the same mode: with Kept, 0640 stays
    // 0640.
    QVERIFY(!AtomicFile::write(path, "ancora", access));
    QCOMPARE(modeOf(path), after);
    QCOMPARE(bytesOf(path), QByteArray("ancora"));
}

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_AtomicFile.moc"
