#include "DbConnection.h"
#include "DbMailingRecipients.h"
#include "MailingClaim.h"
#include "Failure.h"
#include "SmallDisk.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "bGlobal.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The reason given for an untick that leaves the recipient ticked.
const QString kStillTicked = QStringLiteral(
    "Il destinatario resta selezionato dopo la modifica: un trigger del database la ignora o la annulla.");
const QString kIndexDefinition =
    QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'tb_destinatari_send_order'");


// A recipient database written elsewhere: no send-order index, and sel may hold -1.
class ForeignDatabase {
public:
    // The text columns take the declared type given (an empty one: no affinity, so
    // numbers stay numbers) and any collation with it.
    explicit ForeignDatabase(const QString& textType = QStringLiteral("TEXT"))
    {
        m_path = m_home.dataPath() + QStringLiteral("foreign.db");
        QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("id_grp INTEGER")};
        for (const RecipientRecord::Column& column : RecipientRecord::TextColumns)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(column.name), textType);
        columns << QStringLiteral("sel INTEGER");
        exec(QStringLiteral("CREATE TABLE tb_destinatari (%1)").arg(columns.join(QStringLiteral(", "))));
        exec(QStringLiteral("CREATE TABLE tb_gruppi (id INTEGER PRIMARY KEY AUTOINCREMENT, id_up INTEGER, nome TEXT)"));
        bGlobal::ProviderPrefix = bGlobal::ProviderText;
        bGlobal::UseDatabase(m_path);
    }
    ~ForeignDatabase() { bGlobal::UseDatabase(QString()); }

    QList<QVariant> column(const QString& statement, const QVariantList& values = {}) const
    {
        return StoreFixture::columnOf(m_path, statement, values);
    }
    void exec(const QString& statement, const QVariantList& values = {}) const { column(statement, values); }

    // Rows whose five sort columns each take one of the values (SQL literals) at random,
    // many of them equal in all five; ticks 1, 0 and -1.
    void fill(int rows, const QStringList& choices)
    {
        QRandomGenerator random(16);
        QStringList rowsText;
        for (int i = 0; i < rows; ++i) {
            QStringList values;
            for (int c = 0; c < 5; ++c)
                values << choices.at(random.bounded(int(choices.size())));
            values << QString::number(int(random.bounded(3)) - 1);
            rowsText << QStringLiteral("(%1)").arg(values.join(QStringLiteral(", ")));
        }
        exec(QStringLiteral("INSERT INTO tb_destinatari (rgs, email, nom, loc, ind, sel) VALUES ") +
             rowsText.join(QStringLiteral(", ")));
    }
    // Null, empty and texts differing in case only.
    void fill(int rows) { fill(rows, {"NULL", "''", "'a'", "'B'", "'b'"}); }
    QList<qint64> expectedOrder() const
    {
        QList<qint64> ids;
        for (const QVariant& id : column(QStringLiteral(
                 "SELECT id FROM tb_destinatari WHERE sel <> 0 ORDER BY rgs, email, nom, loc, ind, id")))
            ids << id.toLongLong();
        return ids;
    }

private:
    TestHome m_home;
    QString m_path;
};
}

class tst_DbMailingRecipients : public QObject {
    Q_OBJECT
private slots:
    void walkFollowsTheSendingOrder_data();
    void walkFollowsTheSendingOrder();
    void untickedOnTheWayAndFailingUntick_data();
    void untickedOnTheWayAndFailingUntick();
    void restartCreatesTheIndexAndStartsAgain();
    void anOrderUnreadableAtTheStartFailsTheStart();
    void oneMailingAtATimeOnADatabase();
    void aDatabaseThatCannotRecordASendFailsTheStart_data();
    void aDatabaseThatCannotRecordASendFailsTheStart();
    void anUntickIsWrittenInItsOwnDatabase();
    void theBuildsDatabaseHasTheSameIndex();
    void anotherProgramChangesTheRowsDuringTheWalk_data();
    void anotherProgramChangesTheRowsDuringTheWalk();
};

