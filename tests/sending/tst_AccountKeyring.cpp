#include "AccountFixture.h"
#include "AccountStore.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "KeychainSecretStore.h"
#include "KeyringSession.h"
#include "ScriptedUi.h"
#include "SendingFixture.h"
#include "SmtpTestServer.h"
#include "TestHome.h"
#include "UnlockCalls.h"
#include "frmAccount.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <csignal>

using AccountFixture::account;
using AccountFixture::bytesOf;
using AccountFixture::withoutPassword;
using AccountFixture::file;
using Result = SecretStore::Result;

namespace {
// The attributes QtKeychain gives the secrets it stores for the program.
QMap<QString, QString> entryAttributes(const QString& key)
{
    return {{"xdg:schema", "org.qt.keychain"}, {"user", key}, {"server", "Corvena"}, {"type", "plaintext"}};
}

// The account editor on an account file and the real keyring, loaded as at start-up.
struct Editor {
    Editor(const QString& path, SecretStore& secrets)
    {
        w.useStore(path, secrets);
        w.load();
    }
    ScriptedUi ui;
    frmAccount w;
};
}

// The account store against a real secret store: gnome-keyring in a private
// D-Bus session with its own home, its login keyring unlocked with a password.
class tst_AccountKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secretsRoundTrip();
    void passwordLeavesTheFileAndReadsBack();
    void sharedLoginAndDeletion();
    void secretFollowsAnEditedServer();
    void legacyPasswordMovesToTheKeyring();
    void lockedKeyringLeavesThePasswordUnread();
    void lockedKeyringNeitherDeletesNorClears_data();
    void lockedKeyringNeitherDeletesNorClears();
    void unreadPasswordIsToldAndKept();
    void aLockedEntryLeavesTheOtherAccountsRead();
    void anotherProgramsLockedItemIsNotOurs();
    void aPasswordTheLockedKeyringRefusesIsNotFiled_data();
    void aPasswordTheLockedKeyringRefusesIsNotFiled();
    void anotherSecretBesideTheFilesPasswordIsSettled_data();
    void anotherSecretBesideTheFilesPasswordIsSettled();
    void oneUnlockPromptAnAction_data();
    void oneUnlockPromptAnAction();
    void aNeverReadPasswordComesBackAfterAFailedDeletion();
    void mailingStartTakesThePasswordFromTheKeyring_data();
    void mailingStartTakesThePasswordFromTheKeyring();
    void unansweredStoreIsNotAskedAgain();

private:
    QString readSecret(const QString& key);
    // The accounts of the file, read with the keyring.
    AccountStore opened(const QString& path);
    // Locks the keyring; the guard unlocks it again.
    auto locked();

    KeyringSession m_session;
    QByteArray m_address;
    KeychainSecretStore m_keychain{10000};
};

void tst_AccountKeyring::initTestCase()
{
    QVERIFY2(KeyringSession::available(),
             "dbus-run-session or gnome-keyring-daemon is not installed (scripts/setup.sh installs dbus and gnome-keyring)");
    QString error;
    m_address = m_session.start(error);
    QVERIFY2(!m_address.isEmpty(), qPrintable(error));
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
}

QString tst_AccountKeyring::readSecret(const QString& key)
{
    QString secret;
    switch (m_keychain.read(key, secret)) {
    case Result::Done:
        return secret;
    case Result::NotFound:
        return QStringLiteral("<none>");
    case Result::Locked:
        return QStringLiteral("<locked>");
    default:
        return QStringLiteral("<failed>");
    }
}

auto tst_AccountKeyring::locked()
{
    QString error;
    if (!m_session.lock(error))
        qFatal("the keyring cannot be locked: %s", qPrintable(error));
    return qScopeGuard([this] {
        QString error;
        if (!m_session.unlock(error))
            qWarning("the keyring stays locked: %s", qPrintable(error));
    });
}

AccountStore tst_AccountKeyring::opened(const QString& path)
{
    AccountStore store(path, m_keychain);
    store.load();
    return store;
}

