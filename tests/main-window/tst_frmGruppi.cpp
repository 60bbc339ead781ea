#include "DatabaseLock.h"
#include "DockingFrame.h"
#include "DragData.h"
#include "GroupClick.h"
#include "GroupNodeKey.h"
#include "Guard.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bMain.h"
#include "bVAR.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <optional>

namespace {
using Answer = MessageBox::Answer;

// Groups: Alfa > Sotto > Fondo, Beta; one recipient in Alfa.
struct Tree {
    Tree()
    {
        alfa = fx.addGroup(0, QStringLiteral("Alfa"));
        beta = fx.addGroup(0, QStringLiteral("Beta"));
        sotto = fx.addGroup(alfa, QStringLiteral("Sotto"));
        fondo = fx.addGroup(sotto, QStringLiteral("Fondo"));
        rossi = fx.addRecipient(alfa, QStringLiteral("Rossi"), QStringLiteral("r@x.it"));
        main = WindowRegistry::get<frmMain>();
        tree = main->groupTree();
    }
    ~Tree()
    {
        WindowRegistry::closeAll();
        SelectedGroupNode::reset();
    }
    QTreeWidgetItem* node(qint64 group) const { return tree->node(GroupNodeKey::of(group)); }
    void click(qint64 group) { GroupClick::click(tree, group); }
    QStringList children(qint64 group) const
    {
        QStringList names;
        if (QTreeWidgetItem* item = node(group)) {
            for (int i = 0; i < item->childCount(); ++i)
                names << item->child(i)->text(0);
        }
        return names;
    }
    // Where the node of a group (none: where no node lies) is, on a node one sees.
    QPoint dropPoint(std::optional<qint64> group)
    {
        tree->TREE->viewport()->resize(400, 400);
        if (!group)
            return {5, 390};
        QTreeWidgetItem* item = node(*group);
        if (!item)
            return {};
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
            if (!up->isExpanded())
                return {};
        }
        return tree->TREE->visualItemRect(item).center();
    }
    // The one message a failed command told, once the events that follow it ran.
    QString toldFailure()
    {
        if (!QTest::qWaitFor([this] { return !ui.messages.isEmpty(); }))
            return QStringLiteral("(nothing told)");
        QTest::qWait(20);
        if (ui.messages.size() != 1)
            return QStringLiteral("(told %1 times)").arg(ui.messages.size());
        return ui.messages[0].text;
    }
    // Sends the tree a drag's entry and drop at the point; returns whether it took
    // the drag.
    bool enterAndDrop(QMimeData* data, QPoint at)
    {
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->TREE->viewport(), &enter);
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->TREE->viewport(), &drop);
        return enter.isAccepted();
    }
    // Drops the data of a drag this program started (DragData) on the node of a
    // group (none: where no node lies), as the tree receives it.
    void drop(QMimeData* data, std::optional<qint64> group)
    {
        const std::unique_ptr<QMimeData> owned(data);
        const QPoint at = dropPoint(group);
        QVERIFY(!at.isNull());
        QVERIFY(enterAndDrop(data, at));
    }

    StoreFixture fx;
    ScriptedUi ui;
    qint64 alfa, beta, sotto, fondo, rossi;
    frmMain* main;
    frmGruppi* tree;
};

