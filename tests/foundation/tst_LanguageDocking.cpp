/*
 * Tests that language keys addressed to a docking frame reach its tools and panes. FramedWindow
 * builds a DockingFrame from a design with one tool of each kind. The tests register it under
 * frmEditor or frmMain, take a key row from LanguageKeyTable, then apply a text or resolve the
 * key, reading the tool back through shown. mainWindowStartsInTheChosenLanguage builds the real
 * frmMain in a test home holding the shipped LANG.lng and a LANGz.lng choosing English. It checks
 * the English texts and the language menu, and that picking another language rewrites LANGz.lng
 * and shows one warning.
 */
#include "DockingFrame.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "LoadableWindow.h"
#include "ScriptedUi.h"
#include "TestHome.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bLANG.h"
#include "frmMain.h"

#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

namespace {
using Kind = DockTool::Kind;

// A window with a docking frame holding one tool of each kind that keys reach.
class FramedWindow : public QMainWindow, public LoadableWindow {
public:
    // The frame is made with the window as parent; cmdBold appears both on the HTML bar and as the
    // item of popTable.
    FramedWindow() : Dks(new DockingFrame(this))
    {
        DockDesign design;
        design.tools = {
            {.key = "cmdBold", .kind = Kind::Button, .caption = "Grassetto", .description = "Grassetto"},
            {.key = "popTable", .kind = Kind::PopupMenu, .caption = "Comandi tabella", .items = {"cmdBold"}},
            {.key = "cmbFontName", .kind = Kind::ComboBox, .description = "Seleziona font"},
            {.key = "popColors", .kind = Kind::CustomPopup, .caption = "Tabella colori"},
            {.key = "txtOggetto", .kind = Kind::Edit, .description = "Oggetto", .label = "Oggetto del messaggio:"},
            {.key = "stcHelp", .kind = Kind::Static, .text = "Pronto..."},
            {.key = "cmdItalic", .kind = Kind::PopupMenu, .caption = "Corsivo"}, // not the kind its keys name
        };
        design.bars = {{.name = "HTML", .items = {"cmbFontName", "popColors", "cmdBold", "popTable"}},
                       {.name = "Subject", .items = {"txtOggetto"}},
                       {.name = "StatusBar", .kind = CommandBar::Kind::StatusBar, .items = {"stcHelp"}}};
        // Only dckAllegati exists, so a key for dckGruppi finds no pane.
        design.panes = {{.key = "dckAllegati", .caption = "Allegati"}};
        Dks->build(design);
    }
    // Nothing to load; the window is fully built in its constructor.
    void load() override {}
    DockingFrame* Dks;
};

const LanguageKey& row(const QString& key)
{
    const LanguageKey* found = LanguageKeyTable::find(key);
    // qFatal aborts the whole run, not just this test, when a key is not in the table.
    if (!found)
        qFatal("not a key: %s", qPrintable(key));
    return *found;
}

// What the key's target holds now.
QString shown(const LanguageKey& key)
{
    // Finds the frame by its object name "Dks" under the window registered for key.object.
    auto* frame = WindowRegistry::existing(key.object)->findChild<DockingFrame*>(QStringLiteral("Dks"));
    if (key.target == LanguageKey::Target::DockPane)
        return frame->DockWindows(key.name)->dock()->windowTitle();
    // Panes read their dock's title; every tool property other than caption, description and label
    // reads text.
    DockTool* tool = frame->Commands().find(key.name);
    switch (key.property) {
    case LanguageKey::Property::Caption: return tool->caption();
    case LanguageKey::Property::Description: return tool->description();
    case LanguageKey::Property::Label: return tool->label();
    default: return tool->text();
    }
}

QByteArray shippedLanguageFile()
{
    QFile file(qEnvironmentVariable("CORVENA_SOURCE_DIR") + QStringLiteral("/data/LANG.lng"));
    // Returns empty bytes when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* menuEntry(QMenu* menu, const QString& text)
{
    // Matches the whole text, so the current language is found only with its ">> " and " <<"
    // markers.
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
}

class tst_LanguageDocking : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowCatalogue::registerAll(); }
    void cleanup() { WindowRegistry::closeAll(); }
    void toolKeysReachTheirTools_data();
    void toolKeysReachTheirTools();
    void missingTools_data();
    void missingTools();
    void mainWindowStartsInTheChosenLanguage();
};

void tst_LanguageDocking::toolKeysReachTheirTools_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The texts include "&", HTML markup and an empty description, so each must be applied
    // unchanged.
    QTest::newRow("button caption") << R"(frmEditor.Dks.Commands.GetToolButton("cmdBold").Caption)" << "&Bold";
    QTest::newRow("button description") << R"(frmEditor.Dks.Commands.GetToolButton("cmdBold").Description)" << "";
    QTest::newRow("popup caption") << R"(frmEditor.Dks.Commands.GetPopupMenu("popTable").Caption)" << "Tabella";
    QTest::newRow("combo description") << R"(frmEditor.Dks.Commands.GetComboBox("cmbFontName").Description)" << "Font";
    QTest::newRow("custom popup description") << R"(frmEditor.Dks.Commands.GetCustomPopup("popColors").Description)"
                                              << "Colori";
    QTest::newRow("edit label") << R"(frmEditor.Dks.Commands.GetEdit("txtOggetto").Label)" << "<b>Oggetto</b>";
    QTest::newRow("status text") << R"(frmEditor.Dks.Commands.GetStatic("stcHelp").Text)" << "<i>Pronto</i>";
    QTest::newRow("dock pane") << R"(frmEditor.Dks.DockWindows("dckAllegati").Caption)" << "Attachments";
}

