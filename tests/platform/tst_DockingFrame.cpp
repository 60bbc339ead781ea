#include "DockingFrame.h"
#include "Failure.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {
using Kind = DockTool::Kind;

DockDesign design()
{
    DockDesign d;
    d.tools = {
        {.key = "cmdInvia", .kind = Kind::Button, .caption = "&Invia messaggi", .description = "Invia i messaggi",
         .shortcut = QKeySequence(Qt::Key_F5)},
        {.key = "cmdEsci", .kind = Kind::Button, .caption = "&Esci", .description = "Esci dal programma"},
        {.key = "cmdGuida", .kind = Kind::Button, .caption = "Guida", .description = "Guida in linea",
         .shortcut = QKeySequence(Qt::Key_F1)},
        {.key = "cmdLang", .kind = Kind::List, .text = "(List of Recently Used Files)"},
        {.key = "mnuFile", .kind = Kind::PopupMenu, .caption = "&File", .description = "Menu File",
         .items = {"cmdInvia", "/", "cmdEsci"}},
        {.key = "mnuLingua", .kind = Kind::PopupMenu, .caption = "&Lingua", .items = {"cmdLang"}},
        {.key = "popUno", .kind = Kind::PopupMenu, .items = {"cmdInvia", "cmdEsci"}},
        {.key = "cmbFont", .kind = Kind::ComboBox, .description = "Seleziona font"},
        {.key = "txtOggetto", .kind = Kind::Edit, .description = "Oggetto", .label = "Oggetto del messaggio:"},
        {.key = "stcHelp", .kind = Kind::Static, .text = "Pronto..."},
        {.key = "stcProgress", .kind = Kind::Static, .content = DockTool::Content::Progress},
        {.key = "popColors", .kind = Kind::CustomPopup, .caption = "Tabella colori", .popupWindow = "pwnColor"},
    };
    d.popupWindows = {"pwnColor"};
    d.bars = {
        {.name = "Menu", .kind = CommandBar::Kind::MenuBar, .items = {"mnuFile", "mnuLingua"}},
        {.name = "Send", .kind = CommandBar::Kind::ToolBar, .items = {"cmdInvia", "/", "cmdEsci", "cmbFont"}},
        {.name = "Subject", .kind = CommandBar::Kind::ToolBar, .items = {"txtOggetto", "popColors"}},
        {.name = "StatusBar", .kind = CommandBar::Kind::StatusBar, .items = {"stcHelp", "/", "stcProgress"}},
    };
    d.panes = {{.key = "dckGruppi", .caption = "Gruppi mailing", .area = Qt::LeftDockWidgetArea}};
    return d;
}

struct Window {
    Window()
    {
        frame = new DockingFrame(&window);
        frame->build(design());
        frame->setClientWidget(new QLabel(QStringLiteral("client")));
        window.resize(640, 480);
        window.show();
    }
    QMainWindow window;
    DockingFrame* frame;
    QToolBar* bar(const char* name) { return window.findChild<QToolBar*>(QLatin1String(name)); }
};

// A layout that the frame wrote (the Send bar moved to the bottom), with one byte of
// its state changed afterwards.
QByteArray damagedLayout()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LayoutMain.imp"));
    {
        Window w;
        QToolBar* send = w.bar("Send");
        w.window.removeToolBar(send);
        w.window.addToolBar(Qt::BottomToolBarArea, send);
        w.frame->SaveLayout(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    bytes[bytes.size() - 5] = char(bytes.at(bytes.size() - 5) ^ 0x01);
    return bytes;
}
}

class tst_DockingFrame : public QObject {
    Q_OBJECT
private slots:
    void captionShowsWherePlaced();
    void gettersFindToolsByKind_data();
    void gettersFindToolsByKind();
    void executeKeepsTheCheckState();
    void hoverRaisesTheTool();
    void listToolEntries();
    void shortcutOfAnUnplacedTool();
    void textsOfStaticsEditsAndPanes();
    void layoutRoundTrip();
    void foreignLayoutLeavesTheDesign_data();
    void foreignLayoutLeavesTheDesign();
    void barAvailability();
    void customPopupShowsItsWindow();
    void editAndClientAreaEvents();
    void aComboChoiceEndsWithAPickOrEnter_data();
    void aComboChoiceEndsWithAPickOrEnter();
};

