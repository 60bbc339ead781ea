/*
 * Tests AccessSource, which reads Access databases through a separate helper program, and the
 * frmImpDB window that imports from it. The reading tests compare tables(), columns() and rows()
 * with what mdbtools' mdb-tables and mdb-export print for the fixtures. Further tests cover date
 * conversion, text marks, passwords, damaged files and paths that are not files. The window tests
 * drive frmImpDB's buttons and lists and check the recipients stored. Each test gets a fresh
 * StoreFixture and ScriptedUi from init, and failures arrive as thrown Failure objects whose
 * description is compared.
 */
#include "AccessSource.h"
#include "Failure.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "bFunctions.h"
#include "frmImpDB.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

// The Access import: the helper program's answers against mdbtools' own
// command-line tools on the fixture databases, the database password, damaged
// files, and whole imports through the window.
class tst_AccessImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tablesMatchMdbTables_data();
    void tablesMatchMdbTables();
    void rowsMatchMdbExport_data();
    void rowsMatchMdbExport();
    void datesAndMarksAsText();
    void accessDates_data();
    void accessDates();
    void markedNameKeepsItsMark();
    void databasePassword_data();
    void databasePassword();
    void damagedFileEndsInAMessage_data();
    void damagedFileEndsInAMessage();
    void notAFileIsRefused_data();
    void notAFileIsRefused();
    void openListsTablesAndColumns();
    void wrongPasswordListsNothing();
    void importStoresMappedColumns();
    void importWithoutEmailSlotIsRefused();
    void databaseFailureKeepsTheWindowOpen();
    void damagedFileInTheWindow();

private:
    // m_fixtures is set in initTestCase and ends in a slash, so a bare file name can be appended.
    QString fixture(const QString& name) const { return m_fixtures + name; }
    // A copy of a fixture with each text replaced by another of the same length.
    QString patchedCopy(const QString& name, const QList<QPair<QByteArray, QByteArray>>& replacements) const;
    static QList<QStringList> mdbExport(const QString& path, const QString& table);
    static QStringList mdbTables(const QString& path);
    // Bytes of jet4.mdb that end inside the properties of its last table, which
    // are on its last page.
    qint64 cutInTheCatalogue() const { return QFileInfo(fixture(QStringLiteral("jet4.mdb"))).size() - 4096 + 3380; }

    QString m_fixtures;
    // Recreated by init for each test and released by cleanup, ui before fx.
    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedUi> ui;
};

void tst_AccessImport::initTestCase()
{
    // The fixture folder comes from the environment; a missing jet4.mdb stops the whole case, with
    // the folder path as the message.
    m_fixtures = qEnvironmentVariable("CORVENA_FIXTURES_DIR") + QStringLiteral("/access/");
    QVERIFY2(QFile::exists(fixture(QStringLiteral("jet4.mdb"))), qPrintable(m_fixtures));
    // The comparisons need mdbtools' own tools on PATH.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty(),
             "mdbtools is not installed (scripts/setup.sh installs it)");
    // Every AccessSource in the run uses the helper from CORVENA_BUILD_DIR, except while
    // markedNameKeepsItsMark swaps in a script.
    AccessSource::setHelperPath(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/corvena-mdb"));
}

void tst_AccessImport::init()
{
    fx = std::make_unique<StoreFixture>();
    ui = std::make_unique<ScriptedUi>();
}

void tst_AccessImport::cleanup()
{
    // Windows are closed before the store they import into is dropped. The selected group is reset
    // so a test that sets one does not pass it to the next.
    WindowRegistry::closeAll();
    SelectedGroupNode::reset();
    ui.reset();
    fx.reset();
}

QStringList tst_AccessImport::mdbTables(const QString& path)
{
    QProcess p;
    // -1 prints one name per line. Names beginning with msys, in any letter case, are removed
    // because the tests compare this list directly with tables().
    p.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path});
    // Waits up to 30 seconds; whatever was printed by then is what is read.
    p.waitForFinished(30000);
    QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    names.removeIf([](const QString& n) { return n.startsWith(QStringLiteral("msys"), Qt::CaseInsensitive); });
    return names;
}