void tst_DbMailingRecipients::walkFollowsTheSendingOrder_data()
{
    QTest::addColumn<QString>("textType");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("texts, empty and Null") << "TEXT" << QStringList{"NULL", "''", "'a'", "'B'", "'b'"};
    // Bytes that are no UTF-8, stored as text by another program, beside the text that
    // they read as and a valid text.
    QTest::newRow("texts that are no UTF-8")
        << "TEXT"
        << QStringList{"NULL", "CAST(X'43697474E0' AS TEXT)", "CAST(X'E0' AS TEXT)", "CAST(X'43697474EFBFBD' AS TEXT)",
                       "CAST(X'C3A0FF' AS TEXT)", "'Zeta'"};
    QTest::newRow("blobs") << "TEXT" << QStringList{"NULL", "X'43697474E0'", "X''", "X'61'", "'a'", "''"};
    QTest::newRow("numbers in columns without affinity")
        << "" << QStringList{"NULL", "1", "1.0", "'1'", "X'31'", "-2.5", "'a'"};
    QTest::newRow("texts equal without regard to case")
        << "TEXT COLLATE NOCASE" << QStringList{"NULL", "'a'", "'A'", "'b'", "'B'", "''"};
}

void tst_DbMailingRecipients::walkFollowsTheSendingOrder()
{
    QFETCH(QString, textType);
    QFETCH(QStringList, values);
    ForeignDatabase db(textType);
    db.fill(400, values);
    db.exec(QStringLiteral("UPDATE tb_destinatari SET nom = 'Anna', campo9 = 'nove', fax = NULL WHERE id = 7"));
    DbMailingRecipients recipients;
    recipients.restart();
    QList<qint64> walked;
    while (const auto recipient = recipients.next()) {
        walked << recipient->id;
        if (recipient->id == 7) {
            QCOMPARE(recipient->text[RecipientRecord::Nom], QStringLiteral("Anna"));
            QCOMPARE(recipient->text[RecipientRecord::Campo1 + 8], QStringLiteral("nove"));
            QVERIFY(recipient->text[RecipientRecord::Fax].isNull());
        }
        QVERIFY(walked.size() <= 400);
    }
    const QList<qint64> expected = db.expectedOrder();
    QVERIFY(expected.size() > 200);
    QCOMPARE(walked, expected);
}

// The untick of one recipient fails; a row that another program deleted before its
// untick is no failure.
void tst_DbMailingRecipients::untickedOnTheWayAndFailingUntick_data()
{
    QTest::addColumn<int>("trigger"); // a StoreFixture::UntickTrigger on the untick of one recipient
    QTest::addColumn<QString>("reason");
    QTest::newRow("a trigger refuses it") << int(StoreFixture::UntickTrigger::Refuses) << "untick refused";
    QTest::newRow("a trigger ignores it") << int(StoreFixture::UntickTrigger::Ignores) << kStillTicked;
    QTest::newRow("a trigger ticks the row again") << int(StoreFixture::UntickTrigger::TicksAgain) << kStillTicked;
}