void tst_AccountKeyring::secretsRoundTrip()
{
    QCOMPARE(readSecret(QStringLiteral("smtp://nobody@nowhere:25")), QStringLiteral("<none>"));
    QCOMPARE(m_keychain.write(QStringLiteral("k1"), QStringLiteral("è segreto|")), Result::Done);
    QCOMPARE(readSecret(QStringLiteral("k1")), QStringLiteral("è segreto|"));
    QCOMPARE(m_keychain.remove(QStringLiteral("k1")), Result::Done);
    QCOMPARE(readSecret(QStringLiteral("k1")), QStringLiteral("<none>"));
}

void tst_AccountKeyring::passwordLeavesTheFileAndReadsBack()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("s3cret"));
    store.add(a);
    QCOMPARE(bytesOf(path), file({withoutPassword(a)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("s3cret"));
    AccountStore again = opened(path);
    QCOMPARE(again.at(0).password, QStringLiteral("s3cret"));
}

void tst_AccountKeyring::sharedLoginAndDeletion()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    store.add(account(QStringLiteral("Bruno"), QStringLiteral("shared"), QStringLiteral("one")));
    store.add(account(QStringLiteral("Carla"), QStringLiteral("shared"), QStringLiteral("two")));
    const QString login = AccountStore::loginKey(store.at(0));
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    store.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("two"));
    AccountStore again = opened(path);
    QCOMPARE(again.count(), 1);
    QCOMPARE(again.at(0).password, QStringLiteral("two"));
    again.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("<none>"));
    QCOMPARE(bytesOf(path), QByteArray(""));
}

void tst_AccountKeyring::secretFollowsAnEditedServer()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    store.add(account(QStringLiteral("Dario"), QStringLiteral("dario"), QStringLiteral("pd")));
    const QString before = AccountStore::loginKey(store.at(0));
    AccountRecord moved = store.at(0);
    moved.serverSmtp = QStringLiteral("mail.y.it");
    store.change(0, moved);
    QCOMPARE(readSecret(before), QStringLiteral("<none>"));
    QCOMPARE(readSecret(AccountStore::loginKey(moved)), QStringLiteral("pd"));
    store.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(moved)), QStringLiteral("<none>"));
}

void tst_AccountKeyring::legacyPasswordMovesToTheKeyring()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord e = account(QStringLiteral("Elena"), QStringLiteral("elena"), QStringLiteral("clear"));
    home.writeFile(QStringLiteral("data/Account.imp"), file({e}));
    AccountStore store = opened(path);
    QCOMPARE(store.at(0).password, QStringLiteral("clear"));
    QCOMPARE(bytesOf(path), file({withoutPassword(e)}));
    QCOMPARE(AccountFixture::mode(path), 0600);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("clear"));
    store.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(e)), QStringLiteral("<none>"));
}

// A keyring that stays locked (its unlock prompt cancelled, or none can be shown,
// as here without a display) gives no password: the password it keeps is unread, not
// absent, and a removal it does not carry out is no success. A login it holds no
// secret for is still absent.
void tst_AccountKeyring::lockedKeyringLeavesThePasswordUnread()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store = opened(path);
    const AccountRecord h = account(QStringLiteral("Ilaria"), QStringLiteral("ilaria"), QStringLiteral("pi"));
    store.add(h);
    QString error;
    QVERIFY2(m_session.lock(error), qPrintable(error));
    auto unlock = qScopeGuard([this] {
        QString error;
        if (!m_session.unlock(error))
            qWarning("the keyring stays locked: %s", qPrintable(error));
    });
    QCOMPARE(readSecret(AccountStore::loginKey(h)), QStringLiteral("<locked>"));
    QCOMPARE(readSecret(QStringLiteral("smtp://nobody@nowhere:25")), QStringLiteral("<none>"));
    AccountStore locked = opened(path);
    QVERIFY(locked.at(0).password.isEmpty());
    QVERIFY(locked.passwordUnread(0));
    QCOMPARE(m_keychain.remove(AccountStore::loginKey(h)), Result::Locked);

    unlock.dismiss();
    QVERIFY2(m_session.unlock(error), qPrintable(error));
    AccountStore again = opened(path);
    QCOMPARE(again.at(0).password, QStringLiteral("pi"));
    QVERIFY(!again.passwordUnread(0));
    again.remove(0);
    QCOMPARE(readSecret(AccountStore::loginKey(h)), QStringLiteral("<none>"));
}