QList<QStringList> tst_AccessImport::mdbExport(const QString& path, const QString& table)
{
    QProcess p;
    // Headers are left out, and the output is split on \x1e into rows and on \x1f into values,
    // control characters unlikely to appear in the data. Dates come as %Y-%m-%d and date-times as
    // %Y-%m-%d %H:%M:%S.
    p.start(QStringLiteral("mdb-export"),
            {QStringLiteral("-H"), QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\x1f"),
             QStringLiteral("-R"), QStringLiteral("\x1e"), QStringLiteral("-0"), QStringLiteral("\x1d"),
             QStringLiteral("-D"), QStringLiteral("%Y-%m-%d"), QStringLiteral("-T"),
             QStringLiteral("%Y-%m-%d %H:%M:%S"), path, table});
    p.waitForFinished(30000);
    QList<QStringList> rows;
    // SkipEmptyParts drops the empty piece after a trailing row mark, so no empty row is added.
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\x1e', Qt::SkipEmptyParts)) {
        QStringList values = line.split(u'\x1f');
        for (QString& v : values) {
            // A value that is exactly \x1d stands for Null and becomes a null QString, distinct
            // from an empty one.
            if (v == u"\x1d")
                v = QString();
        }
        rows << values;
    }
    return rows;
}

// Reads the whole fixture, replaces every occurrence of each from with its to, writes the result
// under the same name in the store's home and returns that path. Equal lengths keep every later
// byte at its offset, but the Q_ASSERT only checks this in debug builds.
QString tst_AccessImport::patchedCopy(const QString& name, const QList<QPair<QByteArray, QByteArray>>& replacements) const
{
    QFile source(fixture(name));
    source.open(QIODevice::ReadOnly);
    QByteArray bytes = source.readAll();
    for (const auto& [from, to] : replacements) {
        Q_ASSERT(from.size() == to.size());
        bytes.replace(from, to);
    }
    fx->home().writeFile(name, bytes);
    return fx->home().path() + name;
}

void tst_AccessImport::tablesMatchMdbTables_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 3") << "jet3.mdb";
    QTest::newRow("Jet 4") << "jet4.mdb";
    QTest::newRow("Access 2007") << "ace.accdb";
}

void tst_AccessImport::tablesMatchMdbTables()
{
    QFETCH(QString, file);
    // The empty-list check matters because a helper and an mdb-tables that both read nothing would
    // otherwise compare equal.
    const QStringList tables = AccessSource(fixture(file), {}).tables();
    QVERIFY(!tables.isEmpty());
    QCOMPARE(tables, mdbTables(fixture(file)));
}

void tst_AccessImport::rowsMatchMdbExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::newRow("texts and Nulls") << "jet3.mdb" << "Customers";
    QTest::newRow("numbers, currency, yes/no") << "jet3.mdb" << "Products";
    QTest::newRow("dates") << "jet3.mdb" << "Orders";
    QTest::newRow("name with a space") << "jet3.mdb" << "Order Details";
    QTest::newRow("name with an accent") << "jet3.mdb" << "Città";
    QTest::newRow("memos") << "jet3.mdb" << "Notes";
    QTest::newRow("Jet 4 texts on several pages") << "jet4.mdb" << "Customers";
    QTest::newRow("Jet 4 memos, compressed or not") << "jet4.mdb" << "Notes";
    QTest::newRow("Jet 4 dates and memo") << "jet4.mdb" << "DateTest";
    QTest::newRow("Access 2007") << "ace.accdb" << "Order Details";
    QTest::newRow("Access 2007 dates and currency") << "ace.accdb" << "Orders";
}