void tst_DbMailingRecipients::untickedOnTheWayAndFailingUntick()
{
    QFETCH(int, trigger);
    QFETCH(QString, reason);
    ForeignDatabase db;
    db.fill(120);
    const QList<qint64> expected = db.expectedOrder();
    const qint64 locked = expected.at(5);
    const qint64 deleted = expected.at(8);
    db.exec(StoreFixture::untickTrigger(StoreFixture::UntickTrigger(trigger), QStringLiteral("OLD.id = %1").arg(locked)));
    DbMailingRecipients recipients;
    recipients.restart();
    QList<qint64> walked;
    QList<qint64> failed;
    while (const auto recipient = recipients.next()) {
        walked << recipient->id;
        if (recipient->id == deleted)
            db.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {deleted});
        try {
            recipients.untick(recipients.database(), recipient->id);
            // written when it returns, as another connection sees it
            QCOMPARE(db.column(QStringLiteral("SELECT sel FROM tb_destinatari WHERE id = ?"), {recipient->id}),
                     recipient->id == deleted ? QList<QVariant>{} : QList<QVariant>{0});
        } catch (const Failure& failure) {
            failed << recipient->id;
            QVERIFY2(failure.description().contains(reason), qPrintable(failure.description()));
        }
        QVERIFY(walked.size() <= expected.size());
    }
    recipients.release();
    QCOMPARE(walked, expected);
    QCOMPARE(failed, QList<qint64>{locked});
    QCOMPARE(db.column(QStringLiteral("SELECT id FROM tb_destinatari WHERE sel <> 0")), QList<QVariant>{locked});
}

void tst_DbMailingRecipients::restartCreatesTheIndexAndStartsAgain()
{
    ForeignDatabase db;
    db.fill(30);
    QVERIFY(db.column(kIndexDefinition).isEmpty());
    DbMailingRecipients recipients;
    recipients.restart();
    QCOMPARE(db.column(kIndexDefinition).size(), 1);
    const QList<qint64> expected = db.expectedOrder();
    QCOMPARE(recipients.next()->id, expected.at(0));
    QCOMPARE(recipients.next()->id, expected.at(1));
    recipients.restart();
    QCOMPARE(recipients.next()->id, expected.at(0));
}

// The count of a mailing is its order's: an order that cannot be read fails the start,
// which leaves no claim behind; the next start reads it.
void tst_DbMailingRecipients::anOrderUnreadableAtTheStartFailsTheStart()
{
    ForeignDatabase db;
    db.fill(30);
    db.exec(QStringLiteral("ALTER TABLE tb_destinatari RENAME TO tb_altrove"));
    DbMailingRecipients recipients;
    QVERIFY_THROWS_EXCEPTION(Failure, recipients.restart());
    QCOMPARE(recipients.remaining(), 0);
    QVERIFY(!recipients.next());
    db.exec(QStringLiteral("ALTER TABLE tb_altrove RENAME TO tb_destinatari"));
    DbMailingRecipients other;
    QCOMPARE(other.restart(), db.expectedOrder().size());
    QList<qint64> walked;
    while (const auto recipient = other.next())
        walked << recipient->id;
    QCOMPARE(walked, db.expectedOrder());
}

// A walk claims its database until it is released: a second one on the same file, by
// any name, is refused as taken by another mailing, and reads nothing.
void tst_DbMailingRecipients::oneMailingAtATimeOnADatabase()
{
    ForeignDatabase db;
    db.fill(30);
    const QString path = DbConnection::pathOf(bGlobal::DbConnectionString);
    DbMailingRecipients first;
    QCOMPARE(first.restart(), db.expectedOrder().size());
    const QString link = QFileInfo(path).absolutePath() + QStringLiteral("/collegamento.db");
    QVERIFY(QFile::link(path, link));
    for (const QString& name : {path, link}) {
        bGlobal::UseDatabase(name);
        DbMailingRecipients second;
        try {
            second.restart();
            QFAIL("a second mailing took the database");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), MailingClaim::Taken);
            QCOMPARE(failure.description(),
                     QStringLiteral("Un altro invio di messaggi è in corso sul database %1: attendere che finisca prima "
                                    "di avviarne uno nuovo.")
                         .arg(name));
        }
        QCOMPARE(second.remaining(), 0);
    }
    // the first goes on; once it ends, the next takes the database
    QVERIFY(first.next());
    first.release();
    DbMailingRecipients next;
    QCOMPARE(next.restart(), db.expectedOrder().size());
    // the claim is a file of its own: the database's content is untouched by it
    QVERIFY(QFileInfo::exists(path + QStringLiteral("-invio")));
    QCOMPARE(QFileInfo(path + QStringLiteral("-invio")).size(), 0);
}

