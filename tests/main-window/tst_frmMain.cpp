#include "AsUser.h"
#include "DatabaseLock.h"
#include "DockingFrame.h"
#include "DesignedFonts.h"
#include "GroupClick.h"
#include "GroupNodeKey.h"
#include "Pointer.h"
#include "RecipientEvents.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bImpostazioni.h"
#include "bVAR.h"
#include "PropertiesList.h"
#include "frmDestinatario.h"
#include "frmGruppi.h"
#include "frmInfoSu.h"
#include "frmInvia.h"
#include "CodeEdit.h"
#include "TabStrip.h"
#include "frmEditor.h"
#include "frmMain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenuBar>
#include <QStyle>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <memory>
#include <optional>

namespace {
using Answer = MessageBox::Answer;

// A started main window on a fresh database: groups "Alfa" (two recipients, one
// with a subgroup "Sotto") and "Beta" (one ticked recipient).
struct Started {
    Started()
    {
        alfa = fx.addGroup(0, QStringLiteral("Alfa"));
        beta = fx.addGroup(0, QStringLiteral("Beta"));
        sotto = fx.addGroup(alfa, QStringLiteral("Sotto"));
        fx.addRecipient(alfa, QStringLiteral("Rossi"), QStringLiteral("r@x.it"));
        fx.addRecipient(alfa, QStringLiteral("D'Amico"), QStringLiteral("d@x.it"));
        fx.addRecipient(beta, QStringLiteral("Verdi"), QStringLiteral("v@x.it"), true);
        main = WindowRegistry::get<frmMain>();
        tree = main->groupTree();
    }
    ~Started()
    {
        WindowRegistry::closeAll();
        SelectedGroupNode::reset();
    }
    void run(const char* key) { main->Dks->Commands().Item(QLatin1String(key))->action()->trigger(); }
    void click(qint64 group) { GroupClick::click(tree, group); }
    QStringList children(qint64 group) const
    {
        QStringList names;
        if (QTreeWidgetItem* node = tree->node(GroupNodeKey::of(group))) {
            for (int i = 0; i < node->childCount(); ++i)
                names << node->child(i)->text(0);
        }
        return names;
    }

    StoreFixture fx;
    ScriptedUi ui;
    qint64 alfa, beta, sotto;
    frmMain* main;
    frmGruppi* tree;
};
}

class tst_frmMain : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void startShowsTheDesignedWindow();
    // Before the tests that close the main window: its close leaves the event loops.
    void editorOpensModallyOnANewMessage();
    void hoverShowsTheDescription();
    void sendCountsTickedRecipients();
    void sendTellsWhyItCannotCount_data();
    void sendTellsWhyItCannotCount();
    void importsAndMailingsShowInTheTreeAndGrid();
    void newGroup_data();
    void newGroup();
    void copyGroup();
    void deleteGroup_data();
    void deleteGroup();
    void groupToTopLevel();
    void renameStartsEditingAGroupOnly();
    void tickCommands_data();
    void tickCommands();
    void emptyGroup_data();
    void emptyGroup();
    void deleteRecipientRemovesTheCurrentRow();
    void messagesOfTheCommands_data();
    void messagesOfTheCommands();
    void groupCommandsNeedASelectedGroup();
    void failedCommandsAreToldOnce_data();
    void failedCommandsAreToldOnce();
    void openMailingList_data();
    void openMailingList();
    void aSubgroupTheRebuildHidesIsNoLongerSelected();
    void rowCommandsUseTheRowsOwnGroup();
    void gridHeadersFitWhileARowIsSelected();
    void saveMailingListCopy_data();
    void saveMailingListCopy();
    void helpLinks();
    void closeSavesLayoutAndPlacement();
    void layoutAndPlacementAreBackAtTheNextStart();
    void resizeTakesTheNewSchemeForLinesAndHeaders();
};

void tst_frmMain::startShowsTheDesignedWindow()
{
    Started s;
    QCOMPARE(s.main->windowTitle(), bImpostazioni::MainCaption());
    QStringList menus;
    for (QAction* action : s.main->menuBar()->actions())
        menus << action->text();
    QCOMPARE(menus, (QStringList{"&File", "&Editor", "&Mailing", "&Lingua", "&Help"}));
    for (const char* bar : {"Mailing", "Send", "Editor"})
        QVERIFY(s.main->findChild<QToolBar*>(QLatin1String(bar)));
    QCOMPARE(s.main->Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->text(), QStringLiteral("Pronto..."));
    for (const char* image : {"stcHelpImage", "stcDataImage"}) {
        const auto* picture = s.main->statusBar()->findChild<QLabel*>(QLatin1String(image));
        QVERIFY2(picture && !picture->pixmap().isNull(), image);
    }
    QVERIFY(!s.main->statusBar()->findChild<QLabel*>(QStringLiteral("stcProgressImage")));
    QCOMPARE(s.main->Dks->DockWindows(QStringLiteral("dckGruppi"))->caption(), QStringLiteral("Gruppi mailing"));
    QCOMPARE(s.tree->TREE->topLevelItemCount(), 1);
    QCOMPARE(s.tree->TREE->topLevelItem(0)->text(0), QStringLiteral("Database Mailing"));
    QVERIFY(s.tree->TREE->topLevelItem(0)->isExpanded());
    QCOMPARE(s.children(0), (QStringList{"Alfa", "Beta"}));
    QCOMPARE(s.main->Adodc->rowCount(), 0);
    QVERIFY(!SelectedGroupNode::isSet());
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmSplash")));
}