void tst_DockingFrame::captionShowsWherePlaced()
{
    Window w;
    DockTool* send = w.frame->Commands().GetToolButton(QStringLiteral("cmdInvia"));
    send->setCaption(QStringLiteral("&Send messages"));
    auto* button = qobject_cast<QToolButton*>(w.bar("Send")->widgetForAction(send->action()));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Send messages"));
    send->setCaption(QStringLiteral("<b>&Send</b> && more"));
    QCOMPARE(button->toolTip(), QStringLiteral("<p style='white-space:pre'>&lt;b&gt;Send&lt;/b&gt; &amp; more</p>"));
    send->setCaption(QStringLiteral("&Send messages"));
    for (const char* menu : {"mnuFile", "popUno"}) {
        const QList<QAction*> actions = w.frame->Commands().GetPopupMenu(QLatin1String(menu))->menu()->actions();
        QVERIFY(actions.contains(send->action()));
    }
    QCOMPARE(send->action()->text(), QStringLiteral("&Send messages"));
    w.frame->Commands().GetPopupMenu(QStringLiteral("mnuFile"))->setCaption(QStringLiteral("&Archivio"));
    QCOMPARE(w.window.menuBar()->actions().first()->text(), QStringLiteral("&Archivio"));
}

void tst_DockingFrame::gettersFindToolsByKind_data()
{
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::newRow("button") << "button" << "cmdInvia" << true;
    QTest::newRow("popup as button") << "button" << "mnuFile" << false;
    QTest::newRow("missing button") << "button" << "cmdNothing" << false;
    QTest::newRow("key differs in case") << "button" << "CMDINVIA" << false;
    QTest::newRow("popup") << "popup" << "popUno" << true;
    QTest::newRow("static") << "static" << "stcHelp" << true;
    QTest::newRow("progress pane") << "static" << "stcProgress" << true;
    QTest::newRow("combo") << "combo" << "cmbFont" << true;
    QTest::newRow("edit") << "edit" << "txtOggetto" << true;
    QTest::newRow("edit as combo") << "combo" << "txtOggetto" << false;
    QTest::newRow("pane") << "pane" << "dckGruppi" << true;
    QTest::newRow("missing pane") << "pane" << "dckAltro" << false;
}

void tst_DockingFrame::gettersFindToolsByKind()
{
    QFETCH(QString, getter);
    QFETCH(QString, key);
    QFETCH(bool, found);
    Window w;
    const DockCommands& c = w.frame->Commands();
    QObject* result = nullptr;
    try {
        if (getter == u"button")
            result = c.GetToolButton(key);
        else if (getter == u"popup")
            result = c.GetPopupMenu(key);
        else if (getter == u"static")
            result = c.GetStatic(key);
        else if (getter == u"combo")
            result = c.GetComboBox(key);
        else if (getter == u"edit")
            result = c.GetEdit(key);
        else
            result = w.frame->DockWindows(key);
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), 5);
    }
    QCOMPARE(result != nullptr, found);
    if (result)
        QCOMPARE(result->objectName(), key);
}

void tst_DockingFrame::executeKeepsTheCheckState()
{
    Window w;
    QSignalSpy executed(w.frame, &DockingFrame::Execute);
    DockTool* send = w.frame->Commands().GetToolButton(QStringLiteral("cmdInvia"));
    send->setChecked(1);
    auto* button = qobject_cast<QToolButton*>(w.bar("Send")->widgetForAction(send->action()));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed.at(0).at(0).value<DockTool*>(), send);
    QCOMPARE(send->checked(), 1);
    QVERIFY(send->action()->isChecked());
    send->setChecked(0);
    send->action()->trigger();
    QCOMPARE(executed.size(), 2);
    QVERIFY(!send->action()->isChecked());
    send->setEnabled(false);
    send->action()->trigger();
    QCOMPARE(executed.size(), 2);
}