// Before its first send a mailing makes sure its database records one: the untick of
// the first recipient of its order runs and is rolled back. A database that refuses it
// refuses the start with its reason, and is left as it was; another program's write
// lock is not waited for, and holds back no start.
void tst_DbMailingRecipients::aDatabaseThatCannotRecordASendFailsTheStart_data()
{
    QTest::addColumn<QString>("reason"); // the database's; empty: the walk starts
    QTest::newRow("a trigger refuses the untick") << "untick refused";
    QTest::newRow("a trigger ignores the untick") << kStillTicked;
    QTest::newRow("a trigger ticks the row again") << kStillTicked;
    QTest::newRow("the disk is full") << "database or disk is full";
    QTest::newRow("the folder is read-only") << "attempt to write a readonly database";
    QTest::newRow("another program holds the write lock") << "";
    QTest::newRow("the database takes it") << "";
    // In WAL mode a transaction reaches the disk only when it commits.
    QTest::newRow("WAL, room for the shared memory, not for the log") << "database or disk is full";
    QTest::newRow("WAL, the disk is full, another program keeps the database open") << "database or disk is full";
    QTest::newRow("WAL, another program holds the write lock") << "";
    QTest::newRow("WAL, the database takes it") << "";
}

void tst_DbMailingRecipients::aDatabaseThatCannotRecordASendFailsTheStart()
{
    QFETCH(QString, reason);
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    ForeignDatabase db;
    db.fill(30);
    const QList<qint64> expected = db.expectedOrder();
    SmallDisk disk(1024 * 1024);
    QVERIFY(disk.isMounted());
    const QString path = disk.path() + QStringLiteral("data.db");
    QVERIFY(QFile::copy(DbConnection::pathOf(bGlobal::DbConnectionString), path));
    bGlobal::UseDatabase(path);
    // An earlier mailing made the send-order index and left its claim's file.
    DbMailingRecipients earlier;
    earlier.restart();
    earlier.release();
    const auto content = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                              : QByteArray();
    };
    const auto ticked = [&path] {
        QList<qint64> ids;
        for (const QVariant& id : StoreFixture::columnOf(
                 path, QStringLiteral("SELECT id FROM tb_destinatari WHERE sel <> 0 ORDER BY rgs, email, nom, loc, ind, id")))
            ids << id.toLongLong();
        return ids;
    };
    const bool wal = row.startsWith(u"WAL");
    if (wal)
        StoreFixture::columnOf(path, QStringLiteral("PRAGMA journal_mode = WAL"));
    const QString mode = StoreFixture::columnOf(path, QStringLiteral("PRAGMA journal_mode")).value(0).toString();
    QCOMPARE(mode, wal ? QStringLiteral("wal") : QStringLiteral("delete"));
    if (row.contains(u"refuses"))
        StoreFixture::columnOf(path, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Refuses));
    if (row.contains(u"ignores"))
        StoreFixture::columnOf(path, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::Ignores));
    if (row.contains(u"ticks the row again"))
        StoreFixture::columnOf(path, StoreFixture::untickTrigger(StoreFixture::UntickTrigger::TicksAgain));
    const QByteArray before = content();
    QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
    if (row.contains(u"lock") || row.contains(u"keeps")) {
        locker.setDatabaseName(path);
        QVERIFY(locker.open());
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("SELECT count(*) FROM tb_destinatari")));
    }
    if (row.contains(u"full"))
        QVERIFY(disk.fill());
    if (row.contains(u"room for the shared memory"))
        QVERIFY(disk.fill(36 * 1024));
    if (row.contains(u"read-only"))
        QVERIFY(disk.setReadOnly(true));
    if (row.contains(u"lock")) {
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("UPDATE tb_destinatari SET nom = 'altro'")));
    }
    DbMailingRecipients recipients;
    QElapsedTimer clock;
    clock.start();
    if (reason.isEmpty()) {
        QCOMPARE(recipients.restart(), expected.size());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(recipients.next()->id, expected.first());
    } else {
        try {
            recipients.restart();
            QFAIL("the walk started");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), MailingRecipients::UntickRefused);
            QCOMPARE(failure.description(),
                     QStringLiteral("Impossibile avviare l'invio: il database %1 non può togliere la selezione ai "
                                    "destinatari a cui invia il messaggio, che lo riceverebbero di nuovo a ogni "
                                    "invio.\r\n%2")
                         .arg(path, reason));
        }
        QCOMPARE(recipients.remaining(), 0);
        QVERIFY(!recipients.next());
    }
    recipients.release();
    if (row.contains(u"full") || row.contains(u"room"))
        QVERIFY(disk.unfill());
    if (row.contains(u"lock"))
        QVERIFY(locker.rollback());
    locker.close();
    locker = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    // Nothing is written: the file as it was (its log, if any, copied back into it once
    // the last connection closed), in its journal mode, every recipient still ticked.
    QCOMPARE(content(), before);
    QCOMPARE(StoreFixture::columnOf(path, QStringLiteral("PRAGMA journal_mode")).value(0).toString(), mode);
    QCOMPARE(ticked(), expected);
    if (row.contains(u"read-only"))
        QVERIFY(disk.setReadOnly(false));
}

