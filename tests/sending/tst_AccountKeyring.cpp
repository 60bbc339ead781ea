#include "AccountFixture.h"
#include "AccountStore.h"
#include "KeychainSecretStore.h"
#include "KeyringSession.h"
#include "ScriptedUi.h"
#include "SendingFixture.h"
#include "SmtpTestServer.h"
#include "TestHome.h"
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
    KeychainSecretStore m_keychain{10000};
};

void tst_AccountKeyring::initTestCase()
{
    QVERIFY2(KeyringSession::available(),
             "dbus-run-session or gnome-keyring-daemon is not installed (scripts/setup.sh installs dbus and gnome-keyring)");
    QString error;
    const QByteArray address = m_session.start(error);
    QVERIFY2(!address.isEmpty(), qPrintable(error));
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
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