void tst_frmMain::hoverShowsTheDescription()
{
    Started s;
    s.main->Dks->Commands().GetToolButton(QStringLiteral("cmdMailingApri"))->action()->hover();
    QCOMPARE(s.main->Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->text(), QStringLiteral("Apri Mailing List"));
}

void tst_frmMain::sendCountsTickedRecipients()
{
    Started s;
    s.fx.home().addProgramParts();
    bVAR::AddDestinatario = QStringLiteral("Nessun destinatario selezionato");
    bVAR::Attenzione = QStringLiteral("Avviso");
    // One ticked: the sending window opens modally, counted and filled; Chiudi ends the wait.
    QString counted;
    bool modal = false;
    QTimer::singleShot(0, s.main, [&] {
        auto* window = qobject_cast<frmInvia*>(WindowRegistry::existing(QStringLiteral("frmInvia")));
        if (!window)
            return;
        modal = window->isVisible() && window->isModal();
        counted = window->lblDaInviare->text();
        window->cmdChiudi->click();
    });
    s.run("cmdInvia");
    QVERIFY(modal);
    QCOMPARE(counted, QStringLiteral("Email da inviare: 1"));
    QCOMPARE(s.ui.messages.size(), 0);
    RecipientStore::setAllSel(false);
    s.run("cmdInvia");
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, bVAR::AddDestinatario);
    QCOMPARE(s.ui.messages[0].title, bVAR::Attenzione);
    QCOMPARE(s.ui.messages[0].icon, MessageBox::Icon::Information);
    QCOMPARE(s.ui.messages[0].buttons, MessageBox::Buttons::Ok);
}

// A database that cannot be counted (gone, or locked by another program) is told
// with its reason: the send command never ends without a word.
void tst_frmMain::sendTellsWhyItCannotCount_data()
{
    QTest::addColumn<bool>("locked"); // else the file is gone
    QTest::addColumn<QString>("reason"); // %1 stands for the database file
    QTest::newRow("database missing") << false << "Impossibile trovare il file '%1'.";
    QTest::newRow("database locked") << true << "database is locked Unable to execute statement";
}

void tst_frmMain::sendTellsWhyItCannotCount()
{
    QFETCH(bool, locked);
    QFETCH(QString, reason);
    Started s;
    std::optional<DatabaseLock> locker;
    if (!locked) {
        QVERIFY(QFile::remove(s.fx.databasePath()));
    } else {
        locker.emplace(s.fx.databasePath());
        QVERIFY(locker->held());
    }
    s.run("cmdInvia");
    locker.reset();
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text,
             QStringLiteral("Impossibile contare i destinatari selezionati.\n") + reason.arg(s.fx.databasePath()));
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(s.ui.messages[0].icon, MessageBox::Icon::Information);
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmInvia")) ||
            !WindowRegistry::existing(QStringLiteral("frmInvia"))->isVisible());
}

// What an import or a mailing tells: the new group's node under its parent, and
// the grid of the selected group read again (nothing read without one).
void tst_frmMain::importsAndMailingsShowInTheTreeAndGrid()
{
    Started s;
    const qint64 imported = s.fx.addGroup(0, QStringLiteral("Importati"));
    emit RecipientEvents::instance().groupAdded(0, imported, QStringLiteral("Importati"));
    QTreeWidgetItem* node = s.tree->node(GroupNodeKey::of(imported));
    QVERIFY(node);
    QCOMPARE(node->parent(), s.tree->node(GroupNodeKey::of(0)));
    QCOMPARE(node->text(0), QStringLiteral("Importati"));
    QVERIFY(!SelectedGroupNode::isSet());

    emit RecipientEvents::instance().recipientsChanged();
    QCOMPARE(s.main->Adodc->rowCount(), 0);
    s.click(s.beta);
    QCOMPARE(s.main->Adodc->rowCount(), 1);
    s.fx.addRecipient(s.beta, QStringLiteral("Neri"), QStringLiteral("n@x.it"));
    emit RecipientEvents::instance().recipientsChanged();
    QCOMPARE(s.main->Adodc->rowCount(), 2);
}

void tst_frmMain::newGroup_data()
{
    QTest::addColumn<bool>("onRoot");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("under the root") << true << true;
    QTest::newRow("under a group") << false << true;
    QTest::newRow("under a group whose subgroups were not read") << false << false;
}

