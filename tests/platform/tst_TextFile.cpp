/*
 * Tests TextFile's reading and writing of line files, RegularFile's refusal of anything but
 * regular files, and that a failed write leaves the earlier file and the folder's listing as they
 * were. Reading takes CR, LF or CRLF as line ends, and UTF-8 with or without a leading BOM; bytes
 * that are not valid UTF-8 are read as Windows-1252. Writing produces UTF-8 with CRLF after every
 * line. Data-driven tests share one temporary folder held by the test object, while tests that
 * compare folder listings make their own. FileSizeLimit and AsUser are scoped objects, and the
 * checks that depend on them run inside their block.
 */
#include "AsUser.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An unreadable file gives a marker text instead of empty bytes, so a comparison fails visibly
// rather than matching an empty expectation.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Files of a folder, for "nothing was left behind".
QStringList entries(const QString& folder)
{
    // Hidden and system entries are listed too, so a leftover file of any kind shows up in a
    // comparison. The . and .. entries are left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}

class tst_TextFile : public QObject {
    Q_OBJECT
private slots:
    void readsLines_data();
    void readsLines();
    void writesCrLfInUtf8();
    void missingFileFails();
    void onlyRegularFilesOpen_data();
    void onlyRegularFilesOpen();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void writeCutShortKeepsTheOldFile();
    void linkKeepsPointingAtItsTarget();
    void folderWithoutNewFilesIsWrittenInPlace();
    void trimSpaces_data();
    void trimSpaces();

private:
    // The folder lives as long as the test object and is shared by every slot and data row, so
    // paths in it are reused.
    QTemporaryDir m_dir;
};

void tst_TextFile::readsLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("cr only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // CRLF ends "a", the lone CR ends an empty line, LF ends "b", and "c" counts as a line even
    // without an end.
    QTest::newRow("mixed, last line open") << QByteArray("a\r\n\rb\nc") << QStringList{"a", "", "b", "c"};
    // Two CRLFs give two empty lines, with no extra line after the last end.
    QTest::newRow("blank lines kept") << QByteArray("\r\n\r\n") << QStringList{"", ""};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("utf-8") << QByteArray("caff\xC3\xA8 \xE2\x82\xAC\r\n") << QStringList{u"caffè €"_qs};
    QTest::newRow("bom dropped") << QByteArray("\xEF\xBB\xBFx\r\n") << QStringList{"x"};
    // Only the first BOM is dropped; the second stays in the text as U+FEFF.
    QTest::newRow("second bom is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\r\n") << QStringList{u"\uFEFFx"_qs};
    QTest::newRow("windows-1252") << QByteArray("caff\xE8 \x80 \x96\r\n") << QStringList{u"caffè € –"_qs};
    // Bytes that Windows-1252 leaves unassigned map to the code points of the same value.
    QTest::newRow("undefined 1252 codes") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                           << QStringList{u"\u0081\u008D\u008F\u0090\u009D"_qs};
    QTest::newRow("spaces kept") << QByteArray("  a  \r\n") << QStringList{"  a  "};
}

void tst_TextFile::readsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = m_dir.filePath(QStringLiteral("in.txt"));
    QFile file(path);
    // Truncate is needed because every row reuses in.txt in the shared folder.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(TextFile::readLines(path), lines);
}

void tst_TextFile::writesCrLfInUtf8()
{
    const QString path = m_dir.filePath(QStringLiteral("out.txt"));
    // The empty QString becomes an empty line, and even the last line gets its CRLF. The expected
    // bytes begin without a BOM.
    TextFile::writeLines(path, {u"perché"_qs, QString(), QStringLiteral("z")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("perch\xC3\xA9\r\n\r\nz\r\n"));
    // rewriting empties the file first
    TextFile::writeLines(path, {QStringLiteral("x")});
    // The old content is longer than "x", so any bytes left over would show up as extra lines.
    QCOMPARE(TextFile::readLines(path), QStringList{"x"});
}

void tst_TextFile::missingFileFails()
{
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::readLines(m_dir.filePath(QStringLiteral("nothing.txt"))));
    // An empty path fails just like a missing file.
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::readLines(QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, TextFile::writeLines(m_dir.filePath(QStringLiteral("no/such/dir.txt")), {}));
}

