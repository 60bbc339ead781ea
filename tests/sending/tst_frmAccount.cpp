#include "AccountFixture.h"
#include "AccountStore.h"
#include "DockingFrame.h"
#include "FileSizeLimit.h"
#include "LanguageKeyTable.h"
#include "LanguageResolver.h"
#include "MemorySecrets.h"
#include "ScriptedUi.h"
#include "TestHome.h"
#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bVAR.h"
#include "frmAccount.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using AccountFixture::account;
using AccountFixture::bytesOf;
using AccountFixture::withoutPassword;

namespace {
AccountRecord direct(const QString& name)
{
    AccountRecord a = account(name, QString(), QString(), QString(), QString());
    a.useSmtp = QStringLiteral("0");
    a.authentication = QStringLiteral("0");
    return a;
}

// The fields as designed: empty texts, port 25, local port 0, EHLO, use-SMTP
// ticked, authentication unticked with the login disabled.
void verifyFreshFields(const frmAccount& w)
{
    for (QLineEdit* box : {w.txtNomeVisual, w.txtEmail, w.txtServerSMTP, w.txtUsername, w.txtPassword})
        QCOMPARE(box->text(), QString());
    QCOMPARE(w.txtServerPORT->text(), QStringLiteral("25"));
    QCOMPARE(w.txtOutPort->text(), QStringLiteral("0"));
    QCOMPARE(w.cmbSaluto->currentText(), QStringLiteral("EHLO"));
    QVERIFY(w.chkUsaSMTP->isChecked());
    QVERIFY(!w.chkAutentick->isChecked());
    QVERIFY(!w.txtUsername->isEnabled());
    QVERIFY(!w.lbl[11]->isEnabled());
}

// An editor on its own account file and an in-memory secret store.
struct Editor {
    explicit Editor(const QList<AccountRecord>& accounts = {})
    {
        path = home.dataPath() + QStringLiteral("Account.imp");
        if (!accounts.isEmpty())
            home.writeFile(QStringLiteral("data/Account.imp"), AccountFixture::file(accounts));
        w.useStore(path, secrets);
        w.load();
    }
    void fillIn(const QString& name, const QString& email)
    {
        w.txtNomeVisual->setText(name);
        w.txtEmail->setText(email);
        w.txtServerSMTP->setText(QStringLiteral("smtp.x.it"));
    }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < w.lstAccount->count(); ++i)
            texts << w.lstAccount->item(i)->text();
        return texts;
    }
    int selected() const
    {
        const auto items = w.lstAccount->selectedItems();
        return items.isEmpty() ? -1 : w.lstAccount->row(items.first());
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2)); }

    TestHome home;
    ScriptedUi ui;
    MemorySecrets secrets;
    QString path;
    frmAccount w;
};
}

class tst_frmAccount : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { WindowRegistry::closeAll(); }
    void validation_data();
    void validation();
    void designedState();
    void newAccountIsSavedAndSelected();
    void enablingRules();
    void selectionFillsTheFieldsInOrder();
    void mouseAndKeysSelectAlike();
    void changeKeepsTheSelection();
    void deletionDownToAnEmptyList();
    void rightClickOpensThePopupAndKeepsTheSelection();
    void failedWriteIsReportedAndTheListKept();
    void showingAsksForUnreadPasswordsWithoutAPrompt();
    void focusSelectsTheWholeText();
    void closeBoxDoesNothing();
    void createdHiddenByTheLanguageTexts();
    void mainCommandShowsItModally();
};

void tst_frmAccount::initTestCase()
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvena-no-bus");
    AccountFixture::nameCheckTexts();
    bVAR::Attenzione = QStringLiteral("Attenzione");
}

// Each box of the window reaches its check, and a failing check shows its message and
// saves nothing; the checks themselves are AccountForm's (tst_AccountForm).
void tst_frmAccount::validation_data()
{
    QTest::addColumn<QString>("box"); // the text box given the text; the others valid
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("useSmtp");
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QString>("failing"); // empty: the fields may be saved
    QTest::newRow("valid") << "txtNomeVisual" << "Anna" << true << true << "";
    QTest::newRow("txtNomeVisual") << "txtNomeVisual" << "" << true << false << "accNomeVisual";
    QTest::newRow("txtEmail") << "txtEmail" << "anna@x" << true << false << "accEmailCorretta";
    QTest::newRow("txtServerSMTP") << "txtServerSMTP" << "" << true << false << "accServerSMTP";
    QTest::newRow("txtServerPORT") << "txtServerPORT" << "0" << true << false << "accPort";
    QTest::newRow("txtOutPort") << "txtOutPort" << "70000" << true << false << "accPort";
    QTest::newRow("txtUsername") << "txtUsername" << "" << true << true << "accAutenticazione";
    QTest::newRow("txtPassword") << "txtPassword" << "" << true << true << "accAutenticazione";
    QTest::newRow("chkUsaSMTP unticked") << "txtServerSMTP" << "" << false << false << "";
    QTest::newRow("chkAutentick unticked") << "txtPassword" << "" << true << false << "";
}

