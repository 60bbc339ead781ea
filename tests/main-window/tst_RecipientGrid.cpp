#include "CompanyNameOrder.h"
#include "DockingFrame.h"
#include "GroupClick.h"
#include "PropertiesList.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowRegistry.h"
#include "bVAR.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {
// Runs the check once the recipient form is shown (it runs modally).
void whenFormShown(const std::function<void(frmDestinatario*)>& check)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check] {
        auto* form = qobject_cast<frmDestinatario*>(WindowRegistry::existing(QStringLiteral("frmDestinatario")));
        if (!form || !form->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check(form);
    });
    poll->start();
}

// A shown main window on group "Alfa" with three recipients, Bianchi ticked.
struct Grid {
    Grid()
    {
        alfa = fx.addGroup(0, QStringLiteral("Alfa"));
        empty = fx.addGroup(0, QStringLiteral("Vuoto"));
        fx.addRecipient(alfa, QStringLiteral("Verdi"), QStringLiteral("v@x.it"));
        fx.addRecipient(alfa, QStringLiteral("Bianchi"), QStringLiteral("b@x.it"), true);
        fx.addRecipient(alfa, QStringLiteral("Rossi"), QStringLiteral("r@x.it"));
        main = WindowRegistry::get<frmMain>();
        main->resize(900, 500);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        select(alfa);
    }
    ~Grid()
    {
        WindowRegistry::closeAll();
        SelectedGroupNode::reset();
    }
    void select(qint64 group) { GroupClick::click(main->groupTree(), group); }
    QPoint cell(int row, int column) const
    {
        return main->grd->visualRect(main->Adodc->index(row, column)).center();
    }
    QWidget* viewport() const { return main->grd->viewport(); }
    bool stored(int row) const { return RecipientStore::recipient(main->Adodc->recipient(row).id)->sel; }
    bool shown(int row) const
    {
        return main->Adodc->index(row, RecipientGridModel::SelColumn).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // A mouse move as the viewport receives it.
    void move(const QPoint& at, Qt::MouseButtons buttons = Qt::NoButton) const
    {
        QMouseEvent event(QEvent::MouseMove, at, viewport()->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    QString status() const { return main->Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->text(); }

    StoreFixture fx;
    ScriptedUi ui;
    qint64 alfa, empty;
    frmMain* main;
};
}

class tst_RecipientGrid : public QObject {
    Q_OBJECT
private slots:
    void layoutAfterEveryRefresh_data();
    void layoutAfterEveryRefresh();
    void rowsInCompanyNameOrder();
    void sendClickWritesThenShows();
    void failedClicksLeaveTheRowAndAreTold_data();
    void failedClicksLeaveTheRowAndAreTold();
    void clickElsewhereWritesNothing();
    void clickThatMovesAPixelStaysAClick();
    void doubleClickOpensTheFormAndTicksNothing();
    void doubleClickOnSendOpensNoForm();
    void rightButtonPopupNeedsARecipient_data();
    void rightButtonPopupNeedsARecipient();
    void statusCountsTheRows();
};

void tst_RecipientGrid::layoutAfterEveryRefresh_data()
{
    QTest::addColumn<QString>("label");
    QTest::newRow("language texts") << "Etichetta";
    QTest::newRow("empty language texts") << "";
}

void tst_RecipientGrid::layoutAfterEveryRefresh()
{
    QFETCH(QString, label);
    QString* labels[] = {&bVAR::xxxRagioneSociale, &bVAR::xxxNome,      &bVAR::xxxPIva,   &bVAR::xxxIndirizzo,
                         &bVAR::xxxCAP,            &bVAR::xxxLocalita,  &bVAR::xxxProvincia, &bVAR::xxxTelefono,
                         &bVAR::xxxFax,            &bVAR::xxxCampo1,    &bVAR::xxxCampo2, &bVAR::xxxCampo3,
                         &bVAR::xxxCampo4,         &bVAR::xxxCampo5,    &bVAR::xxxCampo6, &bVAR::xxxCampo7,
                         &bVAR::xxxCampo8,         &bVAR::xxxCampo9};
    QStringList expectedHeaders = {"Send", "Email"};
    for (int i = 0; i < 18; ++i) {
        *labels[i] = label.isEmpty() ? QString() : label + QString::number(i);
        expectedHeaders << *labels[i];
    }
    Grid g;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1)
            g.main->RefreshRecipientGrid(); // as the tick commands do
        if (pass == 2)
            g.select(g.empty);
        QHeaderView* header = g.main->grd->horizontalHeader();
        QStringList shown;
        QStringList fields;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical)) {
                fields << QStringLiteral("hidden:") + QString::number(logical);
                continue;
            }
            shown << g.main->Adodc->headerData(logical, Qt::Horizontal).toString();
            fields << QString::number(logical);
        }
        QCOMPARE(shown, expectedHeaders);
        // The hidden id, "Send", "Email", the hidden group id, then rgs .. fax, campo1 .. campo9.
        QStringList expectedFields = {"hidden:0", "21", "11", "hidden:1"};
        for (int logical = 2; logical <= 20; ++logical) {
            if (logical != 11)
                expectedFields << QString::number(logical);
        }
        QCOMPARE(fields, expectedFields);
    }
    for (QString* text : labels)
        text->clear();
}