void tst_AccessImport::rowsMatchMdbExport()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    // next() fills values with one row at a time and returns false after the last.
    const std::unique_ptr<AccessSource::Rows> rows = AccessSource(fixture(file), {}).rows(table);
    QList<QStringList> read;
    QStringList values;
    while (rows->next(values))
        read << values;
    const QList<QStringList> expected = mdbExport(fixture(file), table);
    // mdb-export printing nothing would leave every comparison empty, so at least one row is
    // required.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        // Every row must have exactly as many values as rows->columns() lists.
        QCOMPARE(read[i].size(), rows->columns().size());
        for (qsizetype c = 0; c < read[i].size(); ++c) {
            // mdbtools writes an empty text like a Null; both import as "". A date
            // comes as Access shows it: at midnight without its time, on 1899-12-30
            // (a time without a date) as the time alone. mdbtools cannot write a
            // date before 1899-12-30 or after the year 4637 (it gives day 00), nor
            // a time that rounds to the next day (24:00:00): datesAndMarksAsText
            // and accessDates hold those.
            QString want = expected[i].value(c);
            // Worked: '1899-12-30 08:15:00' is compared as '08:15:00' and '2021-12-02 00:00:00' as
            // '2021-12-02'. A date ending in -00, or a time starting with 24:, is skipped, since
            // mdbtools' text then differs from what Access shows.
            static const QRegularExpression dateTime(
                QStringLiteral("\\A(\\d{4}-\\d\\d-\\d\\d) (\\d\\d:\\d\\d:\\d\\d)\\z"));
            if (const QRegularExpressionMatch shown = dateTime.match(want); shown.hasMatch()) {
                const QString date = shown.captured(1);
                const QString time = shown.captured(2);
                if (date.endsWith(QLatin1String("-00")) || time.startsWith(QLatin1String("24:")))
                    continue;
                if (date == u"1899-12-30")
                    want = time;
                else if (time == u"00:00:00")
                    want = date;
            }
            // An empty read value and an empty or null expected value both become a null QString,
            // so empty text and Null compare equal.
            QCOMPARE(read[i][c].isEmpty() ? QString() : read[i][c], want.isEmpty() ? QString() : want);
        }
    }
}

// Dates at noon, at midnight and outside the range that libmdb converts (before
// 1900, year 9999), and texts that begin with U+FEFF (a compressed Jet 4 text that
// switches to two bytes a character for the mark).
void tst_AccessImport::datesAndMarksAsText()
{
    // The double's eight bytes in this machine's order; the replacement finds them only if the
    // fixture stores the date the same way.
    const auto day = [](double value) {
        return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
    };
    // 44532.0 becomes 44532.5, the same day at noon, which rows 1, 5 and 6 expect as 2021-12-02
    // 12:00:00. The text replacement is seven bytes on each side, so the file keeps its layout.
    const QString path = patchedCopy(QStringLiteral("jet4.mdb"),
                                     {{day(44532.0), day(44532.5)},
                                      {QByteArray("\xFF\xFEHello"), QByteArray("\xFF\xFE\0\xFF\xFE\0H", 7)}});
    const std::unique_ptr<AccessSource::Rows> rows = AccessSource(path, {}).rows(QStringLiteral("DateTest"));
    // Columns 0 to 3 are the id and the three date columns; columns 4 and 5 hold the two texts.
    QCOMPARE(rows->columns().mid(0, 4), (QStringList{"IDCol", "DateTimeCol", "DateCol", "TimeCol"}));
    QList<QStringList> read;
    QStringList values;
    while (rows->next(values)) {
        QVERIFY(values.size() == 6);
        read << values.mid(0, 4);
        // Only row 1's two texts are checked, each expected to read as U+FEFF followed by H.
        if (read.size() == 1)
            QCOMPARE(values.mid(4), QStringList(2, QStringLiteral("\uFEFFH")));
    }
    const QString noon = QStringLiteral("2021-12-02 12:00:00");
    // Stored: 2958465.0, 2958465.0, 2958465.5; -1.5, -36522.0, 2.0; -400000.0,
    // -400000.0, -400000.25.
    const QList<QStringList> expected{{"1", noon, noon, noon},
                                      {"2", "9999-12-31", "9999-12-31", "9999-12-31 12:00:00"},
                                      {"3", "1899-12-29 12:00:00", "1800-01-01", "1900-01-01"},
                                      {"4", "0804-10-31", "0804-10-31", "0804-10-31 06:00:00"},
                                      {"5", noon, noon, noon},
                                      {"6", noon, noon, noon}};
    QCOMPARE(read, expected);
}

