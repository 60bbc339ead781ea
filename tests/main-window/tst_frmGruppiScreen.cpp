// The group tree on a real X server (Xvfb with openbox) under a real mouse. A drag
// of a group ends inside the drag's own event loop, which takes the release that
// ends it; a message shown between a press and its release takes that release too.
// Offscreen tests cannot see this: only the window system's own input goes there.
// Whatever ended the drag, the next click is a plain click; and a hand that does
// not quite click (pressed off the nodes, released on one) leaves one group: the
// group highlighted, the rows of the grid and the group the popup's commands act
// on are one and the same.
#include "DatabaseLock.h"
#include "DockingFrame.h"
#include "GroupNodeKey.h"
#include "MessageBox.h"
#include "RealMouse.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "ScriptedUi.h"
#include "SelectedGroupNode.h"
#include "StoreFixture.h"
#include "VirtualDisplay.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "frmGruppi.h"
#include "frmMain.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QMap>
#include <QTreeWidget>
#include <optional>

namespace {
using Answer = MessageBox::Answer;
constexpr int kStateMilliseconds = 20000;

// Counts the drags that ended over a widget, dropped or left.
class DragEnds : public QObject {
public:
    explicit DragEnds(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Drop || event->type() == QEvent::DragLeave)
            ++count;
        return false;
    }
};

// The main window on the screen, over the groups a test writes first (open()).
struct Screen {
    ~Screen()
    {
        WindowRegistry::closeAll();
        SelectedGroupNode::reset();
    }
    void open()
    {
        main = WindowRegistry::get<frmMain>();
        tree = main->groupTree();
        main->show();
    }
    QTreeWidgetItem* node(qint64 group) const { return tree->node(GroupNodeKey::of(group)); }
    // The middle of a group's node on the screen.
    QPoint at(qint64 group) const
    {
        return tree->TREE->viewport()->mapToGlobal(tree->TREE->visualItemRect(node(group)).center());
    }
    // The arrow that opens a group's node, on the screen.
    QPoint arrow(qint64 group) const
    {
        const QRect label = tree->TREE->visualItemRect(node(group));
        return tree->TREE->viewport()->mapToGlobal(
            QPoint(label.left() - tree->TREE->indentation() / 2, label.center().y()));
    }
    // A point of the tree below every node.
    QPoint nowhere() const
    {
        QWidget* viewport = tree->TREE->viewport();
        return viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() - 10));
    }
    // Plays the gesture and waits until the program has taken its last release.
    QString play(RealMouse& gesture)
    {
        const QString failed = gesture.run();
        if (!failed.isEmpty())
            return failed;
        if (!QTest::qWaitFor([] { return QGuiApplication::mouseButtons() == Qt::NoButton; }, kStateMilliseconds))
            return QStringLiteral("the release did not reach the program");
        return {};
    }
    // A click on the group's node, told as failed (the database is locked): the
    // message box, modal, comes up while the button is still down and takes its
    // release; then the box is closed.
    QString failedClick(qint64 group)
    {
        DatabaseLock lock(fx.databasePath());
        if (!lock.held())
            return QStringLiteral("the lock is not held");
        QString failed = QStringLiteral("no message came up");
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, main, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            poll.stop();
            failed = QTest::qWaitForWindowExposed(box) ? play(RealMouse().release())
                                                       : QStringLiteral("the message was not shown");
            box->close();
        });
        MessageBox::setBackend(nullptr);
        poll.start();
        QString pressed = RealMouse().press(at(group)).run();
        if (pressed.isEmpty() && !QTest::qWaitFor([&] { return !poll.isActive(); }, kStateMilliseconds))
            pressed = failed;
        poll.stop();
        MessageBox::setBackend(&ui);
        return pressed.isEmpty() ? failed : pressed;
    }
    // Runs a command of the popup that the right button opens on the group's node,
    // picked from the popup with the mouse.
    QString popupCommand(qint64 group, const char* key)
    {
        const QString failed = play(RealMouse().click(at(group), 3));
        if (!failed.isEmpty())
            return failed;
        QMenu* menu = main->Dks->Commands().GetPopupMenu(QStringLiteral("popMailing"))->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, kStateMilliseconds) ||
            !QTest::qWaitForWindowExposed(menu))
            return QStringLiteral("the popup did not open");
        QAction* command = main->Dks->Commands().Item(QLatin1String(key))->action();
        return play(RealMouse().click(menu->mapToGlobal(menu->actionGeometry(command).center())));
    }

    StoreFixture fx;
    ScriptedUi ui;
    frmMain* main = nullptr;
    frmGruppi* tree = nullptr;
};