void tst_AccountKeyring::lockedKeyringNeitherDeletesNorClears_data()
{
    QTest::addColumn<bool>("deletion"); // false: the password cleared, the login unticked
    QTest::addColumn<bool>("read");     // the password was read before the keyring was locked
    QTest::newRow("a deletion") << true << true;
    QTest::newRow("a deletion of a password never read") << true << false;
    QTest::newRow("a cleared password") << false << true;
}

// Where the keyring keeps a password that a deletion or a cleared password leaves
// unused, the file keeps the account too and the user is told why; unlocked, the
// same command changes both, also for a password never read, and nothing that was
// cleared comes back at the next start.
void tst_AccountKeyring::lockedKeyringNeitherDeletesNorClears()
{
    QFETCH(bool, deletion);
    QFETCH(bool, read);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord a = account(QStringLiteral("Alice"), QStringLiteral("alice"), QStringLiteral("pa"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("bruno"), QStringLiteral("pb"));
    {
        AccountStore writer = opened(path);
        writer.add(a);
        writer.add(b);
    }
    const QByteArray before = bytesOf(path);
    std::optional<Editor> e;
    if (read)
        e.emplace(path, m_keychain);
    auto unlock = locked();
    if (!read)
        e.emplace(path, m_keychain);
    QCOMPARE(e->w.store().passwordUnread(0), !read);
    const auto command = [&] {
        e->w.lstAccount->setCurrentRow(0);
        if (deletion) {
            QTest::keyClick(e->w.lstAccount, Qt::Key_Delete);
            return;
        }
        e->w.txtPassword->clear();
        e->w.chkAutentick->setChecked(false);
        e->w.cmdModifica->click();
    };
    command();
    QCOMPARE(e->ui.messages.size(), 1);
    QCOMPARE(e->ui.messages.first().icon, MessageBox::Icon::Critical);
    QVERIFY2(e->ui.messages.first().text.contains(
                 QStringLiteral("la password dell'account Alice [alice@x.it] dal portachiavi del sistema, che è "
                                "bloccato: sbloccarlo e riprovare.")),
             qPrintable(e->ui.messages.first().text));
    QCOMPARE(e->w.lstAccount->count(), 2);
    QCOMPARE(bytesOf(path), before);
    unlock.dismiss();
    QString error;
    QVERIFY2(m_session.unlock(error), qPrintable(error));
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("pa"));

    e->ui.messages.clear();
    command();
    QVERIFY(e->ui.messages.isEmpty());
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("<none>"));
    AccountStore again = opened(path);
    QCOMPARE(again.count(), deletion ? 1 : 2);
    if (!deletion) {
        QCOMPARE(again.at(0).authentication, QStringLiteral("0"));
        QCOMPARE(again.at(0).password, QString());
        QVERIFY(!again.passwordUnread(0));
    }
    QCOMPARE(again.at(deletion ? 0 : 1).password, QStringLiteral("pb"));
    again.remove(again.count() - 1);
}