void tst_AccessImport::accessDates_data()
{
    QTest::addColumn<int>("id");       // the row of the table Dates of jet4.mdb
    QTest::addColumn<QString>("text"); // null: read as empty
    // The stored value, then what Access shows for it.
    QTest::newRow("-1.25: the day before, its 06:00") << 1 << "1899-12-29 06:00:00";
    QTest::newRow("-657434: the first day") << 2 << "0100-01-01";
    QTest::newRow("2958465.99999: the last second") << 3 << "9999-12-31 23:59:59";
    QTest::newRow("0: a time alone") << 4 << "00:00:00";
    QTest::newRow("0.5: a time alone") << 5 << "12:00:00";
    QTest::newRow("1.0: a date alone") << 6 << "1899-12-31";
    QTest::newRow("-0.5: a time alone") << 7 << "12:00:00";
    QTest::newRow("-657434.5: noon of the first day") << 8 << "0100-01-01 12:00:00";
    QTest::newRow("-657375: the year 100 has no 29 February") << 9 << "0100-03-01";
    QTest::newRow("-115863: before the calendar reform") << 10 << "1582-10-10";
    QTest::newRow("61: 1900 has no 29 February") << 11 << "1900-03-01";
    // 0.99999999999 lies just below 1.0 and rounds to the next midnight, so it shows as 1.0 does:
    // a date alone.
    QTest::newRow("0.99999999999: the next day's midnight") << 12 << "1899-12-31";
    QTest::newRow("-1.99999999999: the next day's midnight, 1899-12-30") << 13 << "00:00:00";
    QTest::newRow("36526.000001: midnight") << 14 << "2000-01-01";
    QTest::newRow("-0.0: a time alone") << 15 << "00:00:00";
    QTest::newRow("-0.25: a time alone") << 16 << "06:00:00";
    // Null reads as a null QString and is not among the values counted in the warning.
    QTest::newRow("Null") << 17 << QString();
    // Rows 18 to 24 are the seven values the warning in accessDates counts; each must read as a
    // null string.
    QTest::newRow("-657435: before the first day") << 18 << QString();
    QTest::newRow("2958466: after the last day") << 19 << QString();
    QTest::newRow("2958465.999999999: rounds past the last day") << 20 << QString();
    QTest::newRow("NaN") << 21 << QString();
    QTest::newRow("infinity") << 22 << QString();
    QTest::newRow("minus infinity") << 23 << QString();
    QTest::newRow("1e300") << 24 << QString();
}

// Each value of a date column as Access shows it, read from the value the row
// stores.
void tst_AccessImport::accessDates()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    // The table's values beyond the range are read as empty, and logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\"7\" values could not be converted")));
    const std::unique_ptr<AccessSource::Rows> rows =
        AccessSource(fixture(QStringLiteral("jet4.mdb")), {}).rows(QStringLiteral("Dates"));
    QCOMPARE(rows->columns(), (QStringList{"Id", "Value"}));
    QStringList values;
    QStringList row;
    // The whole table is read, keeping the row whose first value is the wanted id, so the warning
    // is logged whatever id is asked for.
    while (rows->next(values)) {
        if (values.value(0) == QString::number(id))
            row = values;
    }
    // An id that is never found leaves row empty and fails here.
    QCOMPARE(row.size(), 2);
    QCOMPARE(row[1], text);
    // isNull is compared separately because QCOMPARE treats a null and an empty QString as equal,
    // and out-of-range values must give a null string.
    QCOMPARE(row[1].isNull(), text.isNull());
}

// A column name that begins with U+FEFF, as the helper sends it.
void tst_AccessImport::markedNameKeepsItsMark()
{
    fx->home().writeFile(QStringLiteral("any.mdb"), "x");
    // A shell script stands in for the helper and prints a fixed reply. The test expects it to be
    // read as one column named U+FEFF followed by Nome, with the mark kept in front of the name.
    fx->home().writeFile(QStringLiteral("helper"),
                         "#!/bin/sh\nprintf 'C\\001\\000\\000\\000\\007\\000\\000\\000\\357\\273\\277Nome'\n"
                         "printf 'Z\\000\\000\\000\\000'\n");
    const QString helper = fx->home().path() + QStringLiteral("helper");
    // The script must be executable to run as the helper.
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::ExeOwner);
    // The previous path is restored before the comparison, because a failing QCOMPARE returns at
    // once and would leave the script in place for later tests.
    const QString previous = AccessSource::helperPath();
    AccessSource::setHelperPath(helper);
    const QStringList columns = AccessSource(fx->home().path() + QStringLiteral("any.mdb"), {}).columns(QStringLiteral("T"));
    AccessSource::setHelperPath(previous);
    QCOMPARE(columns, QStringList{QStringLiteral("\uFEFFNome")});
}