void tst_DockingFrame::hoverRaisesTheTool()
{
    Window w;
    QSignalSpy hover(w.frame, &DockingFrame::Hover);
    DockTool* quit = w.frame->Commands().GetToolButton(QStringLiteral("cmdEsci"));
    auto* button = qobject_cast<QToolButton*>(w.bar("Send")->widgetForAction(quit->action()));
    QTest::mouseMove(button);
    QTRY_VERIFY(!hover.isEmpty());
    QCOMPARE(hover.last().at(0).value<DockTool*>(), quit);
    QCOMPARE(hover.last().at(0).value<DockTool*>()->description(), QStringLiteral("Esci dal programma"));
    DockTool* combo = w.frame->Commands().GetComboBox(QStringLiteral("cmbFont"));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(combo->comboBox(), &enter);
    QCOMPARE(hover.last().at(0).value<DockTool*>(), combo);
}

void tst_DockingFrame::listToolEntries()
{
    Window w;
    DockTool* list = w.frame->Commands().GetList(QStringLiteral("cmdLang"));
    QMenu* menu = w.frame->Commands().GetPopupMenu(QStringLiteral("mnuLingua"))->menu();
    list->addEntry(QStringLiteral(">>Italiano"));
    list->addEntry(QStringLiteral("English"));
    list->setEntryText(2, QStringLiteral("Inglese"));
    QCOMPARE(list->entryCount(), 2);
    QCOMPARE(list->entryText(1), QStringLiteral(">>Italiano"));
    QCOMPARE(list->entryText(3), QString());
    QStringList shown;
    QAction* second = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->isVisible()) {
            shown << action->text();
            second = action;
        }
    }
    QCOMPARE(shown, (QStringList{QStringLiteral(">>Italiano"), QStringLiteral("Inglese")}));
    QSignalSpy executed(w.frame, &DockingFrame::Execute);
    second->trigger();
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed.at(0).at(0).value<DockTool*>(), list);
    QCOMPARE(list->pickedText(), QStringLiteral("Inglese"));
    list->clearEntries();
    QCOMPARE(list->entryCount(), 0);
}

void tst_DockingFrame::shortcutOfAnUnplacedTool()
{
    Window w;
    DockTool* guide = w.frame->Commands().GetToolButton(QStringLiteral("cmdGuida"));
    QVERIFY(w.window.actions().contains(guide->action()));
    QSignalSpy executed(w.frame, &DockingFrame::Execute);
    w.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTest::keyClick(&w.window, Qt::Key_F1);
    QCOMPARE(executed.size(), 1);
    QCOMPARE(executed.at(0).at(0).value<DockTool*>(), guide);
}

void tst_DockingFrame::textsOfStaticsEditsAndPanes()
{
    Window w;
    DockTool* help = w.frame->Commands().GetStatic(QStringLiteral("stcHelp"));
    QCOMPARE(help->text(), QStringLiteral("Pronto..."));
    help->setText(QStringLiteral("<b>not rich</b>"));
    QCOMPARE(qobject_cast<QLabel*>(help->widget())->text(), QStringLiteral("<b>not rich</b>"));
    QCOMPARE(qobject_cast<QLabel*>(help->widget())->textFormat(), Qt::PlainText);
    DockTool* subject = w.frame->Commands().GetEdit(QStringLiteral("txtOggetto"));
    QCOMPARE(subject->label(), QStringLiteral("Oggetto del messaggio:"));
    subject->setLabel(QStringLiteral("Subject:"));
    subject->setText(QStringLiteral("Ciao"));
    QCOMPARE(subject->label(), QStringLiteral("Subject:"));
    QCOMPARE(subject->text(), QStringLiteral("Ciao"));
    DockPane* pane = w.frame->DockWindows(QStringLiteral("dckGruppi"));
    pane->setCaption(QStringLiteral("Groups"));
    QCOMPARE(w.window.findChild<QDockWidget*>(QStringLiteral("dckGruppi"))->windowTitle(), QStringLiteral("Groups"));
    auto* form = new QLabel(QStringLiteral("tree"));
    pane->setForm(form);
    QCOMPARE(pane->form(), form);
}