// Groups Clienti (2 recipients), Fornitori (3) with its subgroup Milano (1), Vuoto
// (none).
struct DragScreen : Screen {
    DragScreen()
    {
        clienti = fx.addGroup(0, QStringLiteral("Clienti"));
        fornitori = fx.addGroup(0, QStringLiteral("Fornitori"));
        milano = fx.addGroup(fornitori, QStringLiteral("Milano"));
        vuoto = fx.addGroup(0, QStringLiteral("Vuoto"));
        for (const char* name : {"C1", "C2"})
            fx.addRecipient(clienti, QLatin1String(name), QStringLiteral("c@x.it"), true);
        for (const char* name : {"F1", "F2", "F3"})
            fx.addRecipient(fornitori, QLatin1String(name), QStringLiteral("f@x.it"), true);
        fx.addRecipient(milano, QStringLiteral("M1"), QStringLiteral("m@x.it"), true);
        open();
    }
    qint64 id(const QString& name) const
    {
        return name == u"clienti" ? clienti : name == u"fornitori" ? fornitori : name == u"milano" ? milano : vuoto;
    }
    qint64 clienti, fornitori, milano, vuoto;
};

// Six top-level groups of 12 recipients each.
struct SixGroups : Screen {
    SixGroups()
    {
        for (const char* name : {"Alfa", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}) {
            const qint64 group = fx.addGroup(0, QLatin1String(name));
            groups.insert(QLatin1String(name), group);
            for (int i = 1; i <= 12; ++i)
                fx.addRecipient(group, QLatin1String(name) + QString::number(i), QStringLiteral("r@x.it"));
        }
        open();
    }
    qint64 recipients(qint64 group) const
    {
        return fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(group));
    }
    QMap<QString, qint64> groups;
};
}

class tst_frmGruppiScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void theClickAfterADragIsAPlainClick_data();
    void theClickAfterADragIsAPlainClick();
    void theGroupHighlightedIsTheGroupDeleted_data();
    void theGroupHighlightedIsTheGroupDeleted();
};

void tst_frmGruppiScreen::theClickAfterADragIsAPlainClick_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("target"); // a group, or "nowhere": below every node
    QTest::addColumn<QString>("ending"); // "drop", "escape", "locked", "deleted", "failed click first"
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("moved");
    QTest::newRow("dropped on its own subgroup") << "fornitori" << "milano" << "drop" << "vuoto" << false;
    QTest::newRow("dropped where no node lies") << "fornitori" << "nowhere" << "drop" << "vuoto" << false;
    QTest::newRow("moved onto another group") << "vuoto" << "clienti" << "drop" << "milano" << true;
    QTest::newRow("cancelled with Escape") << "fornitori" << "clienti" << "escape" << "vuoto" << false;
    QTest::newRow("refused by the locked database") << "fornitori" << "clienti" << "locked" << "vuoto" << false;
    QTest::newRow("dropped on a group another program deleted")
        << "fornitori" << "clienti" << "deleted" << "vuoto" << false;
    QTest::newRow("after a click told as failed") << "fornitori" << "milano" << "failed click first" << "vuoto"
                                                  << false;
}