void tst_AccessImport::databasePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("opens");
    QTest::newRow("right") << "ucanaccess" << true;
    QTest::newRow("wrong") << "sbagliata" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other letter case") << "UCANACCESS" << false;
    QTest::newRow("longer") << "ucanaccess1" << false;
}

void tst_AccessImport::databasePassword()
{
    QFETCH(QString, password);
    QFETCH(bool, opens);
    const AccessSource source(fixture(QStringLiteral("password.mdb")), password);
    if (opens) {
        QCOMPARE(source.tables(), QStringList()); // it holds system tables only
        return;
    }
    // A wrong password must throw a Failure with exactly this description; a returned list fails
    // the case. Only rows that do not open go on to the loop below.
    try {
        source.tables();
        QFAIL("a wrong password opened the database");
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(), QStringLiteral("Password del database non valida."));
    }
    // A database without a password opens whatever is typed.
    for (const char* file : {"jet3.mdb", "jet4.mdb", "ace.accdb"})
        QVERIFY2(!AccessSource(fixture(QLatin1String(file)), password).tables().isEmpty(), file);
}

void tst_AccessImport::damagedFileEndsInAMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("keep");      // bytes kept from the fixture (-1: all)
    QTest::addColumn<qint64>("randomFrom"); // bytes from here on are random (-1: none)
    QTest::addColumn<qint64>("size");
    // Cut inside the properties of the last table, on the last page: libmdb loops.
    QTest::newRow("cut short in the catalogue") << "jet4.mdb" << cutInTheCatalogue() << qint64(-1) << qint64(0);
    // Only jet3.mdb's first 4096 bytes.
    QTest::newRow("cut after the header") << "jet3.mdb" << qint64(4096) << qint64(-1) << qint64(0);
    // No fixture: 200000 bytes, all random.
    QTest::newRow("random bytes") << "" << qint64(0) << qint64(0) << qint64(200000);
    // All of jet3.mdb, with every byte from offset 2048 on replaced at random.
    QTest::newRow("random pages behind a good header") << "jet3.mdb" << qint64(-1) << qint64(2048) << qint64(0);
    // A zero-byte file.
    QTest::newRow("empty file") << "" << qint64(0) << qint64(-1) << qint64(0);
}

void tst_AccessImport::damagedFileEndsInAMessage()
{
    QFETCH(QString, file);
    QFETCH(qint64, keep);
    QFETCH(qint64, randomFrom);
    QFETCH(qint64, size);
    QByteArray bytes;
    if (!file.isEmpty()) {
        QFile source(fixture(file));
        source.open(QIODevice::ReadOnly);
        bytes = keep < 0 ? source.readAll() : source.read(keep);
    }
    // Grows the array to size; only the random-bytes row uses this, and the loop overwrites all of
    // it.
    if (size > bytes.size())
        bytes.resize(size);
    auto* random = QRandomGenerator::global();
    // With randomFrom at -1 the loop starts at the end and changes nothing.
    for (qint64 i = randomFrom < 0 ? bytes.size() : randomFrom; i < bytes.size(); ++i)
        bytes[i] = char(random->bounded(256));
    fx->home().writeFile(QStringLiteral("damaged.mdb"), bytes);
    const AccessSource source(fx->home().path() + QStringLiteral("damaged.mdb"), {});
    // If listing tables fails, Customers is still tried, so rows() meets the damaged file too.
    const QStringList tables = [&] {
        try {
            return source.tables();
        } catch (const Failure&) {
            return QStringList{QStringLiteral("Customers")};
        }
    }();
    // Every table the file claims, read whole: a message or rows, within the limit.
    for (const QString& table : tables) {
        QElapsedTimer timer;
        timer.start();
        try {
            const std::unique_ptr<AccessSource::Rows> rows = source.rows(table);
            QStringList values;
            while (rows->next(values)) {
            }
        } catch (const Failure& failure) {
            // A read may fail, but only with cannotOpen(), a newline and a reason.
            QVERIFY(failure.description().startsWith(AccessSource::cannotOpen() + u'\n'));
        }
        // Opening and reading each table must end within the helper's silence limit plus three
        // seconds, even for the cut catalogue where libmdb loops.
        QVERIFY2(timer.elapsed() < AccessSource::SilenceLimitMs + 3000, qPrintable(table));
    }
}

