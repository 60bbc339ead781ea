/*
 * Tests LanguageResolver, which finds the control a LanguageKeyTable key names and sets its text,
 * and how bLANG::ApplyLanguage drives it through [<FORM>] sections. Windows are registered in
 * WindowRegistry as factories of FakeWindow, a widget with named child controls whose load logs
 * its name and the current bVAR::xxxNome to g_loads and can throw a Failure. A key is looked up
 * with row, applied, then read back with shown, which follows the same window, component and
 * index. cleanup closes the registry's windows and removes the docking and grid resolvers so no
 * test inherits built windows or callbacks.
 */
#include "Failure.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "LoadableWindow.h"
#include "TestHome.h"
#include "WindowRegistry.h"
#include "bLANG.h"
#include "bVAR.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextDocument>
#include <QtTest>

namespace {
// Windows created, in order, and what their loads saw. No test registers
// "frmScelta": it stands for a window that is not built yet.
QStringList g_loads;

// A program window made of named controls; its load is logged and may fail.
class FakeWindow : public QWidget, public LoadableWindow {
public:
    // The name is what load logs, so tests can check which windows were built and in what order.
    explicit FakeWindow(QString name) : m_name(std::move(name)) {}
    // Creates a child owned by the window and named as keys refer to it, e.g. "lbl(0)" for an
    // array member; the returned pointer is used only to set up content.
    template <class T> T* add(const QString& objectName)
    {
        auto* child = new T(this);
        child->setObjectName(objectName);
        return child;
    }
    void load() override
    {
        // Logged before the failure check, so a failing load still appears; xxxNome shows which
        // named texts were set before this window was built.
        g_loads << m_name + u':' + bVAR::xxxNome;
        if (failLoad)
            throw Failure(53, QStringLiteral("File not found"));
    }
    // Set by a factory so load throws Failure 53, which the loader must get past.
    bool failLoad = false;

private:
    QString m_name;
};

// One control of each plain kind the resolver sets: labels, a push button, a radio button, and a
// line edit whose text a row replaces with an empty one.
FakeWindow* makeImpDB()
{
    auto* w = new FakeWindow(QStringLiteral("frmImpDB"));
    w->add<QLabel>(QStringLiteral("lbl(0)"));
    w->add<QLabel>(QStringLiteral("lblcmp(4)"));
    w->add<QPushButton>(QStringLiteral("cmdSfoglia"));
    w->add<QRadioButton>(QStringLiteral("opt(1)"));
    w->add<QLineEdit>(QStringLiteral("txtCartella"))->setText(QStringLiteral("Nuova cartella"));
    return w;
}

FakeWindow* makeAccount()
{
    auto* w = new FakeWindow(QStringLiteral("frmAccount"));
    w->add<QCheckBox>(QStringLiteral("chkUsaSMTP"));
    auto* menu = w->add<QMenu>(QStringLiteral("mnuElenco"));
    // The action is found by its own object name, mnuElimina, not by the menu's.
    menu->addAction(QStringLiteral("&Elimina Account"))->setObjectName(QStringLiteral("mnuElimina"));
    return w;
}

FakeWindow* makeEditor()
{
    auto* w = new FakeWindow(QStringLiteral("frmEditor"));
    auto* tabs = w->add<QTabBar>(QStringLiteral("tb"));
    // Three tabs, so indices 1 and 2 used by keys exist.
    for (const char* caption : {"Modifica", "Origine", "Anteprima"})
        tabs->addTab(QString::fromUtf8(caption));
    return w;
}

// The text that a key's target shows now.
QString shown(const LanguageKey& key)
{
    // Looks the window up without building it.
    QWidget* window = WindowRegistry::existing(key.object);
    if (!window)
        return QStringLiteral("(no window)");
    if (key.target == LanguageKey::Target::Window)
        return window->windowTitle();
    if (key.target == LanguageKey::Target::Tab) {
        auto* tabs = window->findChild<QTabBar*>(key.component);
        if (key.property == LanguageKey::Property::TabCaption)
            return tabs->tabText(key.index);
        // The tooltip is read back through HTML parsing, so it equals the given text only if the
        // resolver stored it escaped, as the "tooltip stays plain" row needs.
        QTextDocument tip;
        tip.setHtml(tabs->tabToolTip(key.index));
        return tip.toPlainText();
    }
    QObject* o = window->findChild<QObject*>(key.name);
    // A label counts only with PlainText format, so markup in its text is shown literally.
    if (auto* label = qobject_cast<QLabel*>(o))
        return label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("(rich text)");
    if (auto* button = qobject_cast<QAbstractButton*>(o))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(o))
        return edit->text();
    if (auto* action = qobject_cast<QAction*>(o))
        return action->text();
    // Anything else, a missing child included, gives a marker no test text equals.
    return QStringLiteral("(nothing)");
}