void tst_RecipientGrid::rowsInCompanyNameOrder()
{
    StoreFixture fx;
    const qint64 group = fx.addGroup(0, QStringLiteral("G"));
    const QStringList names = {"zeta", "Èmilia", "alfa", "Beta", "emilia", "Ácqua", "Alfa", "", "10 Spa"};
    for (const QString& name : names)
        fx.addRecipient(group, name, QStringLiteral("a@b.it"));
    fx.exec(QStringLiteral("INSERT INTO tb_destinatari (id_grp) VALUES (?)"), {group}); // no name at all
    QStringList order;
    for (const RecipientRecord& row : RecipientStore::groupRecipients(group))
        order << row.text[RecipientRecord::Rgs];
    // Case and accents do not count; equal names keep the order they were added in.
    QCOMPARE(order, (QStringList{"", "", "10 Spa", "Ácqua", "alfa", "Alfa", "Beta", "Èmilia", "emilia", "zeta"}));
    // Beyond Latin-1 too.
    QCOMPARE(CompanyNameOrder::key(QStringLiteral("ŞİRKET Ærø")), QStringLiteral("sirket ærø"));
}

void tst_RecipientGrid::sendClickWritesThenShows()
{
    Grid g;
    QCOMPARE(g.main->Adodc->recipient(0).text[RecipientRecord::Rgs], QStringLiteral("Bianchi"));
    QVERIFY(g.shown(0));
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(0, RecipientGridModel::SelColumn));
    QVERIFY(!g.stored(0));
    QVERIFY(!g.shown(0));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(0, RecipientGridModel::SelColumn));
    QVERIFY(g.stored(0));
    QVERIFY(g.shown(0));
    QCOMPARE(RecipientStore::tickedCount(), 1);
}

void tst_RecipientGrid::failedClicksLeaveTheRowAndAreTold_data()
{
    QTest::addColumn<bool>("tick"); // else a double-click that opens the form
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason"); // %1 stands for the database file
    QTest::newRow("a tick refused by the database") << true << "refused" << "no";
    QTest::newRow("a tick of a recipient deleted meanwhile")
        << true << "deleted" << "Il destinatario non è più presente nel database.";
    QTest::newRow("a tick with the database gone") << true << "gone" << "Impossibile trovare il file '%1'.";
    QTest::newRow("a double-click with the database gone") << false << "gone" << "Impossibile trovare il file '%1'.";
}

// A click that fails changes nothing on the screen and is told once, with its reason.
void tst_RecipientGrid::failedClicksLeaveTheRowAndAreTold()
{
    QFETCH(bool, tick);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    Grid g;
    const qint64 rossi = g.main->Adodc->recipient(1).id;
    if (failure == u"refused")
        g.fx.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tb_destinatari BEGIN SELECT RAISE(ABORT, 'no'); END"));
    else if (failure == u"deleted")
        g.fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {rossi});
    else
        QVERIFY(QFile::remove(g.fx.databasePath()));
    if (tick) {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(1, RecipientGridModel::SelColumn));
    } else {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(1, RecipientGridModel::EmailColumn));
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.cell(1, RecipientGridModel::EmailColumn));
    }
    QCOMPARE(g.main->Adodc->rowCount(), 3);
    QCOMPARE(g.main->Adodc->recipient(1).id, rossi);
    QVERIFY(!g.shown(1));
    if (failure == u"refused")
        QVERIFY(!g.stored(1));
    auto* form = WindowRegistry::existing(QStringLiteral("frmDestinatario"));
    QVERIFY(!form || !form->isVisible());
    QTRY_COMPARE(g.ui.messages.size(), 1);
    QTest::qWait(20);
    QCOMPARE(g.ui.messages.size(), 1);
    const QString told = QStringLiteral("Impossibile completare l'operazione.\n") + reason.arg(g.fx.databasePath());
    QVERIFY2(g.ui.messages[0].text.startsWith(told), qPrintable(g.ui.messages[0].text));
    QCOMPARE(g.ui.messages[0].title, QStringLiteral("Attenzione"));
}