void tst_AccessImport::notAFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("device") << "device";
    QTest::newRow("named pipe") << "pipe";
}

// Only a file is handed to the helper; anything else is refused at once, and
// only a missing file is said not to exist.
void tst_AccessImport::notAFileIsRefused()
{
    QFETCH(QString, kind);
    // rubrica.mdb is left missing, made a folder or a named pipe, or replaced by /dev/zero.
    QString path = fx->home().path() + QStringLiteral("rubrica.mdb");
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == u"device")
        path = QStringLiteral("/dev/zero");
    else if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Only the missing path is said not to exist; every other kind is said not to be a file.
    const QString reason = kind == u"missing" ? QStringLiteral("Il file '%1' non esiste.").arg(path)
                                              : QStringLiteral("%1 non è un file").arg(path);
    const AccessSource source(path, {});
    QElapsedTimer timer;
    timer.start();
    // tables, columns and rows must each refuse with the same description.
    for (int command = 0; command < 3; ++command) {
        try {
            if (command == 0)
                source.tables();
            else if (command == 1)
                source.columns(QStringLiteral("Customers"));
            else
                source.rows(QStringLiteral("Customers"));
            QFAIL("not a database file, read all the same");
        } catch (const Failure& failure) {
            QCOMPARE(failure.description(), AccessSource::cannotOpen() + u'\n' + reason);
        }
    }
    // A named pipe with no writer blocks when opened for reading, and /dev/zero never ends. All
    // three refusals must therefore come within three seconds, without reading.
    QVERIFY(timer.elapsed() < 3000);
}

void tst_AccessImport::openListsTablesAndColumns()
{
    auto* window = WindowRegistry::get<frmImpDB>();
    // The password field hides its text, and import stays disabled until a database has been
    // opened.
    QCOMPARE(window->txtPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!window->cmdImportaDB->isEnabled());
    window->txtDatabase->setText(fixture(QStringLiteral("jet3.mdb")));
    window->cmdApri->click();
    QVERIFY(ui->messages.isEmpty());
    QStringList tables;
    for (int i = 0; i < window->cmbTab->count(); ++i)
        tables << window->cmbTab->itemText(i);
    QCOMPARE(tables, mdbTables(fixture(QStringLiteral("jet3.mdb"))));
    QCOMPARE(window->cmbTab->currentIndex(), 0);
    const QStringList first = AccessSource(fixture(QStringLiteral("jet3.mdb")), {}).columns(tables[0]);
    // Each list holds the placeholder at index 0 and then the first table's columns, so column k
    // sits at index k + 1.
    for (QComboBox* list : window->cmbCmp) {
        QCOMPARE(list->count(), first.size() + 1);
        QCOMPARE(list->itemText(0), QStringLiteral(" ---------- "));
        QCOMPARE(list->itemText(1), first[0]);
    }
    QVERIFY(window->cmdImportaDB->isEnabled());

    // Another table refills every list and selects " ---------- " everywhere.
    window->cmbCmp[2]->setCurrentIndex(2);
    const int customers = int(tables.indexOf(QStringLiteral("Customers")));
    window->cmbTab->setCurrentIndex(customers);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it to run the window's table change.
    emit window->cmbTab->activated(customers);
    const QStringList columns = AccessSource(fixture(QStringLiteral("jet3.mdb")), {}).columns(QStringLiteral("Customers"));
    for (QComboBox* list : window->cmbCmp) {
        QCOMPARE(list->count(), columns.size() + 1);
        // The last column sits at index columns.size(), one past its place in columns because of
        // the placeholder.
        QCOMPARE(list->itemText(columns.size()), columns.last());
        QCOMPARE(list->currentIndex(), 0);
    }
    QVERIFY(window->cmdImportaDB->isEnabled());
}