void tst_DockingFrame::layoutRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LayoutMain.imp"));
    {
        Window w;
        QToolBar* send = w.bar("Send");
        w.window.removeToolBar(send);
        w.window.addToolBar(Qt::BottomToolBarArea, send);
        send->show();
        w.window.addDockWidget(Qt::RightDockWidgetArea, w.frame->DockWindows(QStringLiteral("dckGruppi"))->dock());
        w.frame->SaveLayout(path);
    }
    Window again;
    QCOMPARE(again.window.toolBarArea(again.bar("Send")), Qt::TopToolBarArea);
    QVERIFY(again.frame->LoadLayout(path));
    QCOMPARE(again.window.toolBarArea(again.bar("Send")), Qt::BottomToolBarArea);
    QCOMPARE(again.window.dockWidgetArea(again.frame->DockWindows(QStringLiteral("dckGruppi"))->dock()),
             Qt::RightDockWidgetArea);
    QVERIFY_THROWS_EXCEPTION(Failure, again.frame->SaveLayout(dir.filePath(QStringLiteral("no/such/file"))));
}

void tst_DockingFrame::foreignLayoutLeavesTheDesign_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("foreign") << QByteArray("DockStudio layout\r\n\x01\x02\x03", 22) << true;
    QTest::newRow("truncated") << QByteArray("CorvenaLayout\n\x00\x00\x00\xff", 18) << true;
    QTest::newRow("random tail") << QByteArray("CorvenaLayout\n") + QByteArray(4096, '\xA5') << true;
    // A damaged state on which Qt's reader counts for minutes.
    QTest::newRow("endless state") << QByteArray("CorvenaLayout\n\0\0\0\xff\0\0\0\x01\xfe" "A\xff\0\0\xfd" "4\x01", 30)
                                   << true;
    QTest::newRow("written, then changed") << damagedLayout() << true;
}

void tst_DockingFrame::foreignLayoutLeavesTheDesign()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LayoutMain.imp"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Window w;
    QVERIFY(!w.frame->LoadLayout(path));
    QCOMPARE(w.window.toolBarArea(w.bar("Send")), Qt::TopToolBarArea);
    QVERIFY(w.bar("Send")->isVisible());
    QVERIFY(w.frame->DockWindows(QStringLiteral("dckGruppi"))->dock()->isVisible());
}

void tst_DockingFrame::barAvailability()
{
    Window w;
    CommandBar* send = w.frame->CommandBars(QStringLiteral("Send"));
    const QRect before = w.bar("Send")->geometry();
    send->setAvailable(false);
    QVERIFY(!send->isAvailable());
    // Greyed where it stands: still shown, nothing on it can be used.
    QVERIFY(w.bar("Send")->isVisible());
    QVERIFY(!w.bar("Send")->isEnabled());
    QCOMPARE(w.bar("Send")->geometry(), before);
    QWidget* button = w.bar("Send")->widgetForAction(w.frame->Commands().Item(QStringLiteral("cmdInvia"))->action());
    QVERIFY(button && !button->isEnabled());
    // A layout saved while the bar is withdrawn restores it shown.
    QTemporaryDir dir;
    const QString layout = dir.filePath(QStringLiteral("Layout.imp"));
    w.frame->SaveLayout(layout);
    Window other;
    QVERIFY(other.frame->LoadLayout(layout));
    QVERIFY(other.bar("Send")->isVisible() && other.bar("Send")->isEnabled());
    send->setAvailable(true);
    QVERIFY(w.bar("Send")->isVisible() && w.bar("Send")->isEnabled());
    QVERIFY(button->isEnabled());
    QVERIFY_THROWS_EXCEPTION(Failure, w.frame->CommandBars(QStringLiteral("Nothing")));
}