const LanguageKey& row(const QString& key)
{
    // Aborts the run on an unknown key, since a misspelt key in a row would otherwise test
    // nothing.
    const LanguageKey* found = LanguageKeyTable::find(key);
    if (!found)
        qFatal("not a key: %s", qPrintable(key));
    return *found;
}

QByteArray languageFile(const QStringList& entries)
{
    // Declares one language, so each entry has a single text closed by [<LNG2>]; these tests write
    // no choice file, so language 1 is current.
    return (QStringList{"[<LNG1>]Italiano"} + entries).join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

// The member may be a control path such as lbl(0).Caption, taken relative to the current section's
// window.
QString entry(const QString& member, const QString& text)
{
    return QStringLiteral("[<NOME>]%1[<LNG1>]%2[<LNG2>]").arg(member, text);
}
}

class tst_LanguageResolver : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setsEveryKindOfControl_data();
    void setsEveryKindOfControl();
    void windowsAreCreatedHiddenAtTheirFirstKey();
    void loadSeesOnlyEarlierNamedTexts_data();
    void loadSeesOnlyEarlierNamedTexts();
    void failedLoadStillTakesTheKey();
    void missingTargets_data();
    void missingTargets();
    void componentKeysGoToTheirComponent();
};

void tst_LanguageResolver::init()
{
    // Both are globals, reset so every load log starts empty and xxxNome unset.
    g_loads.clear();
    bVAR::xxxNome.clear();
}

void tst_LanguageResolver::cleanup()
{
    WindowRegistry::closeAll();
    LanguageResolver::setDockingResolver(nullptr);
    LanguageResolver::setGridResolver(nullptr);
}

void tst_LanguageResolver::setsEveryKindOfControl_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Each row gives a key and the text its target must then show; a leading blank, an empty text,
    // markup and an ampersand must survive unchanged.
    QTest::newRow("title") << "frmImpDB.Caption" << " Importa";
    QTest::newRow("array label") << "frmImpDB.lbl(0).Caption" << "Percorso:";
    QTest::newRow("label stays plain") << "frmImpDB.lblcmp(4).Caption" << "<b>Indirizzo</b>";
    QTest::newRow("button") << "frmImpDB.cmdSfoglia.Caption" << "&Sfoglia";
    QTest::newRow("option") << "frmImpDB.opt(1).Caption" << "Nuova";
    QTest::newRow("text box") << "frmImpDB.txtCartella.Text" << "";
    QTest::newRow("check box") << "frmAccount.chkUsaSMTP.Caption" << "SMTP";
    QTest::newRow("menu item") << "frmAccount.mnuElimina.Caption" << "&Delete";
    // TabCaption(1) addresses the second tab, Origine.
    QTest::newRow("tab caption") << "frmEditor.tb.TabCaption(1)" << "Sorgente";
    QTest::newRow("tooltip stays plain") << "frmEditor.tb.TabToolTip(2)" << "<i>Anteprima</i> & stampa";
}

void tst_LanguageResolver::setsEveryKindOfControl()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // All three windows are registered in every row; the key decides which one is built.
    WindowRegistry::add(QStringLiteral("frmImpDB"), [] { return makeImpDB(); });
    WindowRegistry::add(QStringLiteral("frmAccount"), [] { return makeAccount(); });
    WindowRegistry::add(QStringLiteral("frmEditor"), [] { return makeEditor(); });
    // apply returns true once the text is set; the same key is then read back.
    QVERIFY(LanguageResolver::apply(row(key), text));
    QCOMPARE(shown(row(key)), text);
}