void tst_AccessImport::wrongPasswordListsNothing()
{
    auto* window = WindowRegistry::get<frmImpDB>();
    window->txtDatabase->setText(fixture(QStringLiteral("jet3.mdb")));
    window->cmdApri->click();
    // The lists are filled first, so the wrong password is seen to empty them rather than merely
    // leave them empty.
    QVERIFY(window->cmbTab->count() > 0);
    window->txtDatabase->setText(fixture(QStringLiteral("password.mdb")));
    window->txtPassword->setText(QStringLiteral("sbagliata"));
    window->cmdApri->click();
    // Exactly one message: an Information box titled Attenzione with the password text.
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text, QStringLiteral("Password del database non valida."));
    QCOMPARE(ui->messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(ui->messages[0].icon, MessageBox::Icon::Information);
    QCOMPARE(window->cmbTab->count(), 0);
    QCOMPARE(window->cmbCmp[2]->count(), 0);
    QVERIFY(!window->cmdImportaDB->isEnabled());
}

void tst_AccessImport::importStoresMappedColumns()
{
    // Three contacts of the copy hold e-mail addresses in the place of their names.
    const QString path = patchedCopy(QStringLiteral("jet3.mdb"), {{"Giulia Conti", "giulia@co.it"},
                                                                 {"Marco Ferri", "marco@fe.it"},
                                                                 {"Paolo Bianchi", "paolo@bian.it"}});
    auto* db = WindowRegistry::get<frmImpDB>();
    db->txtDatabase->setText(path);
    db->cmdApri->click();
    const QStringList tables = mdbTables(path);
    const int customers = int(tables.indexOf(QStringLiteral("Customers")));
    db->cmbTab->setCurrentIndex(customers);
    emit db->cmbTab->activated(customers);
    const QStringList columns = AccessSource(path, {}).columns(QStringLiteral("Customers"));
    // slot -> source column
    const QList<QPair<int, QString>> mapping = {{0, "CompanyName"}, {2, "ContactName"}, {7, "Address"},
                                                {5, "City"},        {6, "Region"},      {4, "PostalCode"},
                                                {8, "Phone"},       {9, "Fax"},         {10, "Country"},
                                                {11, "CustomerID"}};
    // Index 0 is the placeholder, so the column at position k in columns is chosen with index k +
    // 1.
    for (const auto& [slot, column] : mapping)
        db->cmbCmp[size_t(slot)]->setCurrentIndex(int(columns.indexOf(column)) + 1);
    // opt[1] with a name in txtCartella asks for a new group, Da Access, which every stored row
    // must belong to.
    db->opt[1]->click();
    db->txtCartella->setText(QStringLiteral("Da Access"));
    // Shown first, so the check below can see the import hide it.
    db->show();
    db->cmdImportaDB->click();
    QVERIFY2(ui->messages.isEmpty(), ui->messages.isEmpty() ? "" : qPrintable(ui->messages[0].text));
    QVERIFY(db->isHidden());

    QStringList expected;
    for (const QStringList& row : mdbExport(path, QStringLiteral("Customers"))) {
        // Each expected value is cut to a width: 70 for most texts, 2 for Region, 10 for
        // PostalCode, 15 for Phone and Fax, and 255 for Address, Country and CustomerID.
        const auto value = [&](const QString& column, int cut) { return row.value(columns.indexOf(column)).left(cut); };
        // Rows whose ContactName is not a valid e-mail are expected to be left out, leaving the
        // three patched contacts.
        if (!bFunctions::IsValidEmail(value("ContactName", 70)))
            continue;
        expected << QStringList{value("CompanyName", 70), value("ContactName", 70), value("Address", 255),
                                value("City", 70),        value("Region", 2),       value("PostalCode", 10),
                                value("Phone", 15),       value("Fax", 15),         value("Country", 255),
                                value("CustomerID", 255), QString()}
                        .join(u'|');
    }
    QCOMPARE(expected.size(), 3);
    QStringList stored;
    const qint64 group = fx->scalar(QStringLiteral("SELECT id FROM tb_gruppi WHERE nome = 'Da Access'")).toLongLong();
    QVERIFY(group > 0);
    // A separate named connection reads the store, so the check does not go through any connection
    // the program holds.
    QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    check.setDatabaseName(fx->databasePath());
    check.open();
    {
        // Columns 0 to 10 line up with the expected values, the eleventh, nom, expected empty; for
        // every row sel must be 1 and id_grp the new group.
        QSqlQuery q(QStringLiteral("SELECT rgs, email, ind, loc, prov, cap, tel, fax, campo1, campo2, nom, sel, id_grp "
                                   "FROM tb_destinatari ORDER BY id"),
                    check);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < 11; ++i)
                values << q.value(i).toString();
            QCOMPARE(q.value(11).toInt(), 1);
            QCOMPARE(q.value(12).toLongLong(), group);
            stored << values.join(u'|');
        }
    }
    // The query has gone out of scope and check is reset before removeDatabase, since Qt warns
    // when a connection is removed while still in use.
    check.close();
    check = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    // Order matters: rows are read by id and expected in mdb-export's order.
    QCOMPARE(stored, expected);
}