void tst_frmMain::newGroup()
{
    QFETCH(bool, onRoot);
    QFETCH(bool, clicked);
    Started s;
    const qint64 parent = onRoot ? 0 : s.alfa;
    if (clicked)
        s.click(parent);
    else
        SelectedGroupNode::set(parent); // as a recipient dropped on the group sets it
    s.run("cmdPopMailingNew");
    if (!clicked) {
        s.click(parent);
        QCOMPARE(s.children(parent), (QStringList{"Nuovo gruppo", "Sotto"}));
    }
    const QList<GroupRecord> groups = RecipientStore::childGroups(parent);
    const auto created = std::find_if(groups.begin(), groups.end(),
                                      [](const GroupRecord& g) { return g.nome == u"Nuovo gruppo"; });
    QVERIFY(created != groups.end());
    QVERIFY(s.children(parent).contains(QStringLiteral("Nuovo gruppo")));
    QCOMPARE(SelectedGroupNode::id(), parent); // the new node is not selected
}

void tst_frmMain::copyGroup()
{
    Started s;
    RecipientStore::setGroupSel(s.alfa, true);
    s.click(s.alfa);
    s.run("cmdPopMailingCopia");
    const QList<GroupRecord> top = RecipientStore::childGroups(0);
    QCOMPARE(top.size(), 3);
    const GroupRecord copy = top[1];
    QCOMPARE(copy.nome, QStringLiteral("Alfa_Copia"));
    QCOMPARE(RecipientStore::groupRecipients(copy.id).size(), 2);
    QVERIFY(RecipientStore::groupRecipients(copy.id)[0].sel);
    QVERIFY(!RecipientStore::hasSubgroups(copy.id));
    QCOMPARE(s.children(0), (QStringList{"Alfa", "Beta", "Alfa_Copia"}));
}

void tst_frmMain::deleteGroup_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("subgroups never shown") << "alfa" << Answer::Yes << false << "Impossibile eliminare questo gruppo.";
    QTest::newRow("answered no") << "beta" << Answer::No << false << "Sicuro di voler eliminare questo gruppo?";
    QTest::newRow("answered yes") << "beta" << Answer::Yes << true << "Sicuro di voler eliminare questo gruppo?";
}

void tst_frmMain::deleteGroup()
{
    QFETCH(QString, which);
    QFETCH(Answer, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    Started s;
    const qint64 group = which == u"alfa" ? s.alfa : s.beta;
    s.click(group);
    QVERIFY(s.main->Adodc->rowCount() > 0);
    s.ui.answers << answer;
    s.run("cmdPopMailingDel");
    QCOMPARE(s.ui.messages.size(), 1);
    QVERIFY(s.ui.messages[0].text.startsWith(message));
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(RecipientStore::groupExists(group), !deleted);
    QCOMPARE(s.tree->node(GroupNodeKey::of(group)) == nullptr, deleted);
    QCOMPARE(RecipientStore::groupRecipients(group).isEmpty(), deleted);
    QCOMPARE(SelectedGroupNode::isSet(), !deleted);
    QCOMPARE(s.main->Adodc->rowCount() == 0, deleted);
    if (which == u"alfa")
        QCOMPARE(s.ui.messages[0].buttons, MessageBox::Buttons::Ok);
    else
        QCOMPARE(s.ui.messages[0].icon, MessageBox::Icon::Question);
    // Nothing acts on the deleted group afterwards.
    s.run("cmdPopMailingNew");
    QCOMPARE(RecipientStore::childGroups(group).size(), deleted ? 0 : (which == u"alfa" ? 2 : 1));
}

void tst_frmMain::groupToTopLevel()
{
    Started s;
    s.click(s.alfa);
    s.click(s.sotto);
    s.run("cmdPopMailingHead");
    QCOMPARE(RecipientStore::group(s.sotto)->idUp, 0);
    QCOMPARE(s.children(0), (QStringList{"Alfa", "Beta", "Sotto"}));
    QVERIFY(s.children(s.alfa).isEmpty());
    s.run("cmdPopMailingHead"); // already at the top: nothing changes
    QCOMPARE(s.children(0).size(), 3);

    // A group whose node is not in the tree gets one under the root.
    const qint64 deep = s.fx.addGroup(s.beta, QStringLiteral("Profondo"));
    SelectedGroupNode::set(deep);
    s.run("cmdPopMailingHead");
    QCOMPARE(RecipientStore::group(deep)->idUp, 0);
    QCOMPARE(s.children(0), (QStringList{"Alfa", "Beta", "Sotto", "Profondo"}));
}

void tst_frmMain::renameStartsEditingAGroupOnly()
{
    Started s;
    s.main->show();
    s.click(0);
    s.run("cmdPopMailingRinomina");
    const auto editing = [&] {
        const QLineEdit* editor = s.tree->TREE->viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    };
    QVERIFY(!editing());
    s.click(s.beta);
    s.run("cmdPopMailingRinomina");
    QVERIFY(editing());
    QTreeWidgetItem* node = s.tree->node(GroupNodeKey::of(s.beta));
    node->setText(0, QStringLiteral("Beta'; DROP TABLE tb_gruppi; --"));
    QCOMPARE(RecipientStore::group(s.beta)->nome, QStringLiteral("Beta'; DROP TABLE tb_gruppi; --"));
    node->setText(0, QString());
    QCOMPARE(node->text(0), QStringLiteral("Beta'; DROP TABLE tb_gruppi; --"));
    QCOMPARE(RecipientStore::group(s.beta)->nome, QStringLiteral("Beta'; DROP TABLE tb_gruppi; --"));
}

void tst_frmMain::tickCommands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("ticked");
    QTest::addColumn<int>("tickedInGrid");
    QTest::newRow("group on") << "cmdPopMailingSelAllGRP" << 3 << 2;
    QTest::newRow("group off") << "cmdPopMailingSelNotGRP" << 1 << 0;
    QTest::newRow("database on") << "cmdPopMailingSelAllDB" << 3 << 2;
    QTest::newRow("database off") << "cmdPopMailingSelNotDB" << 0 << 0;
}