// Gestures on the group tree, as the window system delivers them to its viewport
// and to the tree: presses, moves and releases of the left and the right button
// (buttons held are tracked, as a hand holds them), double-clicks and keys. A
// place is "root", "alfa", "beta", "sotto", "fondo" (the middle of the node),
// "blank" (below every node), "arrow alfa" (the node's expand arrow), "bottom alfa"
// and "top beta" (the last and the first line of pixels of the node).
struct Hand {
    explicit Hand(Tree& t) : t(t), view(t.tree->TREE->viewport())
    {
        for (const qint64 group : {qint64(0), t.alfa, t.beta, t.sotto, t.fondo})
            rows[group] = t.fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(group));
    }
    QTreeWidgetItem* named(const QString& name) const
    {
        return t.node(name == u"root" ? 0 : name == u"alfa" ? t.alfa : name == u"beta" ? t.beta
                    : name == u"sotto" ? t.sotto : t.fondo);
    }
    QPoint place(const QString& where) const
    {
        QTreeWidget* tree = t.tree->TREE;
        if (where == u"blank")
            return {view->width() / 2, view->height() - 5};
        const QString kind = where.section(u' ', 0, 0);
        const QRect rect = tree->visualItemRect(named(where.section(u' ', -1)));
        if (kind == u"arrow")
            return {rect.left() - tree->indentation() / 2, rect.center().y()};
        if (kind == u"bottom")
            return {rect.center().x(), rect.bottom()};
        if (kind == u"top")
            return {rect.center().x(), rect.top()};
        return rect.center();
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, const QString& where, Qt::KeyboardModifiers keys = {})
    {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= button;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~button;
        const QPoint at = place(where);
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(view, &event);
    }
    // One step: "press", "release", "rpress", "rrelease", "ctrlpress",
    // "ctrlrelease", "move", "dblclick" followed by a place, "key" followed by a
    // key (Down, Up, Left, Right, Home, End, Space, CtrlSpace, Escape), or "gone"
    // and "back": the database file is moved away, so that every read fails, or
    // put back. The events that follow a step (a message told) run before the next.
    void step(const QString& text)
    {
        const QString verb = text.section(u' ', 0, 0);
        const QString away = t.fx.databasePath() + QStringLiteral(".away");
        if (verb == u"gone" && QFile::exists(t.fx.databasePath()))
            QVERIFY(QFile::rename(t.fx.databasePath(), away));
        else if (verb == u"back" && QFile::exists(away))
            QVERIFY(QFile::rename(away, t.fx.databasePath()));
        const QString where = text.section(u' ', 1);
        const Qt::KeyboardModifiers ctrl = verb.startsWith(u"ctrl") ? Qt::ControlModifier : Qt::NoModifier;
        if (verb == u"press" || verb == u"ctrlpress")
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, where, ctrl);
        else if (verb == u"release" || verb == u"ctrlrelease")
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, where, ctrl);
        else if (verb == u"rpress")
            mouse(QEvent::MouseButtonPress, Qt::RightButton, where);
        else if (verb == u"rrelease")
            mouse(QEvent::MouseButtonRelease, Qt::RightButton, where);
        else if (verb == u"move")
            mouse(QEvent::MouseMove, Qt::NoButton, where);
        else if (verb == u"dblclick") {
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, where);
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, where);
            mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, where);
            mouse(QEvent::MouseButtonRelease, Qt::LeftButton, where);
        } else if (verb == u"key") {
            static const QHash<QString, Qt::Key> keys{{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},
                {"Left", Qt::Key_Left}, {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home}, {"End", Qt::Key_End},
                {"Space", Qt::Key_Space}, {"CtrlSpace", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
            QTest::keyClick(t.tree->TREE, keys.value(where), where == u"CtrlSpace" ? Qt::ControlModifier
                                                                                    : Qt::NoModifier);
        }
        QCoreApplication::processEvents();
        // A popup the right button opened is closed again, as a click elsewhere does.
        for (const char* key : {"popMailing", "popMailingHead"})
            t.main->Dks->Commands().GetPopupMenu(QLatin1String(key))->menu()->hide();
    }
    // The group that the highlight, the tree's current item, the grid's rows and
    // the commands all name; otherwise what each of them names.
    QString oneGroup() const
    {
        QTreeWidget* tree = t.tree->TREE;
        const auto name = [](const QTreeWidgetItem* item) { return item ? item->text(0) : QStringLiteral("none"); };
        QTreeWidgetItem* current = tree->currentItem();
        const QList<QTreeWidgetItem*> highlighted = tree->selectedItems();
        const auto grid = t.main->Adodc->groupId();
        QTreeWidgetItem* shown = grid ? t.tree->node(GroupNodeKey::of(*grid)) : nullptr;
        const qint64 gridRows = grid ? rows.value(*grid, -1) : -1;
        QTreeWidgetItem* target = t.tree->node(SelectedGroupNode::key());
        if (current && highlighted == QList{current} && shown == current && target == current &&
            t.main->Adodc->rowCount() == gridRows)
            return current->text(0);
        QStringList lit;
        for (const QTreeWidgetItem* item : highlighted)
            lit << name(item);
        return QStringLiteral("highlight %1, current item %2, grid %3 (%4 of %5 rows), commands %6")
            .arg(lit.isEmpty() ? QStringLiteral("none") : lit.join(u','), name(current), name(shown))
            .arg(t.main->Adodc->rowCount())
            .arg(gridRows)
            .arg(name(target));
    }

    Tree& t;
    QWidget* view;
    QHash<qint64, qint64> rows; // recipients of each group
    Qt::MouseButtons held;
};

// The tree on the screen for gestures: two recipients in Beta and three in Sotto,
// so that each group's rows differ; Alfa clicked and open, so that Sotto shows.
void prepareGestures(Tree& t)
{
    for (const char* name : {"B1", "B2"})
        t.fx.addRecipient(t.beta, QLatin1String(name), QStringLiteral("b@x.it"));
    for (const char* name : {"S1", "S2", "S3"})
        t.fx.addRecipient(t.sotto, QLatin1String(name), QStringLiteral("s@x.it"));
    t.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.main));
    QTest::mouseClick(t.tree->TREE->viewport(), Qt::LeftButton, {},
                      t.tree->TREE->visualItemRect(t.node(t.alfa)).center());
    t.node(t.alfa)->setExpanded(true);
    // The blank area lies below every node.
    QWidget* view = t.tree->TREE->viewport();
    QVERIFY(!t.tree->TREE->itemAt(view->width() / 2, view->height() - 5));
}

// A database with both tables and one group.
QString otherDatabase(const StoreFixture& fx, const QString& group)
{
    const QString before = bGlobal::DatabasePath;
    const QString path = fx.home().addDatabase(QStringLiteral("altro.db"));
    bGlobal::UseDatabase(path);
    RecipientStore::addGroup(0, group);
    bGlobal::UseDatabase(before);
    return path;
}
}