void tst_LanguageResolver::windowsAreCreatedHiddenAtTheirFirstKey()
{
    TestHome home;
    WindowRegistry::add(QStringLiteral("frmImpDB"), [] { return makeImpDB(); });
    WindowRegistry::add(QStringLiteral("frmAccount"), [] { return makeAccount(); });
    WindowRegistry::add(QStringLiteral("frmEditor"), [] { return makeEditor(); });
    // Sections visit frmAccount, the unregistered frmScelta, frmImpDB and frmAccount again; each
    // registered window must be built once, at its first key, in file order, and frmScelta's entry
    // must not stop later sections.
    home.writeFile(QStringLiteral("LANG.lng"),
                   languageFile({"[<FORM>]->frmAccount", entry("chkUsaSMTP.Caption", "uno"),
                                 "[<FORM>]->frmScelta", entry("Caption", "nobody built me"),
                                 "[<FORM>]->frmImpDB", entry("Caption", "due"),
                                 "[<FORM>]->frmAccount", entry("mnuElimina.Caption", "tre")}));
    bLANG::ApplyLanguage();
    QCOMPARE(g_loads, (QStringList{"frmAccount:", "frmImpDB:"}));
    QCOMPARE(shown(row("frmAccount.mnuElimina.Caption")), QStringLiteral("tre"));
    QCOMPARE(shown(row("frmImpDB.Caption")), QStringLiteral("due"));
    // Windows built for their texts are left hidden.
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmAccount"))->isVisible());
    QVERIFY(!WindowRegistry::existing(QStringLiteral("frmImpDB"))->isVisible());
    QCOMPARE(WindowRegistry::existing(QStringLiteral("frmEditor")), nullptr); // no key of it in the file
}

void tst_LanguageResolver::loadSeesOnlyEarlierNamedTexts_data()
{
    QTest::addColumn<bool>("namedTextsFirst");
    QTest::addColumn<QString>("seen");
    // xxxNome comes from a bVAR entry; load sees it only when that section precedes the window's,
    // because the window is built at its first key as the file is read.
    QTest::newRow("named texts first") << true << "frmImpDB:Nome";
    QTest::newRow("named texts after") << false << "frmImpDB:";
}

void tst_LanguageResolver::loadSeesOnlyEarlierNamedTexts()
{
    QFETCH(bool, namedTextsFirst);
    QFETCH(QString, seen);
    TestHome home;
    WindowRegistry::add(QStringLiteral("frmImpDB"), [] { return makeImpDB(); });
    const QStringList named = {"[<MDLO>]->bVAR", entry("xxxNome", "Nome")};
    const QStringList window = {"[<FORM>]->frmImpDB", entry("lbl(0).Caption", "x")};
    home.writeFile(QStringLiteral("LANG.lng"), languageFile(namedTextsFirst ? named + window : window + named));
    bLANG::ApplyLanguage();
    QCOMPARE(g_loads, QStringList{seen});
    // Either way the named text is set by the end.
    QCOMPARE(bVAR::xxxNome, QStringLiteral("Nome"));
}

void tst_LanguageResolver::failedLoadStillTakesTheKey()
{
    TestHome home;
    // This window's load throws, yet its keys must still be applied and the next section still
    // read.
    WindowRegistry::add(QStringLiteral("frmAccount"), [] {
        FakeWindow* w = makeAccount();
        w->failLoad = true;
        return w;
    });
    WindowRegistry::add(QStringLiteral("frmImpDB"), [] { return makeImpDB(); });
    home.writeFile(QStringLiteral("LANG.lng"),
                   languageFile({"[<FORM>]->frmAccount", entry("chkUsaSMTP.Caption", "SMTP"),
                                 entry("Caption", " Account"), "[<FORM>]->frmImpDB", entry("Caption", " Importa")}));
    bLANG::ApplyLanguage();
    QCOMPARE(g_loads, (QStringList{"frmAccount:", "frmImpDB:"}));
    QCOMPARE(shown(row("frmAccount.chkUsaSMTP.Caption")), QStringLiteral("SMTP"));
    QCOMPARE(shown(row("frmAccount.Caption")), QStringLiteral(" Account"));
    QCOMPARE(shown(row("frmImpDB.Caption")), QStringLiteral(" Importa"));
}