// A password the keyring kept locked when the editor read the accounts is told as
// unread, and a change that leaves its box empty keeps it; once the keyring is
// unlocked (by the sending window's prompt), showing the editor again shows it.
void tst_AccountKeyring::unreadPasswordIsToldAndKept()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord a = account(QStringLiteral("Alice"), QStringLiteral("alice"), QStringLiteral("pa"));
    opened(path).add(a);
    auto unlock = locked();
    Editor e(path, m_keychain);
    e.w.lstAccount->setCurrentRow(0);
    QVERIFY(e.w.chkAutentick->isChecked());
    QCOMPARE(e.w.txtPassword->text(), QString());
    QCOMPARE(e.w.txtPassword->placeholderText(), QStringLiteral("Password non letta dal portachiavi"));
    e.w.txtNomeVisual->setText(QStringLiteral("Alicia"));
    e.w.cmdModifica->click();
    QVERIFY2(e.ui.messages.isEmpty(), qPrintable(e.ui.messages.value(0).text));
    QCOMPARE(e.w.lstAccount->item(0)->text(), QStringLiteral("Alicia [alice@x.it]"));
    QVERIFY(e.w.store().passwordUnread(0));
    unlock.dismiss();
    QString error;
    QVERIFY2(m_session.unlock(error), qPrintable(error));
    QCOMPARE(readSecret(AccountStore::loginKey(a)), QStringLiteral("pa"));

    QTimer close;
    connect(&close, &QTimer::timeout, &e.w, [&e] {
        if (e.w.isVisible())
            e.w.cmdChiudi->click();
    });
    close.start(20);
    e.w.showOver(nullptr);
    QCOMPARE(e.w.txtPassword->text(), QStringLiteral("pa"));
    QCOMPARE(e.w.txtPassword->placeholderText(), QString());
    QCOMPARE(e.w.txtNomeVisual->text(), QStringLiteral("Alicia"));
    AccountStore again = opened(path);
    QCOMPARE(again.at(0).displayName, QStringLiteral("Alicia"));
    QCOMPARE(again.at(0).password, QStringLiteral("pa"));
    again.remove(0);
}

// Bruno's password sits in a collection that stays open while Alice's is locked:
// only Alice's account is unread.
void tst_AccountKeyring::aLockedEntryLeavesTheOtherAccountsRead()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord a = account(QStringLiteral("Alice"), QStringLiteral("alice"), QStringLiteral("pa"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("bruno"), QStringLiteral("pb"));
    QCOMPARE(m_keychain.write(AccountStore::loginKey(a), QStringLiteral("pa")), Result::Done);
    QString error;
    QVERIFY2(m_session.addItem(KeyringSession::Collection::Session, entryAttributes(AccountStore::loginKey(b)),
                               QStringLiteral("pb"), error),
             qPrintable(error));
    home.writeFile(QStringLiteral("data/Account.imp"), file({withoutPassword(a), withoutPassword(b)}));
    {
        auto unlock = locked();
        Editor e(path, m_keychain);
        QVERIFY(e.w.store().passwordUnread(0));
        QVERIFY(!e.w.store().passwordUnread(1));
        e.w.lstAccount->setCurrentRow(1);
        QCOMPARE(e.w.txtPassword->text(), QStringLiteral("pb"));
        QCOMPARE(e.w.txtPassword->placeholderText(), QString());
    }
    QCOMPARE(m_keychain.remove(AccountStore::loginKey(a)), Result::Done);
    QCOMPARE(m_keychain.remove(AccountStore::loginKey(b)), Result::Done);
}

// Another program's item under the same user and server, kept locked, is not the
// program's own: the program holds no password for that login.
void tst_AccountKeyring::anotherProgramsLockedItemIsNotOurs()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord c = account(QStringLiteral("Carla"), QStringLiteral("carla"), QString());
    QMap<QString, QString> theirs = entryAttributes(AccountStore::loginKey(c));
    theirs.insert(QStringLiteral("xdg:schema"), QStringLiteral("org.example.Other"));
    theirs.remove(QStringLiteral("type"));
    QString error;
    QVERIFY2(m_session.addItem(KeyringSession::Collection::Default, theirs, QStringLiteral("not ours"), error),
             qPrintable(error));
    home.writeFile(QStringLiteral("data/Account.imp"), file({c}));
    auto unlock = locked();
    QCOMPARE(readSecret(AccountStore::loginKey(c)), QStringLiteral("<none>"));
    QVERIFY(!opened(path).passwordUnread(0));
}

void tst_AccountKeyring::aPasswordTheLockedKeyringRefusesIsNotFiled_data()
{
    QTest::addColumn<QString>("command"); // "change" Bob's password, or "add" Carla
    QTest::addColumn<bool>("read");       // Bob's password was read before the keyring was locked
    QTest::newRow("a changed password, read before") << "change" << true;
    QTest::newRow("a changed password never read") << "change" << false;
    QTest::newRow("a new account") << "add" << true;
}