class tst_frmGruppi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void emptyDatabaseShowsTheRootAlone();
    void subgroupsAreReadOnceOnClick();
    void aNewChildBeforeTheFirstClickIsNotShownTwice();
    void clickSelectsAndFillsTheGrid();
    void aClickThatCannotReadLeavesTheShownGroupSelected_data();
    void aClickThatCannotReadLeavesTheShownGroupSelected();
    void rename_data();
    void rename();
    void renameRefusedByTheDatabaseKeepsTheOldText();
    void rootCannotBeRenamed();
    void recipientDrop_data();
    void recipientDrop();
    void groupDrop_data();
    void groupDrop();
    void groupDropRefusedByTheDatabaseLeavesTheTree();
    void recipientDropThatFailsLeavesGridAndSelection_data();
    void recipientDropThatFailsLeavesGridAndSelection();
    void dropsFromAnotherProgramAreRefused_data();
    void dropsFromAnotherProgramAreRefused();
    void theSelectedGroupIsTheOneShown_data();
    void theSelectedGroupIsTheOneShown();
    void gesturesLeaveOneSelectedGroup_data();
    void gesturesLeaveOneSelectedGroup();
    void aRandomRunOfGesturesLeavesOneSelectedGroup();
    void rightButtonOpensThePopupOfTheSelectedGroup_data();
    void rightButtonOpensThePopupOfTheSelectedGroup();
    void mouseMoveShowsTheHelpLine();
    void startRecovery_data();
    void startRecovery();
    void cancelAtStartEndsBeforeTheEventLoop();
    void recoveryInsideACommandEndsTheEventLoop();
};

void tst_frmGruppi::emptyDatabaseShowsTheRootAlone()
{
    StoreFixture fx;
    ScriptedUi ui;
    frmGruppi* tree = WindowRegistry::get<frmMain>()->groupTree();
    QCOMPARE(tree->TREE->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->TREE->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Database Mailing"));
    QCOMPARE(root->childCount(), 0);
    QVERIFY(root->isExpanded());
    QVERIFY(ui.messages.isEmpty());
    WindowRegistry::closeAll();
}

void tst_frmGruppi::subgroupsAreReadOnceOnClick()
{
    Tree t;
    QVERIFY(t.children(t.alfa).isEmpty());
    t.click(t.alfa);
    QCOMPARE(t.children(t.alfa), QStringList{"Sotto"});
    // A group written by another hand after the read is not read again.
    t.fx.addGroup(t.alfa, QStringLiteral("Dopo"));
    t.click(t.alfa);
    QCOMPARE(t.children(t.alfa), QStringList{"Sotto"});
    t.click(t.sotto);
    QCOMPARE(t.children(t.sotto), QStringList{"Fondo"});
}

void tst_frmGruppi::aNewChildBeforeTheFirstClickIsNotShownTwice()
{
    Tree t;
    // A group is dropped on Alfa before Alfa was ever clicked: Alfa has one child
    // node, but its subgroups were not read.
    t.click(t.beta);
    t.drop(DragData::group(GroupNodeKey::of(t.beta)), t.alfa);
    QCOMPARE(t.children(t.alfa), (QStringList{"Sotto", "Beta"}));
    t.click(t.alfa);
    QCOMPARE(t.children(t.alfa), (QStringList{"Sotto", "Beta"}));
    QCOMPARE(RecipientStore::group(t.beta)->idUp, t.alfa);
}

void tst_frmGruppi::clickSelectsAndFillsTheGrid()
{
    Tree t;
    t.click(t.alfa);
    QCOMPARE(SelectedGroupNode::id(), t.alfa);
    QCOMPARE(t.tree->currentNodeKey(), GroupNodeKey::of(t.alfa));
    QCOMPARE(t.main->Adodc->rowCount(), 1);
    t.click(0);
    QCOMPARE(SelectedGroupNode::id(), 0);
    QCOMPARE(t.main->Adodc->rowCount(), 0);
}

void tst_frmGruppi::aClickThatCannotReadLeavesTheShownGroupSelected_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("readBefore"); // the clicked group's subgroups and rows were read before
    QTest::newRow("locked, a group never read") << "locked" << false;
    QTest::newRow("locked, a group read before") << "locked" << true;
    QTest::newRow("deleted, a group never read") << "deleted" << false;
    QTest::newRow("not a database, a group read before") << "text" << true;
}

// The selection and the grid always show the same group: a click whose reading
// fails is told and leaves both on the group shown, whose rows stay.
void tst_frmGruppi::aClickThatCannotReadLeavesTheShownGroupSelected()
{
    QFETCH(QString, failure);
    QFETCH(bool, readBefore);
    Tree t;
    t.main->show();
    const qint64 other = t.fx.addRecipient(t.sotto, QStringLiteral("Bruni"), QStringLiteral("b@x.it"), true);
    t.click(t.alfa);
    t.node(t.alfa)->setExpanded(true);
    if (readBefore) {
        t.click(t.sotto);
        t.click(t.alfa);
    }
    std::optional<DatabaseLock> lock;
    if (failure == u"locked") {
        lock.emplace(t.fx.databasePath());
        QVERIFY(lock->held());
    } else {
        QVERIFY(QFile::remove(t.fx.databasePath()));
        if (failure == u"text")
            t.fx.home().writeFile(QStringLiteral("data/data.db"), QByteArray("not a database\n").repeated(100));
    }
    // A click as the mouse gives it: the press moves the tree's selection first.
    QTest::mouseClick(t.tree->TREE->viewport(), Qt::LeftButton, {}, t.dropPoint(t.sotto));
    const QString told = t.toldFailure();
    QVERIFY2(told.startsWith(QStringLiteral("Impossibile completare l'operazione.\n")) &&
                 told.size() > QStringLiteral("Impossibile completare l'operazione.\n").size(),
             qPrintable(told));
    QCOMPARE(SelectedGroupNode::id(), t.alfa);
    QCOMPARE(t.tree->currentNodeKey(), GroupNodeKey::of(t.alfa));
    QCOMPARE(t.tree->TREE->currentItem(), t.node(t.alfa));
    QCOMPARE(t.tree->TREE->selectedItems(), QList<QTreeWidgetItem*>{t.node(t.alfa)});
    QCOMPARE(t.main->Adodc->groupId(), t.alfa);
    QCOMPARE(t.main->Adodc->rowCount(), 1);
    QCOMPARE(t.main->Adodc->recipient(0).id, t.rossi);
    if (!lock)
        return;
    // Once the database can be read, the same click shows the group.
    lock.reset();
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(t.tree->TREE->viewport(), Qt::LeftButton, {}, t.dropPoint(t.sotto));
    QCOMPARE(SelectedGroupNode::id(), t.sotto);
    QCOMPARE(t.main->Adodc->groupId(), t.sotto);
    QCOMPARE(t.main->Adodc->rowCount(), 1);
    QCOMPARE(t.main->Adodc->recipient(0).id, other);
    QCOMPARE(t.children(t.sotto), QStringList{"Fondo"});
    QCOMPARE(t.ui.messages.size(), 1);
}