// An untick belongs to the database of its walk, by one name whatever name reached it:
// it is written there alone, also while another database is in use or walked.
void tst_DbMailingRecipients::anUntickIsWrittenInItsOwnDatabase()
{
    ForeignDatabase db;
    db.fill(30);
    const QList<qint64> ids = db.expectedOrder();
    const QString first = DbConnection::pathOf(bGlobal::DbConnectionString);
    const QString folder = QFileInfo(first).absolutePath() + u'/';
    const QString other = folder + QStringLiteral("altro.db");
    QVERIFY(QFile::copy(first, other));
    QVERIFY(QFile::link(first, folder + QStringLiteral("collegamento.db")));
    const auto isTicked = [](const QString& path, qint64 id) {
        return StoreFixture::columnOf(path, QStringLiteral("SELECT sel FROM tb_destinatari WHERE id = ?"), {id})
                   .value(0)
                   .toInt()
            != 0;
    };
    bGlobal::UseDatabase(folder + QStringLiteral("collegamento.db"));
    DbMailingRecipients recipients;
    const QString database = recipients.database();
    QCOMPARE(database, QFileInfo(first).canonicalFilePath());
    bGlobal::UseDatabase(other);
    QVERIFY(recipients.database() != database);
    // outside a walk, with another database in use
    recipients.untick(database, ids.at(0));
    QVERIFY(!isTicked(first, ids.at(0)));
    QVERIFY(isTicked(other, ids.at(0)));
    // during a walk of the other database
    QCOMPARE(recipients.restart(), ids.size());
    recipients.untick(database, ids.at(1));
    recipients.untick(recipients.database(), ids.at(2));
    QVERIFY(!isTicked(first, ids.at(1)));
    QVERIFY(isTicked(other, ids.at(1)));
    QVERIFY(isTicked(first, ids.at(2)));
    QVERIFY(!isTicked(other, ids.at(2)));
}