void tst_LanguageResolver::missingTargets_data()
{
    using O = LanguageResolver::Outcome;
    QTest::addColumn<QString>("key");
    QTest::addColumn<LanguageResolver::Outcome>("outcome");
    // WindowNotBuilt for a window without a factory; TargetMissing when the control is absent, is
    // of a kind the property does not fit (Text on a QLabel) or the tab index is past the end;
    // ComponentNotBuilt for docking and grid keys while no resolver is installed, as cleanup
    // ensures.
    QTest::newRow("window nobody built") << "frmScelta.lbl.Caption" << O::WindowNotBuilt;
    QTest::newRow("control the window lacks") << "frmImpDB.lbl(3).Caption" << O::TargetMissing;
    QTest::newRow("text of a label") << "frmImpTXT.txtCartella.Text" << O::TargetMissing;
    QTest::newRow("tab the strip lacks") << "frmEditor.tb.TabCaption(2)" << O::TargetMissing;
    QTest::newRow("tool without a docking frame") << R"(frmEditor.Dks.Commands.GetToolButton("cmdBold").Caption)"
                                                  << O::ComponentNotBuilt;
    QTest::newRow("item without a grid") << R"(frmPropBody.prp.Item("Sinistra").Caption)" << O::ComponentNotBuilt;
}

void tst_LanguageResolver::missingTargets()
{
    QFETCH(QString, key);
    QFETCH(LanguageResolver::Outcome, outcome);
    WindowRegistry::add(QStringLiteral("frmImpDB"), [] { return makeImpDB(); });
    WindowRegistry::add(QStringLiteral("frmImpTXT"), [] {
        auto* w = new FakeWindow(QStringLiteral("frmImpTXT"));
        w->add<QLabel>(QStringLiteral("txtCartella"));
        return w;
    });
    WindowRegistry::add(QStringLiteral("frmEditor"), [] {
        auto* w = new FakeWindow(QStringLiteral("frmEditor"));
        w->add<QTabBar>(QStringLiteral("tb"))->addTab(QStringLiteral("Modifica"));
        return w;
    });
    WindowRegistry::add(QStringLiteral("frmPropBody"), [] { return new FakeWindow(QStringLiteral("frmPropBody")); });
    // resolve reports the outcome and a non-empty reason; apply then refuses the same key with
    // false.
    const LanguageResolver::Target target = LanguageResolver::resolve(row(key));
    QCOMPARE(target.outcome, outcome);
    QVERIFY(!target.reason.isEmpty());
    QVERIFY(!LanguageResolver::apply(row(key), QStringLiteral("x")));
}

void tst_LanguageResolver::componentKeysGoToTheirComponent()
{
    QStringList asked;
    QStringList set;
    // Stands in for both component resolvers: it logs window, component, name and target kind, and
    // returns a setter that appends name=text to set.
    const auto recorder = [&](QWidget* window, const LanguageKey& key) {
        asked << QStringLiteral("%1 %2 %3 %4").arg(window->objectName(), key.component, key.name).arg(int(key.target));
        const QString name = key.name;
        // name is copied into the setter so it does not depend on key once the recorder returns,
        // while set is captured by reference to collect results.
        return LanguageResolver::resolved([&set, name](const QString& text) { set << name + u'=' + text; });
    };
    // One recorder serves both, so the logged target kind shows which key type reached it.
    LanguageResolver::setDockingResolver(recorder);
    LanguageResolver::setGridResolver(recorder);
    WindowRegistry::add(QStringLiteral("frmMain"), [] { return new FakeWindow(QStringLiteral("frmMain")); });
    WindowRegistry::add(QStringLiteral("frmDestinatario"),
                        [] { return new FakeWindow(QStringLiteral("frmDestinatario")); });

    // The component and the quoted item name are parsed out of each key and passed to the
    // installed resolver with the window from the registry.
    QVERIFY(LanguageResolver::apply(row(R"(frmMain.Dks.Commands.GetStatic("stcHelp").Text)"), "Pronto..."));
    QVERIFY(LanguageResolver::apply(row(R"(frmMain.Dks.DockWindows("dckGruppi").Caption)"), "Gruppi"));
    QVERIFY(LanguageResolver::apply(row(R"(frmDestinatario.prp.Item("altro").Caption)"), "Altro"));
    QCOMPARE(asked, (QStringList{QStringLiteral("frmMain Dks stcHelp %1").arg(int(LanguageKey::Target::Static)),
                                 QStringLiteral("frmMain Dks dckGruppi %1").arg(int(LanguageKey::Target::DockPane)),
                                 QStringLiteral("frmDestinatario prp altro %1").arg(int(LanguageKey::Target::GridItem))}));
    // The texts reach the returned setters in apply order.
    QCOMPARE(set, (QStringList{"stcHelp=Pronto...", "dckGruppi=Gruppi", "altro=Altro"}));
}

QTEST_MAIN(tst_LanguageResolver)
#include "tst_LanguageResolver.moc"