// A new or changed password that the locked keyring does not take (its unlock
// cannot be asked for here) never goes into the account file in its place: the save
// writes nothing and says why; unlocked, the same save puts it into the keyring.
void tst_AccountKeyring::aPasswordTheLockedKeyringRefusesIsNotFiled()
{
    QFETCH(QString, command);
    QFETCH(bool, read);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord bob = account(QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("B0b-Pw#2"));
    opened(path).add(bob);
    auto cleanUp = qScopeGuard([this] {
        for (const QString& user : {QStringLiteral("bob"), QStringLiteral("carla")})
            m_keychain.remove(AccountStore::loginKey(account(QString(), user)));
    });
    const QByteArray before = bytesOf(path);
    std::optional<Editor> e;
    if (read)
        e.emplace(path, m_keychain);
    std::optional<decltype(locked())> unlock(locked());
    if (!read)
        e.emplace(path, m_keychain);
    const AccountRecord carla = account(QStringLiteral("Carla"), QStringLiteral("carla"), QStringLiteral("C4rla#1"));
    const auto save = [&] {
        if (command == u"add") {
            e->w.txtNomeVisual->setText(carla.displayName);
            e->w.txtEmail->setText(carla.email);
            e->w.txtServerSMTP->setText(carla.serverSmtp);
            e->w.chkAutentick->setChecked(true);
            e->w.txtUsername->setText(carla.userName);
            e->w.txtPassword->setText(carla.password);
            e->w.cmdNuovo->click();
            return;
        }
        e->w.lstAccount->setCurrentRow(0);
        e->w.txtPassword->setText(QStringLiteral("B0b-NEW#3"));
        e->w.cmdModifica->click();
    };
    save();
    QCOMPARE(e->ui.messages.size(), 1);
    QCOMPARE(e->ui.messages.first().icon, MessageBox::Icon::Critical);
    const QString name = command == u"add" ? QStringLiteral("Carla [carla@x.it]") : QStringLiteral("Bob [bob@x.it]");
    QVERIFY2(e->ui.messages.first().text.endsWith(
                 QStringLiteral("Impossibile salvare la password dell'account %1 nel portachiavi del sistema, che è "
                                "bloccato: sbloccarlo e riprovare.")
                     .arg(name)),
             qPrintable(e->ui.messages.first().text));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(e->w.lstAccount->count(), 1);
    QCOMPARE(e->w.store().at(0).password, read ? bob.password : QString());
    unlock.reset();
    QCOMPARE(readSecret(AccountStore::loginKey(bob)), bob.password);
    QCOMPARE(readSecret(AccountStore::loginKey(carla)), QStringLiteral("<none>"));

    e->ui.messages.clear();
    save();
    QVERIFY2(e->ui.messages.isEmpty(), qPrintable(e->ui.messages.value(0).text));
    if (command == u"add") {
        QCOMPARE(bytesOf(path), file({withoutPassword(bob), withoutPassword(carla)}));
        QCOMPARE(readSecret(AccountStore::loginKey(carla)), carla.password);
    } else {
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(readSecret(AccountStore::loginKey(bob)), QStringLiteral("B0b-NEW#3"));
    }
}

void tst_AccountKeyring::anotherSecretBesideTheFilesPasswordIsSettled_data()
{
    QTest::addColumn<QString>("command"); // on Bob, whose password the file holds
    QTest::addColumn<QString>("after");   // Bob's password in the keyring once the command went through
    QTest::newRow("a deletion") << "delete" << "<none>";
    QTest::newRow("a cleared password") << "clear" << "<none>";
    QTest::newRow("a changed password") << "change" << "B0b-LAST#4";
}