void tst_frmAccount::validation()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(bool, useSmtp);
    QFETCH(bool, authentication);
    QFETCH(QString, failing);
    Editor e;
    e.fillIn(QStringLiteral("Anna"), QStringLiteral("anna@x.it"));
    e.w.txtUsername->setText(QStringLiteral("u"));
    e.w.txtPassword->setText(QStringLiteral("pw"));
    e.w.findChild<QLineEdit*>(box)->setText(text);
    e.w.chkUsaSMTP->setChecked(useSmtp);
    e.w.chkAutentick->setChecked(authentication);
    QCOMPARE(e.w.ValidateAccount(), failing.isEmpty());
    if (failing.isEmpty()) {
        QVERIFY(e.ui.messages.isEmpty());
        return;
    }
    QCOMPARE(e.ui.messages.size(), 1);
    const MessageBox::Request& shown = e.ui.messages.first();
    QCOMPARE(shown.text, QStringLiteral("ImpossibileContinuare\r\n\r\n") + failing + QStringLiteral("\r\n"));
    QCOMPARE(shown.title, QStringLiteral("Attenzione"));
    QCOMPARE(shown.icon, MessageBox::Icon::Information);
    QCOMPARE(shown.buttons, MessageBox::Buttons::Ok);

    // Nothing is saved.
    e.click(e.w.cmdNuovo);
    QCOMPARE(e.w.lstAccount->count(), 0);
    QVERIFY(!QFile::exists(e.path));
}

void tst_frmAccount::designedState()
{
    Editor e;
    QCOMPARE(e.w.windowTitle(), QStringLiteral(" Impostazioni Account"));
    QCOMPARE(e.w.size(), QSize(376, 446));
    QCOMPARE(e.w.lstAccount->geometry(), QRect(100, 20, 266, 82));
    QCOMPARE(e.w.lbl[2]->geometry(), QRect(-50, 173, 150, 13));
    QCOMPARE(e.w.txtOutPort->parentWidget(), e.w.pic);
    QCOMPARE(e.w.txtNomeVisual->maxLength(), 50);
    QCOMPARE(e.w.txtServerPORT->maxLength(), 5);
    QCOMPARE(e.w.txtPassword->maxLength(), 255);
    QCOMPARE(e.w.txtPassword->echoMode(), QLineEdit::Password);
    verifyFreshFields(e.w);
    QVERIFY(!e.w.cmbSaluto->isEnabled());
    QVERIFY(!e.w.cmdModifica->isEnabled());
    QCOMPARE(e.w.mnuElimina->text(), QStringLiteral("&Elimina Account"));
}

void tst_frmAccount::newAccountIsSavedAndSelected()
{
    Editor e({account(QStringLiteral("Anna"))});
    QCOMPARE(e.items(), QStringList{"Anna [anna@x.it]"});
    QCOMPARE(e.selected(), -1);
    e.fillIn(QStringLiteral("a|b"), QStringLiteral("ab@x.it"));
    e.w.txtOutPort->setText(QStringLiteral("1|0"));
    e.w.chkAutentick->setChecked(true);
    e.w.txtUsername->setText(QStringLiteral("ab"));
    e.w.txtPassword->setText(QStringLiteral("pw2"));
    e.click(e.w.cmdNuovo);
    QVERIFY(e.ui.messages.isEmpty());
    QCOMPARE(e.items(), (QStringList{"Anna [anna@x.it]", "ab [ab@x.it]"}));
    QCOMPARE(e.selected(), 1);
    QVERIFY(e.w.cmdModifica->isEnabled());
    QCOMPARE(e.w.txtNomeVisual->text(), QStringLiteral("ab"));
    QCOMPARE(e.w.txtOutPort->text(), QStringLiteral("10"));
    AccountRecord saved = e.w.store().at(1);
    QCOMPARE(saved.fields(), (QStringList{"1", "ab", "ab@x.it", "smtp.x.it", "25", "1", "ab", "pw2", "EHLO", "10", "1"}));
    saved.password.clear();
    AccountRecord first = account(QStringLiteral("Anna"));
    first.password.clear(); // moved to the secret store when read
    QCOMPARE(bytesOf(e.path), AccountFixture::file({first, saved}));
}

