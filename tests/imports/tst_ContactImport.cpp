#include "ContactImport.h"
#include "DatabaseLock.h"
#include "GroupClick.h"
#include "Pointer.h"
#include "PropertiesList.h"
#include "RecipientGridModel.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmMain.h"
#include "frmScelta.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// The address-book and Outlook imports from the user's choice to the stored rows.
class tst_ContactImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addressBookIntoNewGroup();
    void outlookCountsStoredContacts();
    void outlookDataFiles();
    void cancelledDialogsStoreNothing();
    void destinationRefusedAsksForNoFile_data();
    void destinationRefusedAsksForNoFile();
    void databaseStaysFreeWhileReadpstRuns_data();
    void databaseStaysFreeWhileReadpstRuns();
    void unreadableFiles_data();
    void unreadableFiles();

private:
    // Answers frmScelta (a new group with that name, or the selected group when
    // the name is null, or cancel) and runs one import over the progress pane.
    void runImport(bool outlook, const QString& file, const QString& newGroup, bool cancel = false);
    QString write(const QString& name, const QByteArray& bytes) const;

    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedUi> ui;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QProgressBar> progress;
    int peak = 0;
};

void tst_ContactImport::init()
{
    fx = std::make_unique<StoreFixture>();
    ui = std::make_unique<ScriptedUi>();
    owner = std::make_unique<QWidget>();
    progress = std::make_unique<QProgressBar>();
    peak = 0;
    connect(progress.get(), &QProgressBar::valueChanged, this, [this](int value) { peak = std::max(peak, value); });
    SelectedGroupNode::reset();
}

void tst_ContactImport::cleanup()
{
    WindowRegistry::closeAll();
    SelectedGroupNode::reset();
    progress.reset();
    owner.reset();
    ui.reset();
    fx.reset();
}

QString tst_ContactImport::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = fx->home().path() + name;
    fx->home().writeFile(name, bytes);
    return path;
}

void tst_ContactImport::runImport(bool outlook, const QString& file, const QString& newGroup, bool cancel)
{
    if (!file.isNull())
        ui->fileNames.enqueue(file);
    auto* choice = WindowRegistry::get<frmScelta>();
    QTimer::singleShot(0, choice, [&, choice] {
        choice->opt[newGroup.isNull() ? 0 : 1]->click();
        choice->txtCartella->setText(newGroup);
        (cancel ? choice->cmdAnnulla : choice->cmdOK)->click();
    });
    (outlook ? ContactImport::FromOutlook : ContactImport::FromAddressBook)(owner.get(), progress.get());
    QVERIFY(!Pointer::isBusy());
}

void tst_ContactImport::addressBookIntoNewGroup()
{
    const QByteArray longName(80, 'N');
    const QString path = write(QStringLiteral("rubrica.vcf"),
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:  " + longName + "  \r\nORG:Dell'Orto\r\n"
        "ADR;HOME:;;Via Casa 2;Roma;;001002003004;\r\nTEL;WORK:02 1\r\nEMAIL;INTERNET: a@example.com \r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Senza dominio\r\nEMAIL:b@\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nessun indirizzo\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Troppo lungo\r\nEMAIL:" + QByteArray(250, 'x') + "@example.com\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:D'Amico\r\nEMAIL:c@example.com\r\nEND:VCARD\r\n");
    runImport(false, path, QStringLiteral("Rubrica"));
    QCOMPARE(ui->messages.size(), 0);
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi"), QStringLiteral("nome = 'Rubrica' AND id_up = 0")), 1);
    const qint64 group = fx->scalar(QStringLiteral("SELECT id FROM tb_gruppi")).toLongLong();
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1 AND sel = 1").arg(group)), 2);
    QCOMPARE(fx->scalar(QStringLiteral("SELECT nom || '|' || rgs || '|' || ind || '|' || cap || '|' || loc || '|' || "
                                       "tel || '|' || fax || '|' || piva || prov || campo1 || campo9 "
                                       "FROM tb_destinatari WHERE email = 'a@example.com'"))
                 .toString(),
             QString(QByteArray(70, 'N')) + QStringLiteral("|Dell'Orto|Via Casa 2|0010020030|Roma|02 1||"));
    QCOMPARE(fx->scalar(QStringLiteral("SELECT nom FROM tb_destinatari WHERE email = 'c@example.com'")).toString(),
             QStringLiteral("D'Amico"));
    // The address book counts every entry read, and ends at 0.
    QCOMPARE(progress->maximum(), 5);
    QCOMPARE(peak, 5);
    QCOMPARE(progress->value(), 0);
}