// The account file holds Bob's password while the keyring holds another, locked: a
// command that leaves the keyring's secret unused or replaces it is refused while the
// keyring keeps it, also after a restart, and unlocked settles it, so that no
// password the user cleared or deleted comes back.
void tst_AccountKeyring::anotherSecretBesideTheFilesPasswordIsSettled()
{
    QFETCH(QString, command);
    QFETCH(QString, after);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord bob = account(QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("B0b-NEW#3"));
    const AccountRecord anna = account(QStringLiteral("Anna"), QStringLiteral("anna"), QStringLiteral("pa"));
    const QString login = AccountStore::loginKey(bob);
    QCOMPARE(m_keychain.write(login, QStringLiteral("B0b-Pw#2")), Result::Done);
    auto cleanUp = qScopeGuard([this, login] { m_keychain.remove(login); });
    home.writeFile(QStringLiteral("data/Account.imp"), file({bob, anna}));
    const QByteArray before = bytesOf(path);
    std::optional<decltype(locked())> unlock(locked());
    const auto run = [&](Editor& e) {
        e.w.lstAccount->setCurrentRow(0);
        QCOMPARE(e.w.txtPassword->text(), bob.password);
        if (command == u"delete") {
            QTest::keyClick(e.w.lstAccount, Qt::Key_Delete);
            return;
        }
        e.w.txtPassword->setText(command == u"clear" ? QString() : QStringLiteral("B0b-LAST#4"));
        e.w.chkAutentick->setChecked(command != u"clear");
        e.w.cmdModifica->click();
    };
    // At a start, and at the next one with the keyring still locked.
    for (int start = 0; start < 2; ++start) {
        Editor e(path, m_keychain);
        run(e);
        QCOMPARE(e.ui.messages.size(), 1);
        QVERIFY2(e.ui.messages.first().text.contains(QStringLiteral("dell'account Bob [bob@x.it]")) &&
                     e.ui.messages.first().text.endsWith(QStringLiteral("che è bloccato: sbloccarlo e riprovare.")),
                 qPrintable(e.ui.messages.first().text));
        QCOMPARE(bytesOf(path), before);
    }
    unlock.reset();
    QCOMPARE(readSecret(login), QStringLiteral("B0b-Pw#2"));
    {
        Editor e(path, m_keychain);
        run(e);
        QVERIFY2(e.ui.messages.isEmpty(), qPrintable(e.ui.messages.value(0).text));
    }
    QCOMPARE(readSecret(login), after);
    AccountRecord cleared = withoutPassword(bob);
    cleared.authentication = QStringLiteral("0");
    QCOMPARE(bytesOf(path), command == u"delete" ? file({withoutPassword(anna)})
                                                 : file({command == u"clear" ? cleared : withoutPassword(bob),
                                                         withoutPassword(anna)}));
    AccountStore again = opened(path);
    if (command == u"clear") {
        QCOMPARE(again.at(0).password, QString());
        QVERIFY(!again.passwordUnread(0));
    }
    again.remove(again.count() - 1);
}

void tst_AccountKeyring::oneUnlockPromptAnAction_data()
{
    QTest::addColumn<bool>("inFile");    // the file holds the three passwords
    QTest::addColumn<bool>("inKeyring"); // the keyring holds a password of each login
    QTest::addColumn<int>("saveAsks");   // the unlocks a save of the accounts asks for
    // A save keeps the passwords it could not read as they are, without asking.
    QTest::newRow("three passwords of the keyring") << false << true << 0;
    // A save tries to move the file's passwords into the keyring.
    QTest::newRow("three passwords of the file, three others in the keyring") << true << true << 1;
    QTest::newRow("three passwords of the file, none in the keyring") << true << false << 1;
}

// Once the locked keyring's unlock is cancelled, or cannot be asked for, as here
// without a display, the same reading or save of the accounts asks for it no more:
// the other logins are asked without a prompt, and stay unread.
void tst_AccountKeyring::oneUnlockPromptAnAction()
{
    QFETCH(bool, inFile);
    QFETCH(bool, inKeyring);
    QFETCH(int, saveAsks);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    QList<AccountRecord> accounts;
    for (const QString& name : {QStringLiteral("Alice"), QStringLiteral("Bruno"), QStringLiteral("Carla")})
        accounts << account(name, name.toLower(), QStringLiteral("p-") + name);
    auto cleanUp = qScopeGuard([this, accounts] {
        for (const AccountRecord& a : accounts)
            m_keychain.remove(AccountStore::loginKey(a));
    });
    QList<AccountRecord> lines;
    for (const AccountRecord& a : std::as_const(accounts)) {
        if (inKeyring)
            QCOMPARE(m_keychain.write(AccountStore::loginKey(a), QStringLiteral("old ") + a.password), Result::Done);
        lines << (inFile ? a : withoutPassword(a));
    }
    home.writeFile(QStringLiteral("data/Account.imp"), file(lines));
    auto unlock = locked();
    UnlockCalls calls;
    QString error;
    QVERIFY2(calls.start(m_address, error), qPrintable(error));

    AccountStore store = opened(path);
    QCOMPARE(calls.count(QStringLiteral("Unlock")), 1);
    QCOMPARE(calls.count(QStringLiteral("Prompt")), 1);
    for (qsizetype i = 0; i < accounts.size(); ++i)
        QCOMPARE(store.passwordUnread(i), !inFile);
    QCOMPARE(bytesOf(path), file(lines));

    AccountRecord renamed = store.at(2);
    renamed.displayName = QStringLiteral("Carlotta");
    store.change(2, renamed);
    QCOMPARE(calls.count(QStringLiteral("Unlock")), 1 + saveAsks);
    QCOMPARE(calls.count(QStringLiteral("Prompt")), 1 + saveAsks);
    lines[2].displayName = renamed.displayName;
    QCOMPARE(bytesOf(path), file(lines));
}