void tst_frmGruppiScreen::theClickAfterADragIsAPlainClick()
{
    QFETCH(QString, dragged);
    QFETCH(QString, target);
    QFETCH(QString, ending);
    QFETCH(QString, clicked);
    QFETCH(bool, moved);
    DragScreen s;
    QVERIFY(QTest::qWaitForWindowExposed(s.main));
    QVERIFY(QTest::qWaitForWindowActive(s.main));
    // Fornitori clicked, then its arrow, so that Milano shows.
    QCOMPARE(s.play(RealMouse().click(s.at(s.fornitori))), QString());
    QTRY_COMPARE_WITH_TIMEOUT(SelectedGroupNode::id(), s.fornitori, kStateMilliseconds);
    QCOMPARE(s.play(RealMouse().click(s.arrow(s.fornitori))), QString());
    QTRY_VERIFY_WITH_TIMEOUT(s.node(s.fornitori)->isExpanded(), kStateMilliseconds);
    if (ending == u"failed click first") {
        QCOMPARE(s.failedClick(s.clienti), QString());
        QCOMPARE(SelectedGroupNode::id(), s.fornitori);
    }

    const qint64 group = s.id(dragged);
    const qint64 parentBefore = RecipientStore::group(group)->idUp;
    const QPoint to = target == u"nowhere" ? s.nowhere() : s.at(s.id(target));
    std::optional<DatabaseLock> lock;
    if (ending == u"locked") {
        lock.emplace(s.fx.databasePath());
        QVERIFY(lock->held());
    } else if (ending == u"deleted") {
        s.fx.exec(QStringLiteral("DELETE FROM tb_gruppi WHERE id = ?"), {s.id(target)});
    }
    DragEnds ends(s.tree->TREE->viewport());
    QCOMPARE(s.play(RealMouse().drag(s.at(group), to, ending == u"escape")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(ends.count > 0, kStateMilliseconds);
    if (ending == u"locked" || ending == u"deleted") {
        // The failed drop is told once.
        QTRY_COMPARE_WITH_TIMEOUT(s.ui.messages.size(), 1, kStateMilliseconds);
        QVERIFY(s.ui.messages[0].text.startsWith(QStringLiteral("Impossibile completare l'operazione.\n")));
    }
    lock.reset();
    QCOMPARE(RecipientStore::group(group)->idUp, moved ? s.id(target) : parentBefore);

    // The next click is a plain click.
    const qint64 click = s.id(clicked);
    QCOMPARE(s.play(RealMouse().click(s.at(click))), QString());
    QTRY_COMPARE_WITH_TIMEOUT(SelectedGroupNode::id(), click, kStateMilliseconds);
    QCOMPARE(s.tree->TREE->currentItem(), s.node(click));
    QCOMPARE(s.tree->TREE->selectedItems(), QList<QTreeWidgetItem*>{s.node(click)});
    QCOMPARE(s.main->Adodc->groupId(), click);
    const qint64 rows = s.fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(click));
    QCOMPARE(s.main->Adodc->rowCount(), rows);
    // The popup's commands act on it: emptying it deletes its recipients, no others.
    const qint64 all = s.fx.count(QStringLiteral("tb_destinatari"));
    const qsizetype told = s.ui.messages.size();
    s.ui.answers << Answer::Yes;
    QCOMPARE(s.popupCommand(click, "cmdPopMailingSvuotaCartella"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(s.ui.messages.size(), told + 1, kStateMilliseconds);
    QCOMPARE(s.ui.messages.last().text.section(u'\n', 0, 0), QStringLiteral("Sicuro di voler svuotare questa cartella?"));
    QTRY_COMPARE_WITH_TIMEOUT(s.fx.count(QStringLiteral("tb_destinatari")), all - rows, kStateMilliseconds);
    QCOMPARE(s.fx.count(QStringLiteral("tb_destinatari"), QStringLiteral("id_grp = %1").arg(click)), 0);
}

void tst_frmGruppiScreen::theGroupHighlightedIsTheGroupDeleted_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("highlighted");
    QTest::newRow("pressed below the last group, released 11 px up on it") << "onto the last" << "Zeta";
    QTest::newRow("pressed below the last group, moved over every group, released below them")
        << "over all" << "Delta";
    QTest::newRow("pressed on the selected group's last line, released on the next group")
        << "onto the next" << "Epsilon";
}

// Delta clicked, then a hand that does not quite click: whatever group ends up
// highlighted is the group the commands act on. "Elimina cartella" picked from the
// popup of the highlighted group deletes that group and its recipients, no other.
void tst_frmGruppiScreen::theGroupHighlightedIsTheGroupDeleted()
{
    QFETCH(QString, gesture);
    QFETCH(QString, highlighted);
    SixGroups s;
    QVERIFY(QTest::qWaitForWindowExposed(s.main));
    QVERIFY(QTest::qWaitForWindowActive(s.main));
    const qint64 delta = s.groups.value(QStringLiteral("Delta"));
    QCOMPARE(s.play(RealMouse().click(s.at(delta))), QString());
    QTRY_COMPARE_WITH_TIMEOUT(s.main->Adodc->groupId(), delta, kStateMilliseconds);
    QCOMPARE(s.main->Adodc->rowCount(), 12);

    QTreeWidget* view = s.tree->TREE;
    const auto onScreen = [view](QPoint at) { return view->viewport()->mapToGlobal(at); };
    const QRect last = view->visualItemRect(s.node(s.groups.value(QStringLiteral("Zeta"))));
    const QPoint below = last.center() + QPoint(0, 11);
    const QRect shown = view->visualItemRect(s.node(delta));
    QVERIFY(!view->itemAt(below));
    RealMouse hand;
    if (gesture == u"onto the last")
        hand.press(onScreen(below)).moveTo(onScreen(last.center()));
    else if (gesture == u"over all")
        hand.press(onScreen(below)).moveTo(s.at(s.groups.value(QStringLiteral("Alfa")))).moveTo(onScreen(below));
    else
        hand.press(onScreen({shown.center().x(), shown.bottom()})).moveTo(onScreen({shown.center().x(), shown.bottom() + 2}));
    QCOMPARE(s.play(hand.hold(150).release()), QString());

    const qint64 group = s.groups.value(highlighted);
    QTRY_COMPARE_WITH_TIMEOUT(view->selectedItems(), QList<QTreeWidgetItem*>{s.node(group)}, kStateMilliseconds);
    s.ui.answers << Answer::Yes;
    QCOMPARE(s.popupCommand(group, "cmdPopMailingDel"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(s.fx.count(QStringLiteral("tb_gruppi")), 5, kStateMilliseconds);
    QCOMPARE(s.ui.messages.last().text.section(u'\n', 0, 0), QStringLiteral("Sicuro di voler eliminare questo gruppo?"));
    QCOMPARE(s.fx.count(QStringLiteral("tb_gruppi"), QStringLiteral("id = %1").arg(group)), 0);
    for (auto it = s.groups.cbegin(); it != s.groups.cend(); ++it)
        QCOMPARE(s.recipients(it.value()), it.value() == group ? 0 : 12);
    QVERIFY(!s.node(group));
    QCOMPARE(SelectedGroupNode::id(), std::nullopt);
    QCOMPARE(s.main->Adodc->rowCount(), 0);
}

VIRTUAL_DISPLAY_TEST_MAIN(tst_frmGruppiScreen)

#include "tst_frmGruppiScreen.moc"