void tst_frmGruppi::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("a name") << "Clienti" << "Clienti";
    QTest::newRow("an apostrophe") << "Dell'Orto" << "Dell'Orto";
    QTest::newRow("empty restores the old text") << "" << "Beta";
}

void tst_frmGruppi::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Tree t;
    t.click(t.beta);
    t.node(t.beta)->setText(0, typed); // as the label editor commits it
    QCOMPARE(t.node(t.beta)->text(0), stored);
    QCOMPARE(RecipientStore::group(t.beta)->nome, stored);
    QCOMPARE(RecipientStore::group(t.alfa)->nome, QStringLiteral("Alfa"));
}

void tst_frmGruppi::renameRefusedByTheDatabaseKeepsTheOldText()
{
    Tree t;
    t.fx.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tb_gruppi BEGIN SELECT RAISE(ABORT, 'no'); END"));
    t.node(t.beta)->setText(0, QStringLiteral("Nuovo"));
    QCOMPARE(t.node(t.beta)->text(0), QStringLiteral("Beta"));
    QCOMPARE(RecipientStore::group(t.beta)->nome, QStringLiteral("Beta"));
    QVERIFY(t.toldFailure().startsWith(QStringLiteral("Impossibile completare l'operazione.\nno")));
}

void tst_frmGruppi::rootCannotBeRenamed()
{
    Tree t;
    QVERIFY(!(t.node(0)->flags() & Qt::ItemIsEditable));
    t.node(0)->setText(0, QStringLiteral("Altro"));
    QCOMPARE(t.fx.count(QStringLiteral("tb_gruppi"), QStringLiteral("nome = 'Altro'")), 0);
}

void tst_frmGruppi::recipientDrop_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("moved");
    QTest::newRow("on a group") << "beta" << true;
    QTest::newRow("on the root") << "root" << true;
    QTest::newRow("where no node lies") << "none" << false;
    QTest::newRow("on a subgroup never clicked") << "sotto" << true;
}

void tst_frmGruppi::recipientDrop()
{
    QFETCH(QString, target);
    QFETCH(bool, moved);
    Tree t;
    t.click(t.alfa);
    std::optional<qint64> group;
    if (target == u"beta")
        group = t.beta;
    else if (target == u"root")
        group = 0;
    else if (target == u"sotto")
        group = t.sotto;
    t.node(t.alfa)->setExpanded(true);
    t.drop(DragData::recipient(t.rossi), group);
    const qint64 now = RecipientStore::recipient(t.rossi)->idGrp;
    QCOMPARE(now, moved ? *group : t.alfa);
    QCOMPARE(SelectedGroupNode::id(), moved ? *group : t.alfa);
    // The grid shows the selected group, the moved recipient among its rows.
    QCOMPARE(t.main->Adodc->groupId(), SelectedGroupNode::id());
    QCOMPARE(t.main->Adodc->rowCount(), 1);
    QCOMPARE(t.main->Adodc->recipient(0).id, t.rossi);
    QCOMPARE(t.tree->currentNodeKey(), GroupNodeKey::of(t.alfa));
}

void tst_frmGruppi::groupDrop_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target");
    QTest::addColumn<qint64>("parentAfter"); // -1: the parent before
    QTest::newRow("onto another group") << "beta" << "alfa" << qint64(-2);
    QTest::newRow("onto the root") << "sotto" << "root" << qint64(0);
    QTest::newRow("onto itself") << "alfa" << "alfa" << qint64(-1);
    QTest::newRow("onto its child") << "alfa" << "sotto" << qint64(-1);
    QTest::newRow("onto its grandchild") << "alfa" << "fondo" << qint64(-1);
    QTest::newRow("the root onto a group") << "root" << "beta" << qint64(-1);
    QTest::newRow("where no node lies") << "beta" << "none" << qint64(-1);
}