// A password never read (the keyring was locked when the accounts were read) is read
// before its deletion takes it out of the keyring, so that a deletion whose file
// cannot be written gives it back.
void tst_AccountKeyring::aNeverReadPasswordComesBackAfterAFailedDeletion()
{
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    const AccountRecord a = account(QStringLiteral("Alice"), QStringLiteral("alice"), QStringLiteral("pa"));
    AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("bruno"), QString());
    b.authentication = QStringLiteral("0");
    home.writeFile(QStringLiteral("data/Account.imp"), file({a, b}));
    opened(path);
    const QString login = AccountStore::loginKey(a);
    auto cleanUp = qScopeGuard([this, login] { m_keychain.remove(login); });
    std::optional<decltype(locked())> unlock(locked());
    AccountStore store = opened(path);
    QVERIFY(store.passwordUnread(0));
    unlock.reset();
    const QByteArray before = bytesOf(path);
    {
        FileSizeLimit full(0);
        QVERIFY(full.applied());
        try {
            store.remove(0);
            QFAIL("the deletion was saved on a full disk");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), AccountStore::PathAccess);
        }
    }
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(readSecret(login), a.password);
    store.remove(0);
    QCOMPARE(readSecret(login), QStringLiteral("<none>"));
    QCOMPARE(bytesOf(path), file({b}));
}

void tst_AccountKeyring::mailingStartTakesThePasswordFromTheKeyring_data()
{
    QTest::addColumn<bool>("authentication");
    QTest::addColumn<QString>("keyring"); // what it holds: "password", "nothing", "password, locked"
    QTest::addColumn<QString>("refusal"); // the start's message; empty: the mailing runs
    QTest::addColumn<int>("logins");      // AUTH commands the server receives
    const QString account = QStringLiteral("Ufficio Vendite [vendite@example.org]");
    QTest::newRow("a password in the keyring") << true << "password" << "" << 2;
    QTest::newRow("no password in the keyring")
        << true << "nothing"
        << QStringLiteral("Manca la password dell'account %1: il portachiavi del sistema non la contiene. Inserirla "
                          "di nuovo in \"Imposta Account\".")
               .arg(account)
        << 0;
    QTest::newRow("a password in a locked keyring")
        << true << "password, locked"
        << QStringLiteral("Impossibile leggere la password dell'account %1: il portachiavi del sistema è bloccato o "
                          "non risponde. Sbloccarlo e aprire di nuovo questa finestra.")
               .arg(account)
        << 0;
    QTest::newRow("no authentication") << false << "nothing" << "" << 0;
}