void tst_frmMain::tickCommands()
{
    QFETCH(QString, key);
    QFETCH(int, ticked);
    QFETCH(int, tickedInGrid);
    Started s;
    s.click(s.alfa);
    s.run(key.toLatin1().constData());
    QCOMPARE(RecipientStore::tickedCount(), ticked);
    int shown = 0;
    for (int row = 0; row < s.main->Adodc->rowCount(); ++row)
        shown += s.main->Adodc->recipient(row).sel ? 1 : 0;
    QCOMPARE(shown, tickedInGrid);
    QVERIFY(s.ui.messages.isEmpty());
}

void tst_frmMain::emptyGroup_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("yes") << Answer::Yes;
    QTest::newRow("no") << Answer::No;
}

void tst_frmMain::emptyGroup()
{
    QFETCH(Answer, answer);
    Started s;
    s.click(s.alfa);
    s.ui.answers << answer;
    s.run("cmdPopMailingSvuotaCartella");
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, QStringLiteral("Sicuro di voler svuotare questa cartella?\nTutti i destinatari "
                                                   "verranno cancellati.\nOperazione irreversibile."));
    const int left = answer == Answer::Yes ? 0 : 2;
    QCOMPARE(RecipientStore::groupRecipients(s.alfa).size(), left);
    QCOMPARE(s.main->Adodc->rowCount(), left);
    QCOMPARE(RecipientStore::groupRecipients(s.beta).size(), 1);
}

void tst_frmMain::deleteRecipientRemovesTheCurrentRow()
{
    Started s;
    s.click(s.alfa);
    QCOMPARE(s.main->Adodc->rowCount(), 2);
    const qint64 second = s.main->Adodc->recipient(1).id;
    const qint64 first = s.main->Adodc->recipient(0).id;
    s.main->grd->setCurrentIndex(s.main->Adodc->index(1, RecipientGridModel::FirstTextColumn));
    s.ui.answers << Answer::No;
    s.run("cmdPopMailingUserDel");
    QCOMPARE(s.main->Adodc->rowCount(), 2);
    s.run("cmdPopMailingUserDel");
    QCOMPARE(s.main->Adodc->rowCount(), 1);
    QCOMPARE(s.main->Adodc->recipient(0).id, first);
    QVERIFY(!RecipientStore::recipient(second));
    QVERIFY(RecipientStore::recipient(first));
    QCOMPARE(s.fx.count(QStringLiteral("tb_destinatari")), 2);
}

void tst_frmMain::messagesOfTheCommands_data()
{
    using Icon = MessageBox::Icon;
    using Buttons = MessageBox::Buttons;
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::newRow("open another database")
        << "cmdMailingApri" << "beta"
        << "Il percorso del database che verrà aperto diventerà quello di default per i prossimi avii.\n"
           "Il database deve stare in una cartella sicura e non potrà essere rinominato o spostato durante "
           "l'esecuzione per programma.\n"
           "La cartella contentente il database dovrà avere i permessi di scrittura altrimenti il software non "
           "funzionerà.\nContinuare?"
        << Icon::Information << Buttons::YesNo;
    QTest::newRow("delete a group") << "cmdPopMailingDel" << "beta"
                                    << "Sicuro di voler eliminare questo gruppo?\nTutti i destinatari appartenenti "
                                       "a questo gruppo saranno cancellati."
                                    << Icon::Question << Buttons::YesNo;
    QTest::newRow("delete a group with subgroups")
        << "cmdPopMailingDel" << "alfa"
        << "Impossibile eliminare questo gruppo.\nEliminare tutti i sottogruppi prima di continuare."
        << Icon::Information << Buttons::Ok;
    QTest::newRow("empty a group") << "cmdPopMailingSvuotaCartella" << "beta"
                                   << "Sicuro di voler svuotare questa cartella?\nTutti i destinatari verranno "
                                      "cancellati.\nOperazione irreversibile."
                                   << Icon::Information << Buttons::YesNo;
    QTest::newRow("delete a recipient") << "cmdPopMailingUserDel" << "beta"
                                        << "Sicuro di voler cancellare questo destinatario?\nOperazione irreversibile."
                                        << Icon::Information << Buttons::YesNo;
}