void tst_AccessImport::importWithoutEmailSlotIsRefused()
{
    auto* window = WindowRegistry::get<frmImpDB>();
    // A database with no table listed: the lists stay empty, the button enabled.
    window->txtDatabase->setText(fixture(QStringLiteral("password.mdb")));
    window->txtPassword->setText(QStringLiteral("ucanaccess"));
    window->cmdApri->click();
    QVERIFY(ui->messages.isEmpty());
    QCOMPARE(window->cmbTab->count(), 0);
    // Import stays enabled although no column can be chosen; the refusal comes only from the
    // click.
    QVERIFY(window->cmdImportaDB->isEnabled());
    window->cmdImportaDB->click();
    QCOMPARE(ui->messages.size(), 1);
    // With no e-mail slot chosen, the click ends in this message and stores no rows.
    QCOMPARE(ui->messages[0].text, QStringLiteral("Impossibile continuare.\nSelezionare almento un campo per l'email."));
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

// The recipient database drops the import's transaction half-way: the import
// says so with the database's reason, stores nothing, and the window stays open.
void tst_AccessImport::databaseFailureKeepsTheWindowOpen()
{
    const QString path = patchedCopy(QStringLiteral("jet3.mdb"), {{"Giulia Conti", "giulia@co.it"},
                                                                 {"Marco Ferri", "marco@fe.it"}});
    fx->exec(QStringLiteral("CREATE TRIGGER stop BEFORE INSERT ON tb_destinatari WHEN NEW.email = 'marco@fe.it' "
                            "BEGIN SELECT RAISE(ROLLBACK, 'annullata'); END"));
    // No new group is asked for, so the import uses the selected group set here.
    SelectedGroupNode::set(0);
    auto* window = WindowRegistry::get<frmImpDB>();
    window->txtDatabase->setText(path);
    window->cmdApri->click();
    const int customers = int(mdbTables(path).indexOf(QStringLiteral("Customers")));
    window->cmbTab->setCurrentIndex(customers);
    emit window->cmbTab->activated(customers);
    const QStringList columns = AccessSource(path, {}).columns(QStringLiteral("Customers"));
    // Only slot 2, the e-mail slot, is mapped, to ContactName.
    window->cmbCmp[2]->setCurrentIndex(int(columns.indexOf(QStringLiteral("ContactName"))) + 1);
    window->show();
    window->cmdImportaDB->click();
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text, QStringLiteral("Impossibile completare l'importazione.\nannullata"));
    // The window stays visible after the failure, unlike a successful import, which hides it.
    QVERIFY(window->isVisible());
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

void tst_AccessImport::damagedFileInTheWindow()
{
    QFile source(fixture(QStringLiteral("jet4.mdb")));
    source.open(QIODevice::ReadOnly);
    // The same cut as the damaged-file case. Opening it must give exactly one message within the
    // silence limit plus three seconds and leave import disabled.
    fx->home().writeFile(QStringLiteral("cut.mdb"), source.read(cutInTheCatalogue()));
    auto* window = WindowRegistry::get<frmImpDB>();
    window->txtDatabase->setText(fx->home().path() + QStringLiteral("cut.mdb"));
    QElapsedTimer timer;
    timer.start();
    window->cmdApri->click();
    QVERIFY(timer.elapsed() < AccessSource::SilenceLimitMs + 3000);
    QCOMPARE(ui->messages.size(), 1);
    QVERIFY(ui->messages[0].text.startsWith(QStringLiteral("Impossibile aprire il database.\n")));
    QVERIFY(!window->cmdImportaDB->isEnabled());
}

// QTEST_MAIN creates a QApplication, which frmImpDB's widgets need.
QTEST_MAIN(tst_AccessImport)
#include "tst_AccessImport.moc"