void tst_frmGruppi::groupDrop()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(qint64, parentAfter);
    Tree t;
    t.click(t.alfa);
    t.click(t.sotto);
    t.node(t.alfa)->setExpanded(true);
    t.node(t.sotto)->setExpanded(true);
    const auto id = [&](const QString& name) -> std::optional<qint64> {
        if (name == u"alfa")
            return t.alfa;
        if (name == u"beta")
            return t.beta;
        if (name == u"sotto")
            return t.sotto;
        if (name == u"fondo")
            return t.fondo;
        if (name == u"root")
            return 0;
        return std::nullopt;
    };
    const qint64 moving = *id(dragged);
    const qint64 parentBefore = moving == 0 ? 0 : RecipientStore::group(moving)->idUp;
    QTreeWidgetItem* parentNodeBefore = t.node(moving)->parent();
    if (parentAfter == -2)
        parentAfter = *id(target);
    t.drop(DragData::group(GroupNodeKey::of(moving)), id(target));

    const qint64 expected = parentAfter == -1 ? parentBefore : parentAfter;
    if (moving != 0) {
        QCOMPARE(RecipientStore::group(moving)->idUp, expected);
        QCOMPARE(t.node(moving)->parent(), parentAfter == -1 ? parentNodeBefore : t.node(expected));
    }
    QCOMPARE(t.node(0)->parent(), nullptr);
    // Every group is in the tree once.
    for (const qint64 group : {t.alfa, t.beta, t.sotto}) {
        int seen = 0;
        for (QTreeWidgetItemIterator it(t.tree->TREE); *it; ++it)
            seen += (*it)->text(0) == RecipientStore::group(group)->nome ? 1 : 0;
        QCOMPARE(seen, 1);
    }
}

void tst_frmGruppi::groupDropRefusedByTheDatabaseLeavesTheTree()
{
    Tree t;
    t.fx.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON tb_gruppi BEGIN SELECT RAISE(ABORT, 'no'); END"));
    t.drop(DragData::group(GroupNodeKey::of(t.beta)), t.alfa);
    QCOMPARE(RecipientStore::group(t.beta)->idUp, 0);
    QCOMPARE(t.node(t.beta)->parent(), t.node(0));
    // The target's subgroups were read all the same.
    QCOMPARE(t.children(t.alfa), QStringList{"Sotto"});
    QVERIFY(t.toldFailure().startsWith(QStringLiteral("Impossibile completare l'operazione.\nno")));
}

void tst_frmGruppi::recipientDropThatFailsLeavesGridAndSelection_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason"); // %1 stands for the database file
    QTest::newRow("a recipient deleted meanwhile") << "deleted" << "Il destinatario non è più presente nel database.";
    QTest::newRow("the database gone") << "gone" << "Impossibile trovare il file '%1'.";
    QTest::newRow("the group dropped on deleted meanwhile") << "group" << "Il gruppo non è più presente nel database.";
}

void tst_frmGruppi::recipientDropThatFailsLeavesGridAndSelection()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    Tree t;
    t.click(t.alfa);
    if (failure == u"deleted")
        t.fx.exec(QStringLiteral("DELETE FROM tb_destinatari WHERE id = ?"), {t.rossi});
    else if (failure == u"group")
        t.fx.exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {t.beta});
    else
        QVERIFY(QFile::remove(t.fx.databasePath()));
    t.drop(DragData::recipient(t.rossi), t.beta);
    QCOMPARE(t.toldFailure(), QStringLiteral("Impossibile completare l'operazione.\n") + reason.arg(t.fx.databasePath()));
    QCOMPARE(SelectedGroupNode::id(), t.alfa);
    QCOMPARE(t.tree->TREE->currentItem(), t.node(t.alfa));
    QCOMPARE(t.main->Adodc->groupId(), t.alfa);
    QCOMPARE(t.main->Adodc->rowCount(), 1);
    if (failure == u"deleted")
        QCOMPARE(t.fx.count(QStringLiteral("tb_destinatari")), 0);
    if (failure == u"group")
        QCOMPARE(RecipientStore::recipient(t.rossi)->idGrp, t.alfa);
}

void tst_frmGruppi::dropsFromAnotherProgramAreRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("run"); // the mark of the run that dragged; empty: none
    QTest::newRow("a recipient row, no mark") << DragData::RecipientFormat << QByteArray();
    QTest::newRow("a group node, no mark") << DragData::GroupFormat << QByteArray();
    QTest::newRow("a recipient row of another run") << DragData::RecipientFormat << QByteArray(16, 'x');
    QTest::newRow("a group node of another run") << DragData::GroupFormat << QByteArray(16, 'x');
}

// A drag from another running instance carries ids of another database: the tree
// does not take it, and nothing moves.
void tst_frmGruppi::dropsFromAnotherProgramAreRefused()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, run);
    Tree t;
    t.click(t.alfa);
    QMimeData data;
    data.setData(format, format == DragData::RecipientFormat ? QByteArray::number(t.rossi)
                                                              : GroupNodeKey::of(t.beta).toUtf8());
    if (!run.isEmpty())
        data.setData(DragData::RunFormat, run);
    QVERIFY(!t.enterAndDrop(&data, t.dropPoint(t.alfa)));
    QCOMPARE(RecipientStore::recipient(t.rossi)->idGrp, t.alfa);
    QCOMPARE(RecipientStore::group(t.beta)->idUp, 0);
    QCOMPARE(t.node(t.beta)->parent(), t.node(0));
    QCOMPARE(SelectedGroupNode::id(), t.alfa);
}