// The program, started on a program folder whose account file holds no password,
// takes the account's password from the keyring at the start of a mailing; an
// account that logs in and has none there is refused as one whose password cannot
// be read, and the server sees no login.
void tst_AccountKeyring::mailingStartTakesThePasswordFromTheKeyring()
{
    QFETCH(bool, authentication);
    QFETCH(QString, keyring);
    QFETCH(QString, refusal);
    QFETCH(int, logins);
    SmtpTestServer server({QStringLiteral("--auth"), QStringLiteral("alice:segreto")});
    QVERIFY(server.isReady());
    SendingFixture s;
    const AccountRecord sender = SendingFixture::account(QStringLiteral("127.0.0.1"), server.port(), true,
                                                         authentication ? QStringLiteral("alice") : QString());
    s.writeAccounts({sender});
    s.addRecipient(QStringLiteral("a"), QStringLiteral("a@example.net"));
    s.addRecipient(QStringLiteral("b"), QStringLiteral("b@example.net"));
    s.fx.home().writeFile(QStringLiteral("data/pathDBase.imp"),
                          ("[Path dabatase Ostrel]\r\n" + s.fx.databasePath() + "\r\n").toUtf8());
    const QString message = s.writeMessage(QStringLiteral("Prova"), QStringLiteral("<p>x</p>"));
    const QString login = AccountStore::loginKey(sender);
    if (keyring.startsWith(u"password"))
        QCOMPARE(m_keychain.write(login, QStringLiteral("segreto")), Result::Done);
    auto cleanUp = qScopeGuard([this, login] { m_keychain.remove(login); });
    std::optional<decltype(locked())> unlock;
    if (keyring.endsWith(u"locked"))
        unlock.emplace(locked());

    QProcess host;
    host.setProcessEnvironment(s.hostEnvironment());
    host.start(SendingFixture::sendhost(), {"--message", message, "--account", "0", "--pause", "0.0"});
    QVERIFY(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    if (refusal.isEmpty()) {
        QCOMPARE(host.exitCode(), 0);
        QVERIFY2(out.endsWith(QStringLiteral("sent 2\nfailed 0\nto-send 0\n")), qPrintable(out));
        QCOMPARE(server.envelope(1).value(QStringLiteral("login")).toString(),
                 authentication ? QStringLiteral("alice") : QString());
    } else {
        QCOMPARE(host.exitCode(), 1);
        QVERIFY2(out.contains(QStringLiteral("message: Attenzione | ") + refusal + u'\n'), qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("sent 0\nfailed 0\nto-send 2\n")), qPrintable(out));
        QCOMPARE(s.tickedAddresses().size(), 2);
    }
    QCOMPARE(server.authCommands().size(), logins);
}

// Last: the keyring is stopped while a request waits, then continued.
void tst_AccountKeyring::unansweredStoreIsNotAskedAgain()
{
    KeychainSecretStore keychain(1500);
    QCOMPARE(keychain.write(QStringLiteral("probe"), QStringLiteral("x")), Result::Done);
    const qint64 daemon = m_session.storeProcess();
    QVERIFY(daemon > 0);
    TestHome home;
    const QString path = home.dataPath() + QStringLiteral("Account.imp");
    AccountStore store(path, keychain);
    store.load();
    const AccountRecord a = account(QStringLiteral("Fabio"), QStringLiteral("fabio"), QStringLiteral("pf"));
    const AccountRecord b = account(QStringLiteral("Gaia"), QStringLiteral("gaia"), QStringLiteral("pg"));
    QCOMPARE(::kill(pid_t(daemon), SIGSTOP), 0);
    auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); }); // also when a check fails
    QElapsedTimer clock;
    clock.start();
    store.add(a);
    QVERIFY(clock.restart() >= 1400);
    store.add(b); // the first request has not ended: the store is not asked
    QVERIFY2(clock.elapsed() < 1000, "a store that did not answer is not waited for again");
    resume.dismiss();
    QCOMPARE(::kill(pid_t(daemon), SIGCONT), 0);
    QCOMPARE(bytesOf(path), file({a, b}));

    // Once the request has ended, the store is asked again and the passwords move.
    QTRY_COMPARE_WITH_TIMEOUT(keychain.write(QStringLiteral("probe"), QStringLiteral("y")), Result::Done, 30000);
    AccountStore again(path, keychain);
    again.load();
    QCOMPARE(again.at(1).password, QStringLiteral("pg"));
    QCOMPARE(bytesOf(path), file({withoutPassword(a), withoutPassword(b)}));
    QCOMPARE(keychain.remove(QStringLiteral("probe")), Result::Done);
}

QTEST_MAIN(tst_AccountKeyring)
#include "tst_AccountKeyring.moc"