void tst_TextFile::onlyRegularFilesOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("opens");
    // The open modes are kept as int in the data and turned back into QIODevice::OpenMode when
    // RegularFile::open is called.
    const int read = QIODevice::ReadOnly;
    const int append = QIODevice::WriteOnly | QIODevice::Append;
    const int write = QIODevice::WriteOnly;
    QTest::newRow("file read") << "file" << read << true;
    QTest::newRow("file append") << "file" << append << true;
    QTest::newRow("new file written") << "missing" << write << true;
    QTest::newRow("missing file read") << "missing" << read << false;
    QTest::newRow("fifo read") << "fifo" << read << false;
    QTest::newRow("fifo append") << "fifo" << append << false;
    QTest::newRow("device read") << "device" << read << false;
    QTest::newRow("device written") << "device" << write << false;
    QTest::newRow("folder read") << "folder" << read << false;
    QTest::newRow("folder append") << "folder" << append << false;
}

// A named pipe or a device is refused at once (a blocking open would never return
// here), and a regular file opened for a plain write is cut short as QFile does.
void tst_TextFile::onlyRegularFilesOpen()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    QFETCH(bool, opens);
    // The data tag names the file, so each row gets its own path in the shared folder.
    QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (kind == u"file")
        TextFile::writeLines(path, {QStringLiteral("old")});
    else if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == u"device")
        path = QStringLiteral("/dev/zero");
    else if (kind == u"folder")
        QVERIFY(QDir(m_dir.path()).mkpath(path));
    QFile file;
    QString reason;
    // open returns whether it succeeded and reports through reason why it refused.
    QCOMPARE(RegularFile::open(file, path, QIODevice::OpenMode(mode), &reason), opens);
    QCOMPARE(file.isOpen(), opens);
    if (kind != u"file" && kind != u"missing")
        QCOMPARE(reason, RegularFile::notAFile(path));
    if (opens && mode == QIODevice::ReadOnly)
        QCOMPARE(file.readAll(), QByteArray("old\r\n"));
    if (opens && mode == (QIODevice::WriteOnly | QIODevice::Append)) {
        file.write("new\r\n");
        file.close();
        // Appending keeps the old line and adds the new one after it.
        QCOMPARE(bytesOf(path), QByteArray("old\r\nnew\r\n"));
    }
    if (kind == u"fifo") {
        try {
            // readLines fails on the pipe with the same description RegularFile gives, and
            // writeLines fails on it too.
            TextFile::readLines(path);
            QFAIL("a named pipe was read");
        } catch (const Failure& failure) {
            QCOMPARE(failure.description(), RegularFile::notAFile(path));
        }
        QVERIFY_THROWS_EXCEPTION(Failure, TextFile::writeLines(path, {QStringLiteral("x")}));
    }
}

void tst_TextFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to the test's folder
    QTest::newRow("a folder where the file should be") << "folder";
    QTest::newRow("a path below a regular file") << "old.txt/below.txt";
    QTest::newRow("a missing folder") << "no/such/dir.txt";
}

void tst_TextFile::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    // folder/inside makes the "folder" target non-empty, and the last check shows it still holds
    // only inside.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
    const QString old = dir.filePath(QStringLiteral("old.txt"));
    TextFile::writeLines(old, {QStringLiteral("vecchio")});
    // The listing taken before the write is what the folder must still hold afterwards, so no
    // partial or extra file may remain.
    const QStringList before = entries(dir.path());
    try {
        TextFile::writeLines(dir.filePath(target), {QStringLiteral("nuovo")});
        QFAIL("the write reported success");
    } catch (const Failure& failure) {
        // Every failing target gives the same failure number, and the description names the path
        // that was asked for.
        QCOMPARE(failure.number(), 75);
        QVERIFY2(failure.description().contains(dir.filePath(target)), qPrintable(failure.description()));
    }
    QCOMPARE(bytesOf(old), QByteArray("vecchio\r\n"));
    QCOMPARE(entries(dir.path()), before);
    QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList{"inside"});
}

