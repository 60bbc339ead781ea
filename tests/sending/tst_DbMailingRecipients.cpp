#include "DbMailingRecipients.h"
#include "Failure.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "bGlobal.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kIndexDefinition =
    QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'tb_destinatari_send_order'");


// A recipient database written elsewhere: no send-order index, and sel may hold -1.
class ForeignDatabase {
public:
    ForeignDatabase()
    {
        m_path = m_home.dataPath() + QStringLiteral("foreign.db");
        exec(QStringLiteral("CREATE TABLE tb_destinatari (id INTEGER PRIMARY KEY AUTOINCREMENT, id_grp INTEGER, "
                            "rgs TEXT, nom TEXT, piva TEXT, ind TEXT, cap TEXT, loc TEXT, prov TEXT, tel TEXT, "
                            "fax TEXT, email TEXT, campo1 TEXT, campo2 TEXT, campo3 TEXT, campo4 TEXT, campo5 TEXT, "
                            "campo6 TEXT, campo7 TEXT, campo8 TEXT, campo9 TEXT, sel INTEGER)"));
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

    // Rows whose sort columns take Null, empty and texts differing in case only, many of
    // them equal in all five; ticks 1, 0 and -1.
    void fill(int rows)
    {
        const QVariant choices[] = {QVariant(), QStringLiteral(""), QStringLiteral("a"), QStringLiteral("B"),
                                    QStringLiteral("b")};
        QRandomGenerator random(16);
        QStringList rowsText;
        QVariantList values;
        for (int i = 0; i < rows; ++i) {
            rowsText << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            for (int c = 0; c < 5; ++c)
                values << choices[random.bounded(5)];
            values << QVariant(int(random.bounded(3)) - 1);
        }
        exec(QStringLiteral("INSERT INTO tb_destinatari (rgs, email, nom, loc, ind, sel) VALUES ") +
                 rowsText.join(QStringLiteral(", ")),
             values);
    }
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
    void walkFollowsTheSendingOrder();
    void untickedOnTheWayAndFailingUntick();
    void restartCreatesTheIndexAndStartsAgain();
    void theBuildsDatabaseHasTheSameIndex();
    void aRecipientTickedBehindTheWalkWaitsForTheNextMailing();
};

void tst_DbMailingRecipients::walkFollowsTheSendingOrder()
{
    ForeignDatabase db;
    db.fill(400);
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

void tst_DbMailingRecipients::untickedOnTheWayAndFailingUntick()
{
    ForeignDatabase db;
    db.fill(120);
    const QList<qint64> expected = db.expectedOrder();
    const qint64 locked = expected.at(5);
    db.exec(QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON tb_destinatari WHEN OLD.id = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'locked'); END").arg(locked));
    DbMailingRecipients recipients;
    recipients.restart();
    QList<qint64> walked;
    QList<qint64> failed;
    while (const auto recipient = recipients.next()) {
        walked << recipient->id;
        try {
            recipients.untick(recipient->id);
            // written when it returns, as another connection sees it
            QCOMPARE(db.column(QStringLiteral("SELECT sel FROM tb_destinatari WHERE id = ?"), {recipient->id}),
                     QList<QVariant>{0});
        } catch (const Failure& failure) {
            failed << recipient->id;
            QVERIFY2(failure.description().contains(QLatin1String("locked")), qPrintable(failure.description()));
        }
        QVERIFY(walked.size() <= expected.size());
    }
    recipients.flush();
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

void tst_DbMailingRecipients::aRecipientTickedBehindTheWalkWaitsForTheNextMailing()
{
    ForeignDatabase db;
    db.exec(QStringLiteral("INSERT INTO tb_destinatari (rgs, email, sel) VALUES ('b', 'b@x.it', 1), ('c', 'c@x.it', 1), "
                           "('a', 'a@x.it', 0)"));
    DbMailingRecipients recipients;
    recipients.restart();
    QCOMPARE(recipients.next()->text[RecipientRecord::Rgs], QStringLiteral("b"));
    db.exec(QStringLiteral("UPDATE tb_destinatari SET sel = 1 WHERE rgs = 'a'"));
    QCOMPARE(recipients.next()->text[RecipientRecord::Rgs], QStringLiteral("c"));
    QVERIFY(!recipients.next());
}

QTEST_GUILESS_MAIN(tst_DbMailingRecipients)
#include "tst_DbMailingRecipients.moc"