void tst_frmGruppi::theSelectedGroupIsTheOneShown_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("selected");
    QTest::newRow("arrow down") << "down" << "sotto";
    QTest::newRow("arrow up") << "up" << "root";
    QTest::newRow("collapsing the parent") << "collapse" << "alfa";
    QTest::newRow("the press that starts a drag") << "press" << "beta";
    QTest::newRow("a group dropped on a collapsed group") << "drop" << "beta";
    QTest::newRow("a recipient dropped on a group") << "row" << "beta";
}

// Whatever moved it, the group shown as selected is the group the commands act
// on, and it is never hidden.
void tst_frmGruppi::theSelectedGroupIsTheOneShown()
{
    QFETCH(QString, step);
    QFETCH(QString, selected);
    Tree t;
    t.main->show();
    QTreeWidget* tree = t.tree->TREE;
    t.click(t.alfa);
    t.node(t.alfa)->setExpanded(true);
    if (step == u"collapse")
        t.click(t.sotto);
    if (step == u"down" || step == u"up") {
        tree->setFocus();
        QTest::keyClick(tree, step == u"down" ? Qt::Key_Down : Qt::Key_Up);
    } else if (step == u"collapse") {
        t.node(t.alfa)->setExpanded(false);
    } else if (step == u"press") {
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, t.dropPoint(t.beta));
    } else if (step == u"drop") {
        t.click(t.beta);
        t.node(t.alfa)->setExpanded(false);
        t.drop(DragData::group(GroupNodeKey::of(t.beta)), t.alfa);
    } else if (step == u"row") {
        t.drop(DragData::recipient(t.rossi), t.beta);
    }
    const qint64 expected = selected == u"root" ? 0 : selected == u"alfa" ? t.alfa
                          : selected == u"sotto"  ? t.sotto : t.beta;
    QCOMPARE(SelectedGroupNode::id(), expected);
    QTreeWidgetItem* shown = tree->currentItem();
    QVERIFY(shown);
    QCOMPARE(shown, t.node(expected));
    QVERIFY(shown->isSelected());
    QCOMPARE(tree->selectedItems().size(), 1);
    for (QTreeWidgetItem* up = shown->parent(); up; up = up->parent())
        QVERIFY(up->isExpanded());
    // The grid shows the selected group.
    QCOMPARE(t.main->Adodc->groupId(), expected);
    if (step == u"press")
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, t.dropPoint(t.beta));
}

void tst_frmGruppi::gesturesLeaveOneSelectedGroup_data()
{
    QTest::addColumn<QString>("gesture"); // steps of Hand, split by ';'
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("told"); // messages told
    QTest::newRow("a click on another group") << "press beta; release beta" << "Beta" << 0;
    QTest::newRow("a press on the blank area released on a group")
        << "press blank; move beta; release beta" << "Beta" << 0;
    QTest::newRow("a press on the blank area moved over a group and released there")
        << "press blank; move beta; move blank; release blank" << "Alfa" << 0;
    QTest::newRow("a press on a group released on the blank area")
        << "press beta; move blank; release blank" << "Beta" << 0;
    QTest::newRow("a press on the root released on a group")
        << "press root; move beta; release beta" << "Database Mailing" << 0;
    QTest::newRow("a press on the blank area released on the root")
        << "press blank; move root; release root" << "Database Mailing" << 0;
    QTest::newRow("a press on an expand arrow released on a group")
        << "press arrow alfa; move beta; release beta" << "Alfa" << 0;
    QTest::newRow("a press on the selected group released on the next one")
        << "press bottom alfa; move top sotto; release top sotto" << "Sotto" << 0;
    QTest::newRow("a right click during a press on the blank area")
        << "press blank; rpress sotto; rrelease sotto; move beta; move blank; release blank" << "Alfa" << 0;
    QTest::newRow("a right click during a press on a group")
        << "press beta; rpress sotto; rrelease sotto; move top sotto; release top sotto" << "Beta" << 0;
    QTest::newRow("a ctrl-click on the selected group") << "ctrlpress alfa; ctrlrelease alfa" << "Alfa" << 0;
    QTest::newRow("Escape during a drag") << "press beta; move alfa; key Escape; release alfa" << "Beta" << 0;
    QTest::newRow("a double-click on a group") << "dblclick beta" << "Beta" << 0;
    QTest::newRow("a double-click on the blank area") << "dblclick blank" << "Alfa" << 0;
    QTest::newRow("arrow keys") << "key Down; key Down; key Up" << "Sotto" << 0;
    QTest::newRow("Home and End") << "key End; key Home" << "Database Mailing" << 0;
    QTest::newRow("ctrl and space on the selected group") << "key CtrlSpace" << "Alfa" << 0;
    QTest::newRow("a press told as failed") << "gone; press beta; release beta; back" << "Alfa" << 1;
    QTest::newRow("a release on a group told as failed")
        << "gone; press blank; move beta; release beta; back" << "Alfa" << 1;
    QTest::newRow("an arrow key told as failed") << "gone; key Down; back" << "Alfa" << 1;
    QTest::newRow("a click after a press told as failed")
        << "gone; press beta; release beta; back; press beta; release beta" << "Beta" << 1;
}