void tst_frmAccount::enablingRules()
{
    Editor e;
    e.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.w));
    e.click(e.w.chkAvanzate);
    QVERIFY(e.w.cmbSaluto->isEnabled() && e.w.txtOutPort->isEnabled() && e.w.lbl[6]->isEnabled());
    e.click(e.w.chkAutentick);
    QVERIFY(e.w.txtUsername->isEnabled() && e.w.txtPassword->isEnabled() && e.w.lbl[10]->isEnabled());

    e.w.txtServerPORT->setText(QStringLiteral("587"));
    e.click(e.w.chkUsaSMTP); // untick
    for (QWidget* off : std::initializer_list<QWidget*>{e.w.lbl[7], e.w.txtServerSMTP, e.w.txtServerPORT,
                                                        e.w.chkAutentick, e.w.lbl[10], e.w.lbl[11],
                                                        e.w.txtUsername, e.w.txtPassword})
        QVERIFY(!off->isEnabled());
    QCOMPARE(e.w.txtServerPORT->text(), QStringLiteral("587"));
    e.click(e.w.chkUsaSMTP); // the user ticks it again
    QCOMPARE(e.w.txtServerPORT->text(), QStringLiteral("25"));
    QVERIFY(e.w.txtServerSMTP->isEnabled() && e.w.chkAutentick->isEnabled() && e.w.txtPassword->isEnabled());

    // Set in code, the box runs its rule but leaves the port.
    e.w.txtServerPORT->setText(QStringLiteral("587"));
    e.w.chkUsaSMTP->setChecked(false);
    QVERIFY(!e.w.txtServerSMTP->isEnabled());
    e.w.chkUsaSMTP->setChecked(true);
    QVERIFY(e.w.txtServerSMTP->isEnabled());
    QCOMPARE(e.w.txtServerPORT->text(), QStringLiteral("587"));
    e.w.hide();
}

void tst_frmAccount::selectionFillsTheFieldsInOrder()
{
    AccountRecord a = direct(QStringLiteral("Anna"));
    a.authentication = QStringLiteral("1");
    a.userName = QStringLiteral("ua");
    AccountRecord b = direct(QStringLiteral("Bruno"));
    b.authentication = QStringLiteral("1");
    b.userName = QStringLiteral("ub");
    b.localPort = QStringLiteral("2525");
    b.greeting = QStringLiteral("ehlo");
    AccountRecord c = account(QStringLiteral("Carla"), QStringLiteral("uc"), QStringLiteral("pc"));
    c.serverPort = QStringLiteral("587");
    c.authentication = QStringLiteral("0");
    Editor e({a, b, c});
    e.w.lstAccount->setCurrentRow(0);
    QVERIFY(!e.w.chkUsaSMTP->isChecked());
    QVERIFY(!e.w.chkAutentick->isEnabled());
    QVERIFY(!e.w.txtUsername->isEnabled());
    QCOMPARE(e.w.txtUsername->text(), QStringLiteral("ua"));
    QVERIFY(e.w.cmdModifica->isEnabled());

    // The use-SMTP box does not change: its rule does not run, the login boxes follow
    // the authentication box alone.
    e.w.lstAccount->setCurrentRow(1);
    QCOMPARE(e.w.txtNomeVisual->text(), QStringLiteral("Bruno"));
    QVERIFY(e.w.txtUsername->isEnabled());
    QVERIFY(!e.w.chkAutentick->isEnabled());
    QVERIFY(!e.w.txtServerSMTP->isEnabled());
    QCOMPARE(e.w.cmbSaluto->currentText(), QStringLiteral("HELO"));
    QCOMPARE(e.w.txtOutPort->text(), QStringLiteral("2525"));

    e.w.lstAccount->setCurrentRow(2);
    QCOMPARE(e.w.txtServerPORT->text(), QStringLiteral("587"));
    QVERIFY(e.w.chkUsaSMTP->isChecked() && e.w.txtServerPORT->isEnabled() && e.w.chkAutentick->isEnabled());
    QVERIFY(!e.w.txtUsername->isEnabled());
    QCOMPARE(e.w.txtPassword->text(), QStringLiteral("pc"));
    QCOMPARE(e.w.cmbSaluto->currentText(), QStringLiteral("EHLO"));
    QVERIFY(!e.w.cmbSaluto->isEnabled()); // the advanced box keeps its state

    e.w.lstAccount->clearSelection();
    QVERIFY(!e.w.cmdModifica->isEnabled());
    QCOMPARE(e.w.txtNomeVisual->text(), QStringLiteral("Carla"));
}