// Each question with its exact lines, icon, buttons and title; a no changes nothing.
void tst_frmMain::messagesOfTheCommands()
{
    QFETCH(QString, key);
    QFETCH(QString, group);
    QFETCH(QString, text);
    QFETCH(MessageBox::Icon, icon);
    QFETCH(MessageBox::Buttons, buttons);
    Started s;
    s.click(group == u"alfa" ? s.alfa : s.beta);
    s.main->grd->setCurrentIndex(s.main->Adodc->index(0, RecipientGridModel::FirstTextColumn));
    const qint64 rows = s.main->Adodc->rowCount();
    s.ui.answers << Answer::No;
    s.run(key.toLatin1().constData());
    QCOMPARE(s.ui.messages.size(), 1);
    QCOMPARE(s.ui.messages[0].text, text);
    QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    QCOMPARE(s.ui.messages[0].icon, icon);
    QCOMPARE(s.ui.messages[0].buttons, buttons);
    QCOMPARE(s.ui.fileDialogs.size(), 0);
    QCOMPARE(s.fx.count(QStringLiteral("tb_gruppi")), 3);
    QCOMPARE(s.fx.count(QStringLiteral("tb_destinatari")), 3);
    QCOMPARE(s.main->Adodc->rowCount(), rows);
}

void tst_frmMain::groupCommandsNeedASelectedGroup()
{
    Started s;
    for (const char* key : {"cmdPopMailingNew", "cmdPopMailingCopia", "cmdPopMailingDel", "cmdPopMailingHead",
                            "cmdPopMailingSelAllGRP", "cmdPopMailingSvuotaCartella", "cmdPopMailingUserDel"})
        s.run(key);
    QVERIFY(s.ui.messages.isEmpty());
    QCOMPARE(s.fx.count(QStringLiteral("tb_gruppi")), 3);
    QCOMPARE(s.fx.count(QStringLiteral("tb_destinatari")), 3);
    QCOMPARE(RecipientStore::tickedCount(), 1);
}

void tst_frmMain::failedCommandsAreToldOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("failure"); // locked, read-only, or the database file gone
    QTest::addColumn<int>("questions"); // asked and answered yes before the failing write
    QTest::addColumn<QString>("told"); // the start of the one message that tells the failure
    const QString failed = QStringLiteral("Impossibile completare l'operazione.\n");
    QTest::newRow("select the group, locked") << "cmdPopMailingSelAllGRP" << "locked" << 0 << failed;
    QTest::newRow("unselect the group") << "cmdPopMailingSelNotGRP" << "gone" << 0 << failed;
    QTest::newRow("select the database, read-only") << "cmdPopMailingSelAllDB" << "read-only" << 0 << failed;
    QTest::newRow("new group") << "cmdPopMailingNew" << "gone" << 0 << failed;
    QTest::newRow("new group, read-only") << "cmdPopMailingNew" << "read-only" << 0 << failed;
    QTest::newRow("copy the group") << "cmdPopMailingCopia" << "gone" << 0 << failed;
    QTest::newRow("delete the group") << "cmdPopMailingDel" << "gone" << 0 << failed;
    QTest::newRow("group to the top level") << "cmdPopMailingHead" << "gone" << 0 << failed;
    QTest::newRow("empty the group") << "cmdPopMailingSvuotaCartella" << "gone" << 1 << failed;
    QTest::newRow("delete the recipient, read-only") << "cmdPopMailingUserDel" << "read-only" << 1 << failed;
    QTest::newRow("edit the recipient") << "cmdPopMailingUserMod" << "gone" << 0 << failed;
    // Commands that tell their own failure are not told a second time.
    QTest::newRow("send") << "cmdInvia" << "gone" << 0 << "Impossibile contare i destinatari selezionati.\n";
    QTest::newRow("save a copy") << "cmdMailingSalva" << "gone" << 0 << "Impossibile salvare la copia del database.\n";
}