// The build seeds a data folder (never replacing its database) with the index that a
// mailing adds to a database made without it: both hold the same definition.
void tst_DbMailingRecipients::theBuildsDatabaseHasTheSameIndex()
{
    const QString source = qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data");
    QTemporaryDir program;
    const QString seeded = program.filePath(QStringLiteral("data/data.db"));
    const auto seed = [&] {
        QProcess cmake;
        cmake.start(QStringLiteral(CORVENA_CMAKE),
                    {QStringLiteral("-DSQLITE3=") + QStringLiteral(CORVENA_SQLITE3),
                     QStringLiteral("-DSOURCE_DIR=") + source,
                     QStringLiteral("-DDATA_DIR=") + program.filePath(QStringLiteral("data")),
                     QStringLiteral("-DPROGRAM_DIR=") + program.path(), QStringLiteral("-P"),
                     source + QStringLiteral("/SeedData.cmake")});
        QVERIFY(cmake.waitForFinished(60000));
        QVERIFY2(cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
                 cmake.readAllStandardError().constData());
    };
    seed();
    StoreFixture::columnOf(seeded, QStringLiteral("INSERT INTO tb_gruppi (nome) VALUES ('resta')"));
    seed();
    QCOMPARE(StoreFixture::columnOf(seeded, QStringLiteral("SELECT nome FROM tb_gruppi")), QList<QVariant>{QStringLiteral("resta")});

    ForeignDatabase db;
    DbMailingRecipients recipients;
    recipients.restart();
    const QList<QVariant> upgraded = db.column(kIndexDefinition);
    QCOMPARE(upgraded.size(), 1);
    QCOMPARE(StoreFixture::columnOf(seeded, kIndexDefinition), upgraded);
}

// The walk takes the recipients ticked at its first read, in the sending order: each is
// handed out once, with its values as they are at its turn, while it is still ticked.
// One ticked later waits for the next mailing.
void tst_DbMailingRecipients::anotherProgramChangesTheRowsDuringTheWalk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("rest");
    QTest::newRow("nothing") << "" << QStringList{"c/c", "d/d"};
    QTest::newRow("ticked behind the walk") << "UPDATE tb_destinatari SET sel = 1 WHERE email = 'a'"
                                            << QStringList{"c/c", "d/d"};
    QTest::newRow("ticked ahead of the walk") << "UPDATE tb_destinatari SET sel = 1 WHERE email = 'e'"
                                              << QStringList{"c/c", "d/d"};
    QTest::newRow("a row ahead moved behind the walk") << "UPDATE tb_destinatari SET rgs = 'a' WHERE email = 'd'"
                                                       << QStringList{"c/c", "d/a"};
    QTest::newRow("the row handed out moved ahead, still ticked")
        << "UPDATE tb_destinatari SET rgs = 'z' WHERE email = 'b'" << QStringList{"c/c", "d/d"};
    QTest::newRow("a row ahead unticked") << "UPDATE tb_destinatari SET sel = 0 WHERE email = 'c'" << QStringList{"d/d"};
    QTest::newRow("a row ahead deleted") << "DELETE FROM tb_destinatari WHERE email = 'c'" << QStringList{"d/d"};
    QTest::newRow("every row ahead unticked") << "UPDATE tb_destinatari SET sel = 0" << QStringList{};
}

void tst_DbMailingRecipients::anotherProgramChangesTheRowsDuringTheWalk()
{
    QFETCH(QString, change);
    QFETCH(QStringList, rest);
    ForeignDatabase db;
    db.exec(QStringLiteral("INSERT INTO tb_destinatari (rgs, email, sel) VALUES ('b', 'b', 1), ('c', 'c', 1), "
                           "('d', 'd', 1), ('a', 'a', 0), ('e', 'e', 0)"));
    DbMailingRecipients recipients;
    QCOMPARE(recipients.restart(), 3);
    QCOMPARE(recipients.next()->text[RecipientRecord::Email], QStringLiteral("b"));
    QCOMPARE(recipients.remaining(), 2);
    if (!change.isEmpty())
        db.exec(change);
    QStringList walked;
    while (const auto recipient = recipients.next()) {
        walked << recipient->text[RecipientRecord::Email] + QLatin1Char('/') + recipient->text[RecipientRecord::Rgs];
        QVERIFY(walked.size() <= 5);
    }
    QCOMPARE(walked, rest);
    QCOMPARE(recipients.remaining(), 0);
}

QTEST_GUILESS_MAIN(tst_DbMailingRecipients)
#include "tst_DbMailingRecipients.moc"