// A click on an account and the arrow key that reaches it leave the same fields,
// enabled alike: the selection runs once, whatever selected.
void tst_frmAccount::mouseAndKeysSelectAlike()
{
    AccountRecord a = direct(QStringLiteral("Bruno"));
    a.authentication = QStringLiteral("1");
    a.userName = QStringLiteral("ub");
    const QList<AccountRecord> accounts = {account(QStringLiteral("Anna")), a};
    const auto state = [](const frmAccount& w) {
        QStringList enabled;
        for (QWidget* widget : w.findChildren<QWidget*>()) {
            if (widget->isEnabled() && !widget->objectName().isEmpty())
                enabled << widget->objectName();
        }
        enabled.sort();
        return enabled;
    };
    Editor clicked(accounts);
    clicked.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clicked.w));
    QListWidget* list = clicked.w.lstAccount;
    list->setCurrentRow(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(clicked.selected(), 1);
    QVERIFY(!clicked.w.chkUsaSMTP->isChecked());
    QVERIFY(!clicked.w.txtUsername->isEnabled() && !clicked.w.txtPassword->isEnabled());

    Editor keyed(accounts);
    keyed.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&keyed.w));
    keyed.w.lstAccount->setCurrentRow(0);
    QTest::keyClick(keyed.w.lstAccount, Qt::Key_Down);
    QCOMPARE(keyed.selected(), 1);
    QCOMPARE(state(clicked.w), state(keyed.w));
    clicked.w.hide();
    keyed.w.hide();
}

void tst_frmAccount::changeKeepsTheSelection()
{
    Editor e({account(QStringLiteral("Anna")), account(QStringLiteral("Bruno"), QStringLiteral("b"))});
    e.w.lstAccount->setCurrentRow(1);
    e.w.txtNomeVisual->setText(QStringLiteral("Bruna"));
    e.w.txtServerPORT->setText(QStringLiteral("465"));
    e.click(e.w.cmdModifica);
    QVERIFY(e.ui.messages.isEmpty());
    QCOMPARE(e.items(), (QStringList{"Anna [anna@x.it]", "Bruna [bruno@x.it]"}));
    QCOMPARE(e.selected(), 1);
    Editor reread;
    reread.w.useStore(e.path, e.secrets);
    reread.w.LoadAccountList();
    QCOMPARE(reread.w.store().at(1).displayName, QStringLiteral("Bruna"));
    QCOMPARE(reread.w.store().at(1).serverPort, QStringLiteral("465"));
    QCOMPARE(reread.w.store().at(1).password, QStringLiteral("pw"));
}

void tst_frmAccount::deletionDownToAnEmptyList()
{
    Editor e({account(QStringLiteral("Anna")), account(QStringLiteral("Bruno"), QStringLiteral("b")),
              account(QStringLiteral("Carla"), QStringLiteral("c"))});
    // Without a selection the key deletes nothing.
    QTest::keyClick(e.w.lstAccount, Qt::Key_Delete);
    QCOMPARE(e.w.lstAccount->count(), 3);

    e.w.lstAccount->setCurrentRow(1);
    QTest::keyClick(e.w.lstAccount, Qt::Key_Delete);
    QCOMPARE(e.items(), (QStringList{"Anna [anna@x.it]", "Carla [carla@x.it]"}));
    QCOMPARE(e.selected(), 1);
    QCOMPARE(e.w.txtNomeVisual->text(), QStringLiteral("Carla"));
    QCOMPARE(e.w.store().at(1).id, QStringLiteral("1"));
    QCOMPARE(bytesOf(e.path).count("\r\n"), 2);

    e.w.mnuElimina->trigger(); // the last item: the one before it is selected
    QCOMPARE(e.items(), QStringList{"Anna [anna@x.it]"});
    QCOMPARE(e.selected(), 0);
    QVERIFY(e.w.cmdModifica->isEnabled());

    e.w.chkAutentick->setChecked(true);
    e.w.chkAvanzate->setChecked(true);
    e.w.cmbSaluto->setCurrentIndex(1);
    e.w.txtServerPORT->setText(QStringLiteral("587"));
    QTest::keyClick(e.w.lstAccount, Qt::Key_Delete);
    QCOMPARE(e.w.lstAccount->count(), 0);
    QCOMPARE(bytesOf(e.path), QByteArray(""));
    QVERIFY(!e.w.cmdModifica->isEnabled());
    verifyFreshFields(e.w);
    QVERIFY(e.secrets.entries.isEmpty());

    // The next account is written with id 0.
    e.fillIn(QStringLiteral("Dario"), QStringLiteral("dario@x.it"));
    e.click(e.w.cmdNuovo);
    QCOMPARE(e.w.store().at(0).id, QStringLiteral("0"));
    QCOMPARE(bytesOf(e.path).count("\r\n"), 1);
}