// A command that fails is told once, with the database's reason, and the grid
// still shows the rows of the selected group.
void tst_frmMain::failedCommandsAreToldOnce()
{
    QFETCH(QString, key);
    QFETCH(QString, failure);
    QFETCH(int, questions);
    QFETCH(QString, told);
    Started s;
    s.click(s.beta);
    s.main->grd->setCurrentIndex(s.main->Adodc->index(0, RecipientGridModel::FirstTextColumn));
    s.ui.fileNames << s.fx.home().path() + QStringLiteral("copia.db");
    std::optional<DatabaseLock> lock;
    std::optional<AsUser> user;
    if (failure == u"locked") {
        lock.emplace(s.fx.databasePath());
        QVERIFY(lock->held());
    } else if (failure == u"read-only") {
        s.fx.makeReadOnly();
        user.emplace(65534); // root would write it all the same
    } else {
        QVERIFY(QFile::remove(s.fx.databasePath()));
    }
    s.run(key.toLatin1().constData());
    lock.reset();
    QVERIFY(QTest::qWaitFor([&] { return s.ui.messages.size() > questions; }));
    QTest::qWait(20);
    QCOMPARE(s.ui.messages.size(), questions + 1);
    const MessageBox::Request& message = s.ui.messages.last();
    user.reset();
    const QString reason = failure == u"locked"      ? QStringLiteral("database is locked")
                         : failure == u"read-only" ? QStringLiteral("attempt to write a readonly database")
                                                    : QStringLiteral("Impossibile trovare il file '%1'.").arg(s.fx.databasePath());
    QVERIFY2(message.text.startsWith(told + reason), qPrintable(message.text));
    QCOMPARE(message.title, QStringLiteral("Attenzione"));
    QCOMPARE(SelectedGroupNode::id(), s.beta);
    QCOMPARE(s.main->Adodc->groupId(), s.beta);
    QCOMPARE(s.main->Adodc->rowCount(), 1);
    // The tree shows no group that was not written.
    QCOMPARE(s.children(0), (QStringList{"Alfa", "Beta"}));
    QCOMPARE(s.children(s.beta), QStringList());
    auto* form = WindowRegistry::existing(QStringLiteral("frmDestinatario"));
    QVERIFY(!form || !form->isVisible());
    if (failure != u"gone") {
        QCOMPARE(RecipientStore::tickedCount(), 1);
        QCOMPARE(s.fx.count(QStringLiteral("tb_gruppi")), 3);
        QCOMPARE(s.fx.count(QStringLiteral("tb_destinatari")), 3);
    }
}

void tst_frmMain::openMailingList_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QStringList>("messages");
    const QString question = QStringLiteral("Il percorso del database");
    QTest::newRow("answered no") << "no" << false << QStringList{question};
    QTest::newRow("cancelled") << "cancel" << false << QStringList{question};
    QTest::newRow("not a database") << "text" << false << QStringList{question, "Formato file errato"};
    QTest::newRow("missing file") << "missing" << false << QStringList{question, "Formato file errato"};
    QTest::newRow("valid") << "valid" << true << QStringList{question};
    // The switch holds for this run; the next start opens the database named before.
    QTest::newRow("valid, the setting cannot be written")
        << "unwritable" << true
        << QStringList{question, "Impossibile salvare il percorso del database scelto nel file \"pathDBase.imp\""};
}