void tst_TextFile::writeCutShortKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.mss"));
    const QByteArray old = QByteArray(3000, 'v');
    TextFile::writeBytes(path, old);
    {
        // Room for a few bytes of the new content only: the write fails half-way.
        FileSizeLimit limit(1000);
        // applied() shows the limit took effect; without it, the write below could succeed and
        // prove nothing.
        QVERIFY(limit.applied());
        QVERIFY_THROWS_EXCEPTION(Failure, TextFile::writeBytes(path, QByteArray(5000, 'n')));
    }
    // The failed write leaves the old bytes unchanged and no other file in the folder.
    QCOMPARE(bytesOf(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"m.mss"});
    // Afterwards the same file is written as usual.
    TextFile::writeBytes(path, "nuovo");
    QCOMPARE(bytesOf(path), QByteArray("nuovo"));
}

void tst_TextFile::linkKeepsPointingAtItsTarget()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/LANGz.lng"));
    const QString link = dir.filePath(QStringLiteral("LANGz.lng"));
    TextFile::writeLines(target, {QStringLiteral("Italiano")});
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(target, link));
    // Writing through the link updates the target's content, while the link itself stays a
    // symlink.
    TextFile::writeLines(link, {QStringLiteral("English")});
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(bytesOf(target), QByteArray("English\r\n"));
    // The target keeps the permissions set above, so the write did not replace them.
    QCOMPARE(QFileInfo(target).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
}

void tst_TextFile::folderWithoutNewFilesIsWrittenInPlace()
{
    // A folder the user may not add files to, holding a file the user may write.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString path = folder + QStringLiteral("/frmEditor.imp");
    TextFile::writeLines(path, {QStringLiteral("vecchio")});
    const uid_t nobody = 65534;
    // Group and others alike: the group of the files is root's own.
    const auto noNewFiles = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // Neither the folder nor its parent lets anyone add files, while the file itself is writable
    // by everyone.
    QVERIFY(QFile::setPermissions(dir.path(), noNewFiles));
    QVERIFY(QFile::setPermissions(folder, noNewFiles));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                            QFile::ReadOther | QFile::WriteOther));
    {
        AsUser user(nobody);
        // The checks run only when AsUser reports it applied and getuid() is 0; otherwise the test
        // is skipped.
        if (!user.applied() || getuid() != 0)
            QSKIP("needs root to check the files as another user");
        QFile probe(folder + QStringLiteral("/probe"));
        // The probe confirms that this user cannot create a file in the folder, so the next write
        // can only succeed on the existing file in place.
        QVERIFY(!probe.open(QIODevice::WriteOnly)); // no new file here
        TextFile::writeLines(path, {QStringLiteral("nuovo")});
        // A new file in the same folder still fails.
        QVERIFY_THROWS_EXCEPTION(Failure, TextFile::writeLines(folder + QStringLiteral("/other.imp"), {}));
    }
    QCOMPARE(bytesOf(path), QByteArray("nuovo\r\n"));
    // Only the original file is left in the folder.
    QCOMPARE(entries(folder), QStringList{"frmEditor.imp"});
}

void tst_TextFile::trimSpaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << "  a b  " << "a b";
    // Only spaces are trimmed, and here both ends are tabs, so the text stays whole.
    QTest::newRow("tabs stay") << "\t a \t" << "\t a \t";
    QTest::newRow("only spaces") << "   " << "";
    QTest::newRow("empty") << "" << "";
}

void tst_TextFile::trimSpaces()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(TextFile::trimSpaces(text), trimmed);
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, as no widgets are shown here.
QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_TextFile.moc"