void tst_RecipientGrid::clickElsewhereWritesNothing()
{
    Grid g;
    for (int column : {RecipientGridModel::EmailColumn, RecipientGridModel::FirstTextColumn}) {
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(1, column));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    QTest::mouseClick(g.main->grd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(g.main->grd->columnViewportPosition(RecipientGridModel::SelColumn) + 5, 5));
    QCOMPARE(RecipientStore::tickedCount(), 1);
    QVERIFY(!g.shown(1));
}

void tst_RecipientGrid::clickThatMovesAPixelStaysAClick()
{
    Grid g;
    const QPoint at = g.cell(1, RecipientGridModel::SelColumn);
    QTest::mousePress(g.viewport(), Qt::LeftButton, {}, at);
    g.move(at + QPoint(1, 0), Qt::LeftButton);
    QTest::mouseRelease(g.viewport(), Qt::LeftButton, {}, at + QPoint(1, 0));
    QVERIFY(g.stored(1));
    QVERIFY(g.shown(1));
}

void tst_RecipientGrid::doubleClickOpensTheFormAndTicksNothing()
{
    Grid g;
    bVAR::varModDestinatario = QStringLiteral("Modifica destinatario");
    bool shown = false;
    QString title;
    QString email;
    QString group;
    whenFormShown([&](frmDestinatario* form) {
        shown = true;
        title = form->windowTitle();
        email = form->prp->Item(QStringLiteral("Email"))->valueText();
        group = form->txtIDgroup->text();
        QCOMPARE(form->EditMode, 1);
        QCOMPARE(form->lbl->text(), bVAR::varModDestinatario);
        form->cmdAnnulla->click();
    });
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(2, RecipientGridModel::EmailColumn));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.cell(2, RecipientGridModel::EmailColumn));
    QVERIFY(shown);
    QCOMPARE(title, QStringLiteral(" Modifica destinatario"));
    QCOMPARE(email, QStringLiteral("v@x.it")); // rows: Bianchi, Rossi, Verdi
    QCOMPARE(group, QString::number(g.alfa));
    QCOMPARE(RecipientStore::tickedCount(), 1);
    bVAR::varModDestinatario.clear();
}

void tst_RecipientGrid::doubleClickOnSendOpensNoForm()
{
    Grid g;
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.cell(2, RecipientGridModel::SelColumn));
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, g.cell(2, RecipientGridModel::SelColumn));
    auto* form = WindowRegistry::existing(QStringLiteral("frmDestinatario"));
    QVERIFY(!form || !form->isVisible());
}

void tst_RecipientGrid::rightButtonPopupNeedsARecipient_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("a group with recipients") << true;
    QTest::newRow("a group without recipients") << false;
}

void tst_RecipientGrid::rightButtonPopupNeedsARecipient()
{
    QFETCH(bool, withRows);
    Grid g;
    if (!withRows)
        g.select(g.empty);
    QTest::mouseClick(g.viewport(), Qt::RightButton, {}, QPoint(20, 10));
    QMenu* menu = g.main->Dks->Commands().GetPopupMenu(QStringLiteral("popMailingGRD"))->menu();
    QCOMPARE(menu->isVisible(), withRows);
    menu->hide();
}

void tst_RecipientGrid::statusCountsTheRows()
{
    Grid g;
    g.move(QPoint(30, 30));
    QCOMPARE(g.status(), QStringLiteral("Email presenti: 3"));
    g.select(g.empty);
    g.move(QPoint(40, 40));
    QCOMPARE(g.status(), QStringLiteral("Email presenti: 0"));
    g.fx.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                             "INSERT INTO tb_destinatari (id_grp, rgs) SELECT ?, 'R' FROM n"),
              {g.empty});
    g.select(g.empty);
    g.move(QPoint(30, 30));
    QCOMPARE(g.status(), QStringLiteral("Email presenti: ") + QLocale().toString(1200));
}

QTEST_MAIN(tst_RecipientGrid)
#include "tst_RecipientGrid.moc"