void tst_LanguageDocking::toolKeysReachTheirTools()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // Registered afresh for each row because cleanup closes the windows.
    WindowRegistry::add(QStringLiteral("frmEditor"), [] { return new FramedWindow; });
    QVERIFY(LanguageResolver::apply(row(key), text));
    QCOMPARE(shown(row(key)), text);
    // Labels of the frame show the texts as they are.
    for (QLabel* label : WindowRegistry::existing(QStringLiteral("frmEditor"))->findChildren<QLabel*>()) {
        if (label->text() == text)
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void tst_LanguageDocking::missingTools_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<LanguageResolver::Outcome>("outcome");
    // Both windows are registered in missingTools, so each case must fail as TargetMissing rather
    // than as a window not built.
    QTest::newRow("tool of another kind") << R"(frmEditor.Dks.Commands.GetToolButton("cmdItalic").Caption)"
                                          << LanguageResolver::Outcome::TargetMissing;
    QTest::newRow("tool the frame lacks") << R"(frmEditor.Dks.Commands.GetToolButton("cmdUnderline").Caption)"
                                          << LanguageResolver::Outcome::TargetMissing;
    QTest::newRow("pane the frame lacks") << R"(frmMain.Dks.DockWindows("dckGruppi").Caption)"
                                          << LanguageResolver::Outcome::TargetMissing;
}

void tst_LanguageDocking::missingTools()
{
    QFETCH(QString, key);
    QFETCH(LanguageResolver::Outcome, outcome);
    WindowRegistry::add(QStringLiteral("frmEditor"), [] { return new FramedWindow; });
    WindowRegistry::add(QStringLiteral("frmMain"), [] { return new FramedWindow; });
    QCOMPARE(LanguageResolver::resolve(row(key)).outcome, outcome);
}

void tst_LanguageDocking::mainWindowStartsInTheChosenLanguage()
{
    TestHome home;
    ScriptedUi ui;
    home.addDatabase();
    bGlobal::ProviderPrefix = bGlobal::ProviderText;
    bGlobal::UseDatabase(home.dataPath() + QStringLiteral("data.db"));
    home.writeFile(QStringLiteral("LANG.lng"), shippedLanguageFile());
    // The choice file holds the language name ending in CRLF.
    home.writeFile(QStringLiteral("LANGz.lng"), "English\r\n");

    WindowRegistry::add<frmMain>();
    auto* main = WindowRegistry::get<frmMain>();
    DockCommands& tools = main->Dks->Commands();
    QCOMPARE(tools.GetToolButton(QStringLiteral("cmdInvia"))->caption(), QStringLiteral("&Send messages"));
    QCOMPARE(tools.GetToolButton(QStringLiteral("cmdPopMailingUserNew"))->description(),
             QStringLiteral("New recipient in this folder"));
    QCOMPARE(tools.GetStatic(QStringLiteral("stcHelp"))->text(), QStringLiteral("Ready..."));
    QCOMPARE(main->Dks->DockWindows(QStringLiteral("dckGruppi"))->caption(), QStringLiteral("Mailing groups"));
    QMenu* languages = tools.GetPopupMenu(QStringLiteral("mnuLingua"))->menu();
    QCOMPARE(languages->title(), QStringLiteral("&Language"));
    DockTool* list = tools.GetList(QStringLiteral("cmdLang"));
    // Entries are numbered from 1, and the current language carries the ">> <<" markers.
    QCOMPARE(list->entryCount(), 2);
    QCOMPARE(list->entryText(1), QStringLiteral("Italiano"));
    QCOMPARE(list->entryText(2), QStringLiteral(">> English <<"));

    // Picking the current language does nothing; another is stored for the next start.
    QAction* current = menuEntry(languages, QStringLiteral(">> English <<"));
    QVERIFY(current);
    current->trigger();
    // Picking the current language leaves the file as it was and shows no message.
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), QByteArray("English\r\n"));
    QVERIFY(ui.messages.isEmpty());
    QAction* other = menuEntry(languages, QStringLiteral("Italiano"));
    QVERIFY(other);
    other->trigger();
    // Another choice is written with CRLF; the warning comes in the current language, and the
    // captions stay English until the next start.
    QCOMPARE(home.readFile(QStringLiteral("LANGz.lng")), QByteArray("Italiano\r\n"));
    QCOMPARE(ui.messages.size(), 1);
    QCOMPARE(ui.messages.at(0).text, QStringLiteral("The chosen language will be used from the next start of the program."));
    QCOMPARE(ui.messages.at(0).title, QStringLiteral("Warning"));
    QCOMPARE(tools.GetToolButton(QStringLiteral("cmdInvia"))->caption(), QStringLiteral("&Send messages"));
}

QTEST_MAIN(tst_LanguageDocking)
#include "tst_LanguageDocking.moc"