// The group highlighted, the tree's current item, the grid's rows and the group
// the commands act on are one group, after each event of any gesture; a gesture
// that selects no group leaves it as it was.
void tst_frmGruppi::gesturesLeaveOneSelectedGroup()
{
    QFETCH(QString, gesture);
    QFETCH(QString, selected);
    QFETCH(int, told);
    Tree t;
    prepareGestures(t);
    if (QTest::currentTestFailed())
        return;
    Hand hand(t);
    QCOMPARE(hand.oneGroup(), QStringLiteral("Alfa"));
    const QStringList steps = gesture.split(u';');
    for (int i = 0; i < steps.size(); ++i) {
        hand.step(steps[i].trimmed());
        const QString now = hand.oneGroup();
        QVERIFY2(!now.startsWith(u"highlight "), qPrintable(QStringLiteral("after \"%1\": %2")
                                                               .arg(steps.mid(0, i + 1).join(u';'), now)));
    }
    QCOMPARE(hand.oneGroup(), selected);
    QCOMPARE(t.ui.messages.size(), told);
}

// Random gestures, each event checked as above. The run's seed is told when it
// fails; CORVENA_GESTURE_SEED runs that sequence again.
void tst_frmGruppi::aRandomRunOfGesturesLeavesOneSelectedGroup()
{
    const quint32 seed = qEnvironmentVariableIsSet("CORVENA_GESTURE_SEED")
                             ? quint32(qEnvironmentVariable("CORVENA_GESTURE_SEED").toUInt())
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    Tree t;
    prepareGestures(t);
    if (QTest::currentTestFailed())
        return;
    Hand hand(t);
    const QStringList verbs{"press", "press", "release", "release", "move", "move", "move", "rpress", "rrelease",
                            "ctrlpress", "ctrlrelease", "dblclick", "key", "key", "key", "back", "back", "gone"};
    const QStringList keys{"Down", "Up", "Left", "Right", "Home", "End", "Space", "CtrlSpace", "Escape"};
    const QStringList kinds{"", "", "arrow ", "top ", "bottom "};
    QStringList done;
    for (int i = 0; i < 300; ++i) {
        const QString verb = verbs[random.bounded(verbs.size())];
        QString step = verb;
        if (verb == u"key") {
            step += u' ' + keys[random.bounded(keys.size())];
        } else if (verb != u"gone" && verb != u"back") {
            QStringList places{QStringLiteral("blank")};
            for (const char* name : {"root", "alfa", "beta", "sotto", "fondo"}) {
                QTreeWidgetItem* item = hand.named(QLatin1String(name));
                if (item && !t.tree->TREE->visualItemRect(item).isEmpty())
                    places << kinds[random.bounded(kinds.size())] + QLatin1String(name);
            }
            step += u' ' + places[random.bounded(places.size())];
        }
        done << step;
        hand.step(step);
        const QString now = hand.oneGroup();
        if (now.startsWith(u"highlight "))
            QFAIL(qPrintable(QStringLiteral("seed %1, after \"%2\": %3").arg(seed).arg(done.join(u';'), now)));
    }
}

void tst_frmGruppi::rightButtonOpensThePopupOfTheSelectedGroup_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("popup");
    QTest::newRow("a group") << "beta" << "popMailing";
    QTest::newRow("the root") << "root" << "popMailingHead";
    QTest::newRow("none") << "none" << "";
}

void tst_frmGruppi::rightButtonOpensThePopupOfTheSelectedGroup()
{
    QFETCH(QString, selected);
    QFETCH(QString, popup);
    Tree t;
    t.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.main));
    if (selected != u"none") {
        const qint64 group = selected == u"beta" ? t.beta : 0;
        const QPoint at = t.tree->TREE->visualItemRect(t.node(group)).center();
        QTest::mouseClick(t.tree->TREE->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(SelectedGroupNode::id(), group);
    }
    QTreeWidgetItem* current = t.tree->TREE->currentItem();
    // The right button on another node opens the popup of the selected group and
    // leaves the highlight where it was.
    QTest::mouseClick(t.tree->TREE->viewport(), Qt::RightButton, {},
                      t.tree->TREE->visualItemRect(t.node(t.alfa)).center());
    QCOMPARE(t.tree->TREE->currentItem(), current);
    for (const char* key : {"popMailing", "popMailingHead"}) {
        QMenu* menu = t.main->Dks->Commands().GetPopupMenu(QLatin1String(key))->menu();
        QCOMPARE(menu->isVisible(), popup == QLatin1String(key));
        menu->hide();
    }
}