void tst_frmAccount::rightClickOpensThePopupAndKeepsTheSelection()
{
    Editor e({account(QStringLiteral("Anna")), account(QStringLiteral("Bruno"), QStringLiteral("b"))});
    e.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.w));
    e.w.lstAccount->setCurrentRow(0);
    const QPoint second = e.w.lstAccount->visualItemRect(e.w.lstAccount->item(1)).center();
    QTest::mousePress(e.w.lstAccount->viewport(), Qt::RightButton, {}, second);
    QTest::mouseRelease(e.w.lstAccount->viewport(), Qt::RightButton, {}, second);
    QCOMPARE(e.selected(), 0);
    QTRY_VERIFY(e.w.mnuElenco->isVisible());
    e.w.mnuElenco->hide();
    e.w.hide();
}

void tst_frmAccount::failedWriteIsReportedAndTheListKept()
{
    // Two accounts, so that what is left after a delete is no empty file either.
    Editor e({account(QStringLiteral("Anna")), account(QStringLiteral("Carla"))});
    const QByteArray before = bytesOf(e.path);
    const QStringList kept = e.items();
    const QHash<QString, QString> secrets = e.secrets.entries;
    QCOMPARE(kept.size(), 2);
    QCOMPARE(secrets.size(), 1);
    // Every file written from here on holds no more than 8 bytes: each save of the list fails half-way.
    const FileSizeLimit tiny(8);
    QVERIFY(tiny.applied());
    // A new login with its password: the secret store does not keep it.
    e.fillIn(QStringLiteral("Bruno"), QStringLiteral("bruno@x.it"));
    e.w.chkAutentick->setChecked(true);
    e.w.txtUsername->setText(QStringLiteral("bruno"));
    e.w.txtPassword->setText(QStringLiteral("nuova"));
    e.click(e.w.cmdNuovo);
    QCOMPARE(e.ui.messages.size(), 1);
    QCOMPARE(e.ui.messages.first().icon, MessageBox::Icon::Critical);
    QVERIFY(e.ui.messages.first().text.startsWith(QStringLiteral("Impossibile salvare gli account.")));
    QCOMPARE(e.items(), kept);
    e.w.lstAccount->setCurrentRow(0);
    e.w.txtNomeVisual->setText(QStringLiteral("Anita"));
    e.w.txtPassword->setText(QStringLiteral("cambiata")); // the login Anna shares with Carla
    e.click(e.w.cmdModifica);
    QCOMPARE(e.items(), kept);
    QTest::keyClick(e.w.lstAccount, Qt::Key_Delete);
    QCOMPARE(e.items(), kept);
    QCOMPARE(e.ui.messages.size(), 3);
    QCOMPARE(bytesOf(e.path), before);
    QCOMPARE(e.secrets.entries, secrets);
    QCOMPARE(e.w.store().at(1).password, QStringLiteral("pw"));
}

// Every showing asks the store again for a password it kept locked, in a way that
// never lets it ask the user; the fields keep what they showed.
void tst_frmAccount::showingAsksForUnreadPasswordsWithoutAPrompt()
{
    const AccountRecord anna = account(QStringLiteral("Anna"));
    const QString login = AccountStore::loginKey(anna);
    TestHome home;
    ScriptedUi ui;
    MemorySecrets secrets;
    secrets.entries = {{login, "pw"}};
    secrets.locked = {login};
    home.writeFile(QStringLiteral("data/Account.imp"), AccountFixture::file({withoutPassword(anna)}));
    frmAccount w;
    w.useStore(home.dataPath() + QStringLiteral("Account.imp"), secrets);
    w.load();
    w.lstAccount->setCurrentRow(0);
    w.txtNomeVisual->setText(QStringLiteral("Anna typed"));
    const auto show = [&w] {
        QTimer close;
        connect(&close, &QTimer::timeout, &w, [&w] {
            if (w.isVisible())
                w.cmdChiudi->click();
        });
        close.start(20);
        w.showOver(nullptr);
    };
    for (int showing = 0; showing < 2; ++showing) {
        secrets.calls.clear();
        show();
        QCOMPARE(secrets.calls, QStringList{QStringLiteral("readUnprompted ") + login});
        QVERIFY(w.txtPassword->text().isEmpty());
        QVERIFY(!w.txtPassword->placeholderText().isEmpty());
    }
    secrets.locked.clear();
    show();
    QCOMPARE(w.txtPassword->text(), QStringLiteral("pw"));
    QVERIFY(w.txtPassword->placeholderText().isEmpty());
    QCOMPARE(w.txtNomeVisual->text(), QStringLiteral("Anna typed"));
    QVERIFY(ui.messages.isEmpty());
}