void tst_DockingFrame::customPopupShowsItsWindow()
{
    Window w;
    PopupWindow* window = w.frame->PopupWindows(QStringLiteral("pwnColor"));
    auto* form = new QLabel(QStringLiteral("colours"));
    window->setForm(form);
    window->setSize(120, 90);
    QCOMPARE(window->form(), form);
    DockTool* colours = w.frame->Commands().GetCustomPopup(QStringLiteral("popColors"));
    QSignalSpy showing(w.frame, &DockingFrame::PopupWindowShowing);
    colours->menu()->popup(w.window.geometry().center());
    QCOMPARE(showing.size(), 1);
    QCOMPARE(showing.at(0).at(0).value<PopupWindow*>(), window);
    QTRY_VERIFY(form->isVisible());
    QCOMPARE(window->host()->size(), QSize(120, 90));
    // The hosted form closes its popup; closing a closed popup does nothing.
    window->Close();
    QTRY_VERIFY(!colours->menu()->isVisible());
    window->Close();
    QVERIFY(!colours->menu()->isVisible());
}

void tst_DockingFrame::editAndClientAreaEvents()
{
    Window w;
    QSignalSpy edited(w.frame, &DockingFrame::EditChanged);
    QSignalSpy area(w.frame, &DockingFrame::ClientAreaChanged);
    DockTool* subject = w.frame->Commands().GetEdit(QStringLiteral("txtOggetto"));
    QVERIFY(subject->edit()->isVisible());
    QVERIFY(w.frame->Commands().GetComboBox(QStringLiteral("cmbFont"))->comboBox()->isVisible());
    QTest::keyClicks(subject->edit(), QStringLiteral("ab"));
    QCOMPARE(edited.size(), 2);
    subject->setText(QStringLiteral("set by the program"));
    QCOMPARE(edited.size(), 2);
    w.window.resize(700, 500);
    QTRY_VERIFY(!area.isEmpty());
    QCOMPARE(area.last().at(0).toRect(), w.frame->ClientArea());
    QCOMPARE(w.frame->ClientArea(), w.window.centralWidget()->geometry());
}

void tst_DockingFrame::aComboChoiceEndsWithAPickOrEnter_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("executed");
    QTest::addColumn<int>("ended");
    QTest::newRow("Down, Down on the closed box") << "arrows" << 2 << 0;
    QTest::newRow("Enter in the box") << "enter" << 0 << 1;
    QTest::newRow("a pick from the opened list") << "list" << 1 << 1;
    QTest::newRow("the list opened and closed by Escape") << "escape" << 0 << 0;
}

// The arrows on the closed box step through it, each step a command; a pick from
// the opened list or Enter ends the choice.
void tst_DockingFrame::aComboChoiceEndsWithAPickOrEnter()
{
    QFETCH(QString, how);
    QFETCH(int, executed);
    QFETCH(int, ended);
    Window w;
    QComboBox* combo = w.frame->Commands().GetComboBox(QStringLiteral("cmbFont"))->comboBox();
    combo->addItems({"1", "2", "3", "4"});
    combo->setCurrentIndex(0);
    QSignalSpy execute(w.frame, &DockingFrame::Execute);
    QSignalSpy end(w.frame, &DockingFrame::ChoiceEnded);
    if (how == u"arrows" || how == u"enter") {
        for (Qt::Key key : how == u"arrows" ? QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down} : QList<Qt::Key>{Qt::Key_Return})
            QTest::keyClick(combo, key);
    } else {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QTest::keyClick(combo->view(), how == u"list" ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
    }
    QTest::qWait(50);
    QCOMPARE(execute.size(), executed);
    QCOMPARE(end.size(), ended);
    QCOMPARE(combo->currentText(), how == u"arrows" ? QStringLiteral("3") : how == u"list" ? QStringLiteral("2") : QStringLiteral("1"));
}

QTEST_MAIN(tst_DockingFrame)
#include "tst_DockingFrame.moc"