void tst_frmGruppi::mouseMoveShowsTheHelpLine()
{
    Tree t;
    t.main->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.main));
    QMouseEvent move(QEvent::MouseMove, QPointF(12, 14), t.tree->TREE->viewport()->mapToGlobal(QPointF(12, 14)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(t.tree->TREE->viewport(), &move);
    QCOMPARE(t.main->Dks->Commands().GetStatic(QStringLiteral("stcHelp"))->text(), QStringLiteral("Mailing List"));
}

void tst_frmGruppi::startRecovery_data()
{
    QTest::addColumn<QString>("stored"); // the database named by the settings
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QStringList>("messages");
    const QString first = QStringLiteral("Impossibile trovare il database.\nCaricare un'altro database prima di continuare.");
    const QString cancelled = QStringLiteral("Si è scelto di non continuare.\nImpossibile utilizzare il programma "
                                             "senza un Database valido.");
    QTest::newRow("a valid file") << "missing" << "valid" << false << QStringList{first};
    QTest::newRow("cancel") << "missing" << "cancel" << true << QStringList{first, cancelled};
    QTest::newRow("not a database") << "missing" << "text" << true << QStringList{first, "Formato file errato"};
    QTest::newRow("a database without tb_gruppi") << "missing" << "partial" << true
                                                  << QStringList{first, "Formato file errato"};
    QTest::newRow("a folder in place of the database") << "folder" << "valid" << false << QStringList{first};
    // A file that is there is not called missing: the database's reason is told.
    QTest::newRow("locked by another program")
        << "locked" << "valid" << false
        << QStringList{"Impossibile leggere il database: database is locked Unable to execute statement\n"
                       "Caricare un'altro database prima di continuare."};
    QTest::newRow("a stored file that is not a database, then cancel")
        << "text" << "cancel" << true
        << QStringList{"Impossibile leggere il database: file is not a database Unable to execute statement\n"
                       "Caricare un'altro database prima di continuare.",
                       cancelled};
}

void tst_frmGruppi::startRecovery()
{
    QFETCH(QString, stored);
    QFETCH(QString, choice);
    QFETCH(bool, ends);
    QFETCH(QStringList, messages);
    StoreFixture fx;
    ScriptedUi ui;
    bVAR::MailingOpen = QStringLiteral("Apri database");
    const QString settings = QStringLiteral("data/pathDBase.imp");
    fx.home().writeFile(settings, "[Path dabatase Ostrel]\r\nXXX\r\n");
    QString chosen = fx.home().path() + QStringLiteral("scelto.db");
    if (choice == u"valid") {
        chosen = otherDatabase(fx, QStringLiteral("Gamma"));
    } else if (choice == u"text") {
        fx.home().writeFile(QStringLiteral("scelto.db"), "testo");
    } else if (choice == u"partial") {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("partial"));
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE tb_destinatari (id INTEGER)")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("partial"));
    }
    if (choice != u"cancel")
        ui.fileNames << chosen;
    std::optional<DatabaseLock> locker;
    if (stored == u"missing") {
        bGlobal::UseDatabase(fx.home().path() + QStringLiteral("manca.db"));
    } else if (stored == u"folder") {
        QVERIFY(QDir(fx.home().path()).mkdir(QStringLiteral("cartella.db")));
        bGlobal::UseDatabase(fx.home().path() + QStringLiteral("cartella.db"));
    } else if (stored == u"text") {
        fx.home().writeFile(QStringLiteral("guasto.db"), "testo");
        bGlobal::UseDatabase(fx.home().path() + QStringLiteral("guasto.db"));
    } else {
        locker.emplace(fx.databasePath());
        QVERIFY(locker->held());
    }

    if (ends) {
        QVERIFY_THROWS_EXCEPTION(ProgramEnd, WindowRegistry::get<frmMain>());
        QCOMPARE(fx.home().readFile(settings), QByteArray("[Path dabatase Ostrel]\r\nXXX\r\n"));
    } else {
        frmMain* main = WindowRegistry::get<frmMain>();
        QCOMPARE(main->groupTree()->node(GroupNodeKey::of(0))->child(0)->text(0), QStringLiteral("Gamma"));
        QCOMPARE(bGlobal::DatabasePath, chosen);
        QCOMPARE(fx.home().readFile(settings), "[Path dabatase Ostrel]\r\n" + chosen.toUtf8() + "\r\n");
    }
    locker.reset();
    QCOMPARE(ui.messages.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        QCOMPARE(ui.messages[i].text, messages[i]);
        QCOMPARE(ui.messages[i].title, QStringLiteral("Attenzione"));
        QCOMPARE(ui.messages[i].icon,
                 messages[i] == u"Formato file errato" ? MessageBox::Icon::Information : MessageBox::Icon::Critical);
    }
    QCOMPARE(ui.fileDialogs.size(), 1);
    QCOMPARE(ui.fileDialogs[0].title, bVAR::MailingOpen);
    QVERIFY(!Pointer::isBusy());
    WindowRegistry::closeAll();
    SelectedGroupNode::reset();
}

void tst_frmGruppi::cancelAtStartEndsBeforeTheEventLoop()
{
    TestHome home;
    ScriptedUi ui;
    home.writeFile(QStringLiteral("data/pathDBase.imp"), "[Path dabatase Ostrel]\r\n/nessuna/cartella/manca.db\r\n");
    QVERIFY(!bMain::Main());
    QCOMPARE(ui.messages.size(), 2);
    QCOMPARE(ui.fileDialogs.size(), 1);
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmMain")));
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmSplash")));
    QVERIFY(!Pointer::isBusy());
    QVERIFY(!Guard::endRequested());
}

void tst_frmGruppi::recoveryInsideACommandEndsTheEventLoop()
{
    Tree t;
    t.click(t.alfa);
    // The database in use disappears; the user asks for another one and cancels,
    // so the groups are read again from the missing file: the recovery runs inside
    // the command and its cancel ends the program.
    QVERIFY(QFile::remove(t.fx.databasePath()));
    t.ui.answers << Answer::Yes;
    QTimer::singleShot(0, t.main, [&] {
        t.main->Dks->Commands().GetToolButton(QStringLiteral("cmdMailingApri"))->action()->trigger();
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(Guard::endRequested());
    QCOMPARE(t.ui.fileDialogs.size(), 2);
    QCOMPARE(t.ui.messages.size(), 3);
    QVERIFY(t.ui.messages[2].text.startsWith(u"Si è scelto di non continuare."));
}

QTEST_MAIN(tst_frmGruppi)
#include "tst_frmGruppi.moc"