void tst_frmAccount::focusSelectsTheWholeText()
{
    Editor e;
    e.w.show();
    QVERIFY(QTest::qWaitForWindowActive(&e.w));
    e.w.txtEmail->setText(QStringLiteral("anna@x.it"));
    e.w.txtOutPort->setText(QStringLiteral("2525"));
    e.w.txtOutPort->setCursorPosition(1);
    e.w.chkAvanzate->setChecked(true);
    e.w.txtEmail->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(e.w.txtEmail->hasFocus());
    QCOMPARE(e.w.txtEmail->selectedText(), QStringLiteral("anna@x.it"));
    QCOMPARE(e.w.txtEmail->cursorPosition(), 0);
    e.w.txtOutPort->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(e.w.txtOutPort->hasFocus());
    QVERIFY(e.w.txtOutPort->selectedText().isEmpty());
    e.w.hide();
}

void tst_frmAccount::closeBoxDoesNothing()
{
    Editor e;
    e.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.w));
    e.w.close();
    QTest::keyClick(&e.w, Qt::Key_Escape);
    QVERIFY(e.w.isVisible());
    e.click(e.w.cmdChiudi);
    QVERIFY(!e.w.isVisible());
}

void tst_frmAccount::createdHiddenByTheLanguageTexts()
{
    TestHome home;
    ScriptedUi ui;
    AccountRecord a = account(QStringLiteral("Anna"));
    a.password.clear();
    home.writeFile(QStringLiteral("data/Account.imp"), AccountFixture::file({a}));
    WindowCatalogue::registerAll();
    QVERIFY(LanguageResolver::apply(*LanguageKeyTable::find(QStringLiteral("frmAccount.lbl(9).Caption")),
                                    QStringLiteral("PORT")));
    auto* editor = qobject_cast<frmAccount*>(WindowRegistry::existing(QStringLiteral("frmAccount")));
    QVERIFY(editor);
    QVERIFY(!editor->isVisible());
    QCOMPARE(editor->lbl[9]->text(), QStringLiteral("PORT"));
    QCOMPARE(editor->lstAccount->count(), 1);
    QCOMPARE(editor->lstAccount->item(0)->text(), QStringLiteral("Anna [anna@x.it]"));
    for (const LanguageKey& row : LanguageKeyTable::all()) {
        if (row.object == u"frmAccount")
            QVERIFY2(LanguageResolver::resolve(row).outcome == LanguageResolver::Outcome::Resolved, qPrintable(row.key));
    }
}

void tst_frmAccount::mainCommandShowsItModally()
{
    TestHome home;
    ScriptedUi ui;
    home.addDatabase();
    bGlobal::ProviderPrefix = bGlobal::ProviderText;
    bGlobal::UseDatabase(home.dataPath() + QStringLiteral("data.db"));
    WindowCatalogue::registerAll();
    auto* main = WindowRegistry::get<frmMain>();
    bool shownModal = false;
    auto* poll = new QTimer(this);
    poll->setInterval(5);
    connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* editor = qobject_cast<frmAccount*>(WindowRegistry::existing(QStringLiteral("frmAccount")));
        if (!editor || !editor->isVisible())
            return;
        poll->stop();
        shownModal = editor->isModal() && QApplication::activeModalWidget() == editor;
        editor->cmdChiudi->click();
    });
    poll->start();
    main->Dks->Commands().Item(QStringLiteral("cmdFileAccount"))->action()->trigger();
    poll->deleteLater();
    QVERIFY(shownModal);
}

QTEST_MAIN(tst_frmAccount)
#include "tst_frmAccount.moc"