void tst_ContactImport::outlookCountsStoredContacts()
{
    const qint64 group = fx->addGroup(0, QStringLiteral("Clienti"));
    SelectedGroupNode::set(group);
    const QString path = write(QStringLiteral("outlook.vcf"),
        "BEGIN:VCARD\nN:Rossi;Mario;;;\nEMAIL:r@example.com\nEMAIL:second@example.com\n"
        "ADR;TYPE=work:;;Via Uno;Milano;;20100;\nLABEL;TYPE=work:Via Uno\\n20100 Milano\nVERSION:3.0\nEND:VCARD\n"
        "BEGIN:VCARD\nN:Bianchi;;;;\nEMAIL: spazio@example.com\nEMAIL:buono@example.com\nVERSION:3.0\nEND:VCARD\n"
        "BEGIN:VCARD\nN:Verdi;Anna;;;\nORG: Dell'Orto \nEMAIL:v@example.com\nVERSION:3.0\nEND:VCARD\n");
    runImport(true, path, QString());
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 1);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(group)), 2);
    QCOMPARE(fx->scalar(QStringLiteral("SELECT nom || '|' || ind || '|' || cap || '|' || loc FROM tb_destinatari "
                                       "WHERE email = 'r@example.com'"))
                 .toString(),
             QStringLiteral("Rossi, Mario|Via Uno\r\n20100 Milano|20100|Milano"));
    // Outlook keeps its values as they stand.
    QCOMPARE(fx->scalar(QStringLiteral("SELECT rgs FROM tb_destinatari WHERE email = 'v@example.com'")).toString(),
             QStringLiteral(" Dell'Orto "));
    QCOMPARE(progress->maximum(), 3);
    QCOMPARE(peak, 2);
    QCOMPARE(progress->value(), 0);
}

void tst_ContactImport::outlookDataFiles()
{
    const QString fixtures = qEnvironmentVariable("CORVENA_FIXTURES_DIR") + QStringLiteral("/outlook/");
    QVERIFY2(QFileInfo::exists(fixtures + QStringLiteral("dist-list.pst")), qPrintable(fixtures));
    runImport(true, fixtures + QStringLiteral("dist-list.pst"), QStringLiteral("Outlook"));
    runImport(true, fixtures + QStringLiteral("passworded.pst"), QStringLiteral("Outlook"));
    QCOMPARE(ui->messages.size(), 0);
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 2);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"),
                       QStringLiteral("email = 'contact1@rjohnson.id.au' AND nom = '1, contact' AND sel = 1")),
             2);
    QCOMPARE(progress->maximum(), 1);
    QCOMPARE(progress->value(), 0);
}

void tst_ContactImport::cancelledDialogsStoreNothing()
{
    runImport(false, QString(), QStringLiteral("Annullata"), true);
    QCOMPARE(ui->fileDialogs.size(), 0);
    runImport(true, QString(), QStringLiteral("Senza file"));
    QCOMPARE(ui->fileDialogs.size(), 1);
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi")), 0);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
    QCOMPARE(ui->messages.size(), 0);
}

void tst_ContactImport::destinationRefusedAsksForNoFile_data()
{
    QTest::addColumn<bool>("outlook");
    QTest::addColumn<bool>("locked"); // a group selected, the database locked by another program
    QTest::addColumn<QString>("message");
    const QString noGroup = QStringLiteral("Selezionare una cartella dove aggiungere i destinatari.");
    const QString locked = QStringLiteral("Impossibile completare l'importazione.\ndatabase is locked Unable to execute statement");
    QTest::newRow("address book, no group selected") << false << false << noGroup;
    QTest::newRow("Outlook, no group selected") << true << false << noGroup;
    QTest::newRow("address book, database locked") << false << true << locked;
    QTest::newRow("Outlook, database locked") << true << true << locked;
}

void tst_ContactImport::destinationRefusedAsksForNoFile()
{
    QFETCH(bool, outlook);
    QFETCH(bool, locked);
    QFETCH(QString, message);
    std::optional<DatabaseLock> locker;
    if (locked) {
        SelectedGroupNode::set(fx->addGroup(0, QStringLiteral("Clienti")));
        locker.emplace(fx->databasePath());
        QVERIFY(locker->held());
    }
    runImport(outlook, QString(), QString());
    locker.reset();
    QCOMPARE(ui->fileDialogs.size(), 0);
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages[0].text, message);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
}

void tst_ContactImport::databaseStaysFreeWhileReadpstRuns_data()
{
    QTest::addColumn<QString>("newGroup"); // null: the selected group
    QTest::newRow("selected group") << QString();
    QTest::newRow("new group") << QStringLiteral("Da Outlook");
}

