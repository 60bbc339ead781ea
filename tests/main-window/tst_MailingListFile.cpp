#include "DbConnection.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "MailingListFile.h"
#include "Pointer.h"
#include "RecipientStore.h"
#include "StoreFixture.h"
#include "TextFile.h"
#include "bGlobal.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <sys/stat.h>

class tst_MailingListFile : public QObject {
    Q_OBJECT
private slots:
    void isValid_data();
    void isValid();
    void switchToWritesTheSettingAndSwitches();
    void switchToHoldsForThisRunWhenTheSettingCannotBeWritten();
    void saveCopyWritesASnapshot();
    void saveCopyReplacesAnExistingFileWhole();
    void saveCopyOntoTheDatabaseInUseIsRefused();
    void saveCopyToAMissingFolderFails();
    void saveCopyFollowsALinkAndRefusesWhatIsNoFile();
    void failedSaveCopyLeavesTheOldCopyWhole();
};

void tst_MailingListFile::isValid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("valid");
    QTest::newRow("recipient database") << "valid" << true;
    QTest::newRow("not SQLite") << "text" << false;
    QTest::newRow("without tb_gruppi") << "onetable" << false;
    QTest::newRow("missing path") << "missing" << false;
    QTest::newRow("empty path") << "empty" << false;
    QTest::newRow("a folder") << "folder" << false;
}

void tst_MailingListFile::isValid()
{
    QFETCH(QString, kind);
    QFETCH(bool, valid);
    StoreFixture fx;
    QString path = fx.home().dataPath() + QStringLiteral("other.db");
    if (kind == u"valid") {
        path = fx.home().addDatabase(QStringLiteral("other.db"));
    } else if (kind == u"text") {
        fx.home().writeFile(QStringLiteral("data/other.db"), "Standard Jet DB, or rather not\r\n");
    } else if (kind == u"onetable") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("one"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE tb_destinatari (id INTEGER)"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("one"));
    } else if (kind == u"empty") {
        path.clear();
    } else if (kind == u"folder") {
        path = fx.home().dataPath();
    }
    QCOMPARE(MailingListFile::isValid(path), valid);
    Pointer::setBusy(false);
    if (kind == u"missing")
        QVERIFY(!QFile::exists(path));
}

void tst_MailingListFile::switchToWritesTheSettingAndSwitches()
{
    StoreFixture fx;
    const QString other = fx.home().addDatabase(QStringLiteral("altro file.db"));
    MailingListFile::switchTo(other);
    QCOMPARE(fx.home().readFile(QStringLiteral("data/pathDBase.imp")),
             QByteArray("[Path dabatase Ostrel]\r\n") + other.toUtf8() + "\r\n");
    QCOMPARE(bGlobal::DatabasePath, other);
    QCOMPARE(bGlobal::DbConnectionString, bGlobal::ProviderText + other);
    RecipientStore::addGroup(0, QStringLiteral("nel nuovo"));
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), 0);
}

void tst_MailingListFile::switchToHoldsForThisRunWhenTheSettingCannotBeWritten()
{
    StoreFixture fx;
    const QString other = fx.home().addDatabase(QStringLiteral("other.db"));
    QDir(fx.home().dataPath()).mkdir(QStringLiteral("pathDBase.imp")); // a folder cannot be written as a file
    QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::switchTo(other));
    QCOMPARE(bGlobal::DatabasePath, other);
    QCOMPARE(bGlobal::DbConnectionString, bGlobal::ProviderText + other);
}

void tst_MailingListFile::saveCopyWritesASnapshot()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("D'Amico"));
    fx.addRecipient(group, QStringLiteral("Alfa"), QStringLiteral("a@x.it"), true);
    const QString target = fx.home().path() + QStringLiteral("copia.db");
    MailingListFile::saveCopy(target);
    QVERIFY(MailingListFile::isValid(target));
    Pointer::setBusy(false);
    bGlobal::UseDatabase(target);
    QCOMPARE(RecipientStore::group(group)->nome, QStringLiteral("D'Amico"));
    QCOMPARE(RecipientStore::tickedCount(), 1);
    QCOMPARE(QDir(fx.home().path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("copia.db")});
}

void tst_MailingListFile::saveCopyReplacesAnExistingFileWhole()
{
    StoreFixture fx;
    fx.addGroup(0, QStringLiteral("Uno"));
    const QString target = fx.home().path() + QStringLiteral("copia.db");
    fx.home().writeFile(QStringLiteral("copia.db"), QByteArray(100000, 'x'));
    MailingListFile::saveCopy(target);
    bGlobal::UseDatabase(target);
    QCOMPARE(RecipientStore::childGroups(0).size(), 1);
}

void tst_MailingListFile::saveCopyOntoTheDatabaseInUseIsRefused()
{
    StoreFixture fx;
    fx.addGroup(0, QStringLiteral("Uno"));
    const QString viaOtherName = fx.home().dataPath() + QStringLiteral("../data/data.db");
    QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::saveCopy(fx.databasePath()));
    QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::saveCopy(viaOtherName));
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), 1);
    QCOMPARE(QDir(fx.home().dataPath()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.db")});
}

void tst_MailingListFile::saveCopyToAMissingFolderFails()
{
    StoreFixture fx;
    QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::saveCopy(fx.home().path() + QStringLiteral("no/such/x.db")));
    QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::saveCopy(QString()));
}

void tst_MailingListFile::saveCopyFollowsALinkAndRefusesWhatIsNoFile()
{
    StoreFixture fx;
    fx.addGroup(0, QStringLiteral("Uno"));
    QVERIFY(QDir(fx.home().path()).mkdir(QStringLiteral("real")));
    fx.home().writeFile(QStringLiteral("real/copia.db"), "una copia vecchia");
    const QString link = fx.home().path() + QStringLiteral("copia.db");
    QVERIFY(QFile::link(fx.home().path() + QStringLiteral("real/copia.db"), link));
    MailingListFile::saveCopy(link);
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(MailingListFile::isValid(fx.home().path() + QStringLiteral("real/copia.db")));
    Pointer::setBusy(false);

    const QString fifo = fx.home().path() + QStringLiteral("pipe.db");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        MailingListFile::saveCopy(fifo);
        QFAIL("a named pipe was replaced");
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(), QStringLiteral("Impossibile scrivere '%1': non è un file").arg(fifo));
    }
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

void tst_MailingListFile::failedSaveCopyLeavesTheOldCopyWhole()
{
    StoreFixture fx;
    for (int i = 0; i < 50; ++i)
        fx.addGroup(0, QStringLiteral("Gruppo %1 ").arg(i) + QString(200, u'x'));
    const QString target = fx.home().path() + QStringLiteral("copia.db");
    fx.home().writeFile(QStringLiteral("copia.db"), "la copia di prima");
    {
        // A disk that fills up half-way through the copy.
        FileSizeLimit limit(8192);
        QVERIFY(limit.applied());
        QVERIFY_THROWS_EXCEPTION(Failure, MailingListFile::saveCopy(target));
    }
    QCOMPARE(fx.home().readFile(QStringLiteral("copia.db")), QByteArray("la copia di prima"));
    QCOMPARE(QDir(fx.home().path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"copia.db"});
    QCOMPARE(fx.count(QStringLiteral("tb_gruppi")), 50);
}

QTEST_GUILESS_MAIN(tst_MailingListFile)
#include "tst_MailingListFile.moc"