void tst_frmMain::openMailingList()
{
    QFETCH(QString, choice);
    QFETCH(bool, switched);
    QFETCH(QStringList, messages);
    Started s;
    const QString before = bGlobal::DatabasePath;
    const QByteArray settings = "[Path dabatase Ostrel]\r\nXXX\r\n";
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"), settings);
    QString other = s.fx.home().path() + QStringLiteral("altro.db");
    if (choice == u"valid" || choice == u"unwritable") {
        other = s.fx.home().addDatabase(QStringLiteral("altro.db"));
        bGlobal::UseDatabase(other);
        RecipientStore::addGroup(0, QStringLiteral("Gamma"));
        bGlobal::UseDatabase(before);
    } else if (choice == u"text") {
        s.fx.home().writeFile(QStringLiteral("altro.db"), "not a database");
    }
    if (choice == u"unwritable") {
        // A folder where the file should be cannot be written as one.
        QFile::remove(s.fx.home().dataPath() + QStringLiteral("pathDBase.imp"));
        QDir(s.fx.home().dataPath()).mkdir(QStringLiteral("pathDBase.imp"));
    }
    s.click(s.alfa);
    if (choice == u"no")
        s.ui.answers << Answer::No;
    else if (choice != u"cancel")
        s.ui.fileNames << other;
    s.run("cmdMailingApri");

    QCOMPARE(s.ui.messages.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(s.ui.messages[i].text.startsWith(messages[i]), qPrintable(s.ui.messages[i].text));
    QCOMPARE(s.ui.fileDialogs.size(), choice == u"no" ? 0 : 1);
    QCOMPARE(bGlobal::DatabasePath, switched ? other : before);
    if (choice != u"unwritable")
        QCOMPARE(s.fx.home().readFile(QStringLiteral("data/pathDBase.imp")),
                 switched ? QByteArray("[Path dabatase Ostrel]\r\n") + other.toUtf8() + "\r\n" : settings);
    QCOMPARE(s.children(0), (switched ? QStringList{"Gamma"} : QStringList{"Alfa", "Beta"}));
    QCOMPARE(s.main->Adodc->rowCount(), switched ? 0 : 2);
    QCOMPARE(SelectedGroupNode::isSet(), !switched);
    QVERIFY(!Pointer::isBusy());
    if (choice == u"missing")
        QVERIFY(!QFile::exists(other));
}

void tst_frmMain::aSubgroupTheRebuildHidesIsNoLongerSelected()
{
    Started s;
    s.click(s.alfa);
    s.click(s.sotto);
    s.run("cmdMailingApri"); // the dialog is cancelled: the tree is read again, collapsed
    QVERIFY(!s.tree->node(GroupNodeKey::of(s.sotto)));
    QVERIFY(!SelectedGroupNode::isSet());
    // The group popup's commands no longer reach the group the tree hides.
    s.ui.answers << Answer::Yes;
    s.run("cmdPopMailingDel");
    QCOMPARE(s.ui.messages.size(), 1); // the question of cmdMailingApri only
    QVERIFY(RecipientStore::groupExists(s.sotto));
}

// The grid keeps the rows of a group the rebuilt tree no longer selects: a command
// on a row acts on that row, in the row's own group, as the delete does.
void tst_frmMain::rowCommandsUseTheRowsOwnGroup()
{
    Started s;
    s.fx.addRecipient(s.sotto, QStringLiteral("Neri"), QStringLiteral("n@x.it"));
    s.click(s.alfa);
    s.click(s.sotto);
    s.run("cmdMailingApri"); // the dialog is cancelled
    QVERIFY(!SelectedGroupNode::isSet());
    QCOMPARE(s.main->Adodc->rowCount(), 1);
    s.main->grd->setCurrentIndex(s.main->Adodc->index(0, RecipientGridModel::FirstTextColumn));
    QString group;
    QString email;
    QTimer::singleShot(0, s.main, [&] {
        auto* form = qobject_cast<frmDestinatario*>(WindowRegistry::existing(QStringLiteral("frmDestinatario")));
        if (!form || !form->isVisible())
            return;
        group = form->txtIDgroup->text();
        email = form->prp->Item(QStringLiteral("Email"))->valueText();
        form->cmdAnnulla->click();
    });
    s.run("cmdPopMailingUserMod");
    QCOMPARE(email, QStringLiteral("n@x.it"));
    QCOMPARE(group, QString::number(s.sotto));
}

// A header text is never cut, also while a row is selected (when a header that
// highlights its sections writes them in bold).
void tst_frmMain::gridHeadersFitWhileARowIsSelected()
{
    DesignedFonts::install();
    Started s;
    s.main->show();
    s.click(s.alfa);
    s.main->grd->selectRow(0);
    QHeaderView* header = s.main->grd->horizontalHeader();
    QFont font = header->font();
    font.setBold(header->highlightSections());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    QStringList cut;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString text = s.main->Adodc->headerData(column, Qt::Horizontal).toString();
        if (QFontMetrics(font).horizontalAdvance(text) + margins > header->sectionSize(column))
            cut << text;
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
}

void tst_frmMain::saveMailingListCopy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("reason"); // of the message that a failed copy shows
    QTest::newRow("cancelled") << "" << false << "";
    QTest::newRow("new file") << "copia.db" << true << "";
    QTest::newRow("onto the database in use") << "data/data.db" << false
                                              << "Il database in uso non può essere copiato su se stesso.";
    QTest::newRow("folder without write access") << "chiusa/copia.db" << false
                                                 << "Impossibile scrivere nella cartella";
}