// While readpst reads an Outlook file (the window handles events meanwhile), the
// user ticks a recipient in the grid and saves one in the recipient form: both are
// written at once. A new group is stored before the file is read.
void tst_ContactImport::databaseStaysFreeWhileReadpstRuns()
{
    QFETCH(QString, newGroup);
    const qint64 group = fx->addGroup(0, QStringLiteral("Clienti"));
    const qint64 rossi = fx->addRecipient(group, QStringLiteral("Rossi"), QStringLiteral("r@example.com"));
    frmMain* main = WindowRegistry::get<frmMain>();
    main->resize(900, 500);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    GroupClick::click(main->groupTree(), group);
    QCOMPARE(main->Adodc->rowCount(), 1);

    // A readpst that writes its contacts only when the test lets it.
    const QString pst = write(QStringLiteral("posta.pst"), "!BDN");
    write(QStringLiteral("posta.pst.vcf"), "BEGIN:VCARD\nVERSION:3.0\nN:Verdi;Anna;;;\nEMAIL:v@example.com\nEND:VCARD\n");
    const QString bin = write(QStringLiteral("readpst"),
        "#!/bin/sh\n"
        ": > \"$6.started\"\n"
        "i=0; while [ ! -e \"$6.go\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "cp \"$6.vcf\" \"$5/Contatti.contacts\"\n");
    QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray searchPath = qgetenv("PATH");
    qputenv("PATH", fx->home().path().toLocal8Bit() + ':' + searchPath);

    qint64 tickMs = -1;
    qint64 saveMs = -1;
    bool groupFirst = false;
    auto* poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [&, poll] {
        if (!QFile::exists(pst + QStringLiteral(".started")))
            return;
        poll->stop();
        groupFirst = newGroup.isNull() || (fx->count(QStringLiteral("tb_gruppi"), QStringLiteral("nome = 'Da Outlook'")) == 1 &&
                                           main->groupTree()->TREE->topLevelItem(0)->childCount() == 2);
        QElapsedTimer clock;
        clock.start();
        const QRect box = main->grd->visualRect(main->Adodc->index(0, RecipientGridModel::SelColumn));
        QTest::mouseClick(main->grd->viewport(), Qt::LeftButton, {}, box.center());
        tickMs = clock.restart();
        auto* form = WindowRegistry::get<frmDestinatario>();
        form->txtIDgroup->setText(QString::number(group));
        form->txtIDuser->setText(QStringLiteral("0"));
        form->PulisciCampi();
        form->prp->Item(QStringLiteral("Email"))->setValue(QStringLiteral("nuovo@example.com"));
        form->EditMode = 0;
        form->cdmSalva->click();
        saveMs = clock.elapsed();
        QFile(pst + QStringLiteral(".go")).open(QIODevice::WriteOnly);
    });
    poll->start();
    runImport(true, pst, newGroup);
    qputenv("PATH", searchPath);
    delete poll;

    QVERIFY(groupFirst);
    QVERIFY2(tickMs >= 0 && tickMs < 1000, qPrintable(QString::number(tickMs)));
    QVERIFY2(saveMs >= 0 && saveMs < 1000, qPrintable(QString::number(saveMs)));
    QVERIFY2(ui->messages.isEmpty(), ui->messages.isEmpty() ? "" : qPrintable(ui->messages[0].text));
    QCOMPARE(fx->scalar(QStringLiteral("SELECT sel FROM tb_destinatari WHERE id = ?"), {rossi}).toInt(), 1);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"),
                       QStringLiteral("email = 'nuovo@example.com' AND id_grp = %1").arg(group)),
             1);
    const qint64 into = newGroup.isNull()
        ? group
        : fx->scalar(QStringLiteral("SELECT id FROM tb_gruppi WHERE nome = ?"), {newGroup}).toLongLong();
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari"), QStringLiteral("email = 'v@example.com' AND id_grp = %1").arg(into)),
             1);
}

void tst_ContactImport::unreadableFiles_data()
{
    QTest::addColumn<bool>("outlook");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("withoutReadpst");
    const QByteArray binary("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20);
    QTest::newRow("binary posing as vcf") << false << "rubrica.vcf" << binary << false;
    QTest::newRow("damaged pst") << true << "posta.pst" << QByteArray("!BDN") + QByteArray(5000, '\x01') << false;
    QTest::newRow("readpst missing") << true << "posta.pst" << QByteArray("!BDN") << true;
}

void tst_ContactImport::unreadableFiles()
{
    QFETCH(bool, outlook);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, withoutReadpst);
    const QString path = write(name, bytes);
    const QByteArray searchPath = qgetenv("PATH");
    if (withoutReadpst)
        qputenv("PATH", fx->home().path().toLocal8Bit());
    runImport(outlook, path, QStringLiteral("Vuota"));
    qputenv("PATH", searchPath);
    QCOMPARE(ui->messages.size(), 1);
    QCOMPARE(ui->messages.first().title, QStringLiteral("Attenzione"));
    QCOMPARE(ui->messages.first().icon, MessageBox::Icon::Information);
    const QString text = ui->messages.first().text;
    QVERIFY2(text.contains(withoutReadpst ? QStringLiteral("readpst") : path), qPrintable(text));
    // The destination step came first: the new group stays, empty.
    QCOMPARE(fx->count(QStringLiteral("tb_gruppi"), QStringLiteral("nome = 'Vuota'")), 1);
    QCOMPARE(fx->count(QStringLiteral("tb_destinatari")), 0);
    QCOMPARE(progress->value(), 0);
}

QTEST_MAIN(tst_ContactImport)
#include "tst_ContactImport.moc"