void tst_frmMain::saveMailingListCopy()
{
    QFETCH(QString, target);
    QFETCH(bool, copied);
    QFETCH(QString, reason);
    Started s;
    if (!target.isEmpty())
        s.ui.fileNames << s.fx.home().path() + target;
    // A folder the user may read but not write (checked as another user where
    // the test runs as root).
    QDir(s.fx.home().path()).mkdir(QStringLiteral("chiusa"));
    QVERIFY(QFile::setPermissions(s.fx.home().path() + QStringLiteral("chiusa"),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(s.fx.home().path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
    std::optional<AsUser> user;
    if (target.startsWith(u"chiusa"))
        user.emplace(65534);
    s.run("cmdMailingSalva");
    user.reset();
    if (reason.isEmpty()) {
        QVERIFY(s.ui.messages.isEmpty());
    } else {
        QCOMPARE(s.ui.messages.size(), 1);
        const QString text = s.ui.messages[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Impossibile salvare la copia del database.\n") + reason), qPrintable(text));
        QCOMPARE(s.ui.messages[0].title, QStringLiteral("Attenzione"));
    }
    QVERIFY(!Pointer::isBusy());
    QCOMPARE(s.ui.fileDialogs.size(), 1);
    QCOMPARE(s.ui.fileDialogs[0].mode, FileDialog::Mode::Save);
    QCOMPARE(QFile::exists(s.fx.home().path() + QStringLiteral("copia.db")), copied);
    QCOMPARE(s.fx.count(QStringLiteral("tb_gruppi")), 3);
    if (copied) {
        bGlobal::UseDatabase(s.fx.home().path() + target);
        QCOMPARE(RecipientStore::childGroups(0).size(), 2);
    }
}

void tst_frmMain::helpLinks()
{
    Started s;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<QDialog*>(WindowRegistry::existing(QStringLiteral("frmInfoSu")));
        shown = about && about->isVisible();
        if (about)
            about->done(QDialog::Accepted);
    });
    s.run("cmdHelpInfoSu");
    QVERIFY(shown);
    QVERIFY(WindowRegistry::existing(QStringLiteral("frmInfoSu")));
    s.run("cmdHelpGuida"); // no help file here: nothing happens
    s.run("cmdHelpHomePage");
    s.run("cmdHelpInviaMail");
    QCOMPARE(s.ui.opened.size(), 2);
    QVERIFY(s.ui.opened[0].startsWith(u"https://"));
    QVERIFY(s.ui.opened[1].startsWith(u"mailto:"));
}

void tst_frmMain::closeSavesLayoutAndPlacement()
{
    Started s;
    s.main->show();
    WindowRegistry::get<frmInfoSu>(); // a hidden dialog is not asked
    QTimer::singleShot(0, s.main, [&] { s.run("cmdEsci"); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!s.main->isVisible());
    QVERIFY(s.fx.home().readFile(QStringLiteral("data/LayoutMain.imp")).startsWith("CorvenaLayout\n"));
    QVERIFY(s.fx.home().readFile(QStringLiteral("data/frmMain.imp")).startsWith("[Form frmMain]"));
}

void tst_frmMain::layoutAndPlacementAreBackAtTheNextStart()
{
    StoreFixture fx;
    ScriptedUi ui;
    QSize frame;
    {
        frmMain* main = WindowRegistry::get<frmMain>();
        main->show();
        QToolBar* send = main->findChild<QToolBar*>(QStringLiteral("Send"));
        main->removeToolBar(send);
        main->addToolBar(Qt::BottomToolBarArea, send);
        send->show();
        main->setGeometry(40, 50, 700, 500);
        frame = main->frameGeometry().size();
        main->close();
        WindowRegistry::closeAll();
    }
    frmMain* again = WindowRegistry::get<frmMain>();
    QCOMPARE(again->toolBarArea(again->findChild<QToolBar*>(QStringLiteral("Send"))), Qt::BottomToolBarArea);
    QCOMPARE(again->frameGeometry().size(), frame);
    WindowRegistry::closeAll();
}

void tst_frmMain::resizeTakesTheNewSchemeForLinesAndHeaders()
{
    qputenv("CORVENA_COLOR_SCHEME", "Classic");
    Started s;
    const QString atStart = s.main->grd->styleSheet();
    qputenv("CORVENA_COLOR_SCHEME", "Metallic");
    s.main->resize(s.main->width() + 10, s.main->height());
    s.main->show();
    s.main->resize(s.main->width() + 10, s.main->height());
    qunsetenv("CORVENA_COLOR_SCHEME");
    const QString afterResize = s.main->grd->styleSheet();
    QVERIFY(afterResize != atStart);
    // The back colours are those of the start.
    const auto backColours = [](const QString& sheet) { return sheet.left(sheet.indexOf(QStringLiteral("gridline"))); };
    QCOMPARE(backColours(afterResize), backColours(atStart));
}

// The editor exists, hidden, once the main window has loaded; cmdEditor shows it
// modally with a new message, on the tab it was left on.
void tst_frmMain::editorOpensModallyOnANewMessage()
{
    Started s;
    auto* editor = qobject_cast<frmEditor*>(WindowRegistry::existing(QStringLiteral("frmEditor")));
    QVERIFY(editor);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Editor Messaggi - [NuovoFile.mss]"));
    const auto openEditor = [&](const std::function<void()>& script) {
        bool shown = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, editor, [&] {
            if (!editor->isVisible())
                return;
            poll.stop();
            shown = true;
            QVERIFY(editor->isModal());
            script();
            if (editor->isVisible()) // a failed check must not leave the test in the modal loop
                editor->hide();
        });
        poll.start();
        s.run("cmdEditor");
        return shown;
    };
    QVERIFY(openEditor([&] {
        editor->tb->setCurrentIndex(1);
        editor->Dks->Commands().GetEdit(QStringLiteral("txtOggetto"))->setText(QStringLiteral("Vecchio"));
        editor->Dks->Commands().Item(QStringLiteral("cmdEsci"))->action()->trigger();
        QVERIFY(!editor->isVisible());
    }));
    QVERIFY(openEditor([&] {
        QCOMPARE(editor->tb->currentIndex(), 1);
        QVERIFY(editor->CODE->isVisible());
        QCOMPARE(editor->Dks->Commands().GetEdit(QStringLiteral("txtOggetto"))->text(), QString());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Editor Messaggi - [NuovoFile.mss]"));
        for (const char* bar : {"HTML", "Message", "View"})
            QVERIFY(!editor->Dks->CommandBars(QLatin1String(bar))->isAvailable());
        QVERIFY(editor->isVisible());
        editor->Dks->Commands().Item(QStringLiteral("cmdEsci"))->action()->trigger();
    }));
    // The close saved the editor's placement and layout.
    QVERIFY(QFile::exists(bImpostazioni::DataPath() + QStringLiteral("frmEditor.imp")));
    QVERIFY(QFile::exists(bImpostazioni::DataPath() + QStringLiteral("LayoutEditor.imp")));
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
