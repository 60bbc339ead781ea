#include "AccountFixture.h"
#include "AccountStore.h"
#include "AsUser.h"
#include "Failure.h"
#include "FileSizeLimit.h"
#include "KeychainSecretStore.h"
#include "MemorySecrets.h"
#include "RecordedFileCalls.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using AccountFixture::account;
using AccountFixture::bytesOf;
using AccountFixture::withoutPassword;
using AccountFixture::file;
using AccountFixture::line;
using AccountFixture::mode;

namespace {
// Writes the file as older versions left it: readable by everyone (0644).
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                            | QFileDevice::ReadOther));
}

QList<QStringList> fieldsOf(const AccountStore& store)
{
    QList<QStringList> all;
    for (const AccountRecord& a : store.accounts())
        all << a.fields();
    return all;
}

}

// A program folder, the path of its account file and a secret store in memory.
struct Files {
    TestHome home;
    MemorySecrets secrets;
    QString path = home.dataPath() + QStringLiteral("Account.imp");
};

class tst_AccountStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reading_data();
    void reading();
    void writesAndDeletions();
    void legacyPasswordMovesToTheStore();
    void legacyPasswordStaysWhileTheStoreFails();
    void sharedLoginHasOneSecret();
    void secretFollowsAnEditedLogin();
    void clearedPasswordLeavesTheStore();
    void unreadSecretIsKept();
    void unusedSecretTheStoreKeepsStopsTheSave_data();
    void unusedSecretTheStoreKeepsStopsTheSave();
    void separatorsNeverReachTheFile();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void savesInAFolderThatCannotBeRead();
    void secretNotTakenBackIsTold_data();
    void secretNotTakenBackIsTold();
    void linkIsFollowedAndNoFileRefused();
    void withoutAKeyringDaemonThePasswordStaysInTheFile();

private:
    QString m_path;
};

void tst_AccountStore::initTestCase()
{
    // No session bus: the desktop's secret store cannot be reached in this test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/corvena-no-bus");
}

void tst_AccountStore::reading_data()
{
    QTest::addColumn<QByteArray>("bytes"); // null: no file
    QTest::addColumn<QStringList>("names");

    const AccountRecord a = withoutPassword(account(QStringLiteral("Anna")));
    const AccountRecord b = withoutPassword(account(QStringLiteral("Bruno"), QStringLiteral("b")));
    const AccountRecord c = withoutPassword(account(QStringLiteral("Carla"), QStringLiteral("c")));
    auto idAs = [](AccountRecord r, const char* id) {
        r.id = QLatin1String(id);
        return line(r.fields());
    };
    QTest::newRow("missing file") << QByteArray() << QStringList();
    QTest::newRow("empty file") << QByteArray("") << QStringList();
    QTest::newRow("three accounts") << file({a, b, c}) << QStringList{"Anna", "Bruno", "Carla"};
    QTest::newRow("huge and negative ids") << idAs(a, "2000000000") + idAs(b, "-1") + idAs(c, "x")
                                           << QStringList{"Anna", "Bruno", "Carla"};
    QTest::newRow("five fields") << idAs(a, "0") + line({"1", "Eva", "e@x.it", "s", "25"}) + idAs(b, "2")
                                 << QStringList{"Anna", "Bruno"};
    QStringList twelve = c.fields();
    twelve[1] = QStringLiteral("Car|la");
    QTest::newRow("separator in a name") << idAs(a, "0") + line(twelve) << QStringList{"Anna"};
    QTest::newRow("blank line, LF and no final line end")
        << idAs(a, "0") + "\r\n" + idAs(b, "1").chopped(2) + "\n" + idAs(c, "2").chopped(2)
        << QStringList{"Anna", "Bruno", "Carla"};
    QTest::newRow("not bit text") << QByteArray("hello|world\r\n") + idAs(a, "1") << QStringList{"Anna"};
}

void tst_AccountStore::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    Files f;
    if (!bytes.isNull())
        writeBytes(f.path, bytes);
    AccountStore store(f.path, f.secrets);
    store.load();
    QStringList read;
    for (qsizetype i = 0; i < store.count(); ++i) {
        read << store.at(i).displayName;
        QCOMPARE(store.at(i).id, QString::number(i));
    }
    QCOMPARE(read, names);
    // Reading never writes.
    QCOMPARE(bytesOf(f.path), bytes.isNull() ? QByteArray() : bytes);
    QCOMPARE(QFile::exists(f.path), !bytes.isNull());
}

void tst_AccountStore::writesAndDeletions()
{
    Files f;
    writeBytes(f.path, ""); // an older, world-readable file
    AccountStore store(f.path, f.secrets);
    store.load();
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("a"), QStringLiteral("p1"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("p2"));
    const AccountRecord c = account(QStringLiteral("Carla"), QStringLiteral("c"), QStringLiteral("p3"));
    QList<AccountRecord> expected;
    for (const AccountRecord& r : {a, b, c}) {
        store.add(r);
        expected << withoutPassword(r);
        QCOMPARE(bytesOf(f.path), file(expected));
        QCOMPARE(mode(f.path), 0600);
    }
    QCOMPARE(store.listTexts(), (QStringList{"Anna [anna@x.it]", "Bruno [bruno@x.it]", "Carla [carla@x.it]"}));
    QCOMPARE(store.at(2).id, QStringLiteral("2"));
    QCOMPARE(store.at(1).password, QStringLiteral("p2"));
    QCOMPARE(f.secrets.entries.size(), 3);

    store.remove(1);
    QCOMPARE(bytesOf(f.path), file({withoutPassword(a), withoutPassword(c)}));
    QCOMPARE(store.at(1).displayName, QStringLiteral("Carla"));
    QCOMPARE(store.at(1).id, QStringLiteral("1"));
    QVERIFY(!f.secrets.entries.contains(AccountStore::loginKey(b)));

    AccountStore again(f.path, f.secrets);
    again.load();
    QCOMPARE(fieldsOf(again), fieldsOf(store));
    QCOMPARE(again.at(1).password, QStringLiteral("p3"));

    store.remove(0);
    store.remove(0);
    QCOMPARE(bytesOf(f.path), QByteArray(""));
    QCOMPARE(store.count(), 0);
    QVERIFY(f.secrets.entries.isEmpty());
    store.add(b);
    QCOMPARE(bytesOf(f.path), file({withoutPassword(b)}));
    QCOMPARE(mode(f.path), 0600);
}

void tst_AccountStore::legacyPasswordMovesToTheStore()
{
    Files f;
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("old secret"));
    // Bruno shares Anna's login, and the file gives the password once.
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("u"), QString());
    writeBytes(f.path, file({a, b}));
    AccountStore store(f.path, f.secrets);
    store.load();
    QCOMPARE(store.at(0).password, QStringLiteral("old secret"));
    QCOMPARE(store.at(1).password, QStringLiteral("old secret"));
    QCOMPARE(f.secrets.entries, (QHash<QString, QString>{{AccountStore::loginKey(a), "old secret"}}));
    QCOMPARE(bytesOf(f.path), file({withoutPassword(a), b}));
    QCOMPARE(mode(f.path), 0600);
}

void tst_AccountStore::legacyPasswordStaysWhileTheStoreFails()
{
    Files f;
    f.secrets.failing = true;
    const AccountRecord a = account(QStringLiteral("Anna"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("b"), QString());
    const QByteArray before = file({a, b});
    writeBytes(f.path, before);
    AccountStore store(f.path, f.secrets);
    store.load();
    QCOMPARE(store.at(0).password, QStringLiteral("pw"));
    QCOMPARE(store.at(1).password, QString());
    QCOMPARE(bytesOf(f.path), before);
    // Still holding a password, the file is its owner's only from its first reading.
    QCOMPARE(mode(f.path), 0600);
    QVERIFY(!store.passwordUnread(0));
    QVERIFY(store.passwordUnread(1)); // not in the file, and the store failed

    // A new account while the store fails: its password stays in its field.
    const AccountRecord c = account(QStringLiteral("Carla"), QStringLiteral("c"), QStringLiteral("p3"));
    store.add(c);
    QCOMPARE(bytesOf(f.path), file({a, b, c}));
    QCOMPARE(mode(f.path), 0600);

    // Once the store answers, the next reading moves both passwords out.
    f.secrets.failing = false;
    AccountStore later(f.path, f.secrets);
    later.load();
    QCOMPARE(later.at(2).password, QStringLiteral("p3"));
    QCOMPARE(bytesOf(f.path), file({withoutPassword(a), b, withoutPassword(c)}));
    QCOMPARE(f.secrets.entries.value(AccountStore::loginKey(a)), QStringLiteral("pw"));
}

void tst_AccountStore::sharedLoginHasOneSecret()
{
    Files f;
    AccountStore store(f.path, f.secrets);
    store.load();
    store.add(account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("x")));
    store.add(account(QStringLiteral("Other"), QStringLiteral("v"), QStringLiteral("v1")));
    store.add(account(QStringLiteral("Bruno"), QStringLiteral("u"), QStringLiteral("y")));
    const QString login = AccountStore::loginKey(store.at(0));
    // The newest password is the login's password, for every account of it.
    QCOMPARE(f.secrets.entries.value(login), QStringLiteral("y"));
    QCOMPARE(store.at(0).password, QStringLiteral("y"));
    QCOMPARE(f.secrets.entries.size(), 2);

    store.remove(0);
    QCOMPARE(f.secrets.entries.value(login), QStringLiteral("y")); // Bruno still uses it
    store.remove(1);
    QVERIFY(!f.secrets.entries.contains(login));
    QCOMPARE(f.secrets.entries.size(), 1);
}

void tst_AccountStore::secretFollowsAnEditedLogin()
{
    Files f;
    AccountStore store(f.path, f.secrets);
    store.load();
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("x"));
    store.add(a);
    for (const char* field : {"user", "server", "port"}) {
        const QString before = AccountStore::loginKey(store.at(0));
        AccountRecord edited = store.at(0);
        if (qstrcmp(field, "user") == 0)
            edited.userName += u'2';
        else if (qstrcmp(field, "server") == 0)
            edited.serverSmtp.prepend(u'm');
        else
            edited.serverPort = QStringLiteral("587");
        store.change(0, edited);
        const QString after = AccountStore::loginKey(store.at(0));
        QVERIFY2(after != before, field);
        QCOMPARE(f.secrets.entries, (QHash<QString, QString>{{after, "x"}}));
    }
    QCOMPARE(bytesOf(f.path).count("\r\n"), 1);
}

void tst_AccountStore::clearedPasswordLeavesTheStore()
{
    Files f;
    AccountStore store(f.path, f.secrets);
    store.load();
    store.add(account(QStringLiteral("Anna")));
    AccountRecord cleared = store.at(0);
    cleared.password.clear();
    cleared.authentication = QStringLiteral("0");
    store.change(0, cleared);
    QVERIFY(f.secrets.entries.isEmpty());
    AccountStore again(f.path, f.secrets);
    again.load();
    QCOMPARE(again.at(0).password, QString());
}

void tst_AccountStore::unreadSecretIsKept()
{
    Files f;
    const AccountRecord a = account(QStringLiteral("Anna"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("pb"));
    f.secrets.entries = {{AccountStore::loginKey(a), "pw"}, {AccountStore::loginKey(b), "pb"}};
    writeBytes(f.path, file({withoutPassword(a), withoutPassword(b)}));
    f.secrets.failing = true;
    AccountStore store(f.path, f.secrets);
    store.load();
    // The store failed at its first answer and was not asked again.
    QCOMPARE(f.secrets.calls.size(), 1);
    QCOMPARE(store.at(0).password, QString());
    QCOMPARE(store.at(1).password, QString());
    QVERIFY(store.passwordUnread(0) && store.passwordUnread(1));
    QCOMPARE(mode(f.path), 0644); // no password in it: left as it is

    // Changing an account does not drop the secrets that could not be read.
    f.secrets.failing = false;
    AccountRecord renamed = store.at(1);
    renamed.displayName = QStringLiteral("Bruna");
    store.change(1, renamed);
    QCOMPARE(f.secrets.entries.value(AccountStore::loginKey(a)), QStringLiteral("pw"));
    QCOMPARE(f.secrets.entries.value(AccountStore::loginKey(b)), QStringLiteral("pb"));
    AccountStore again(f.path, f.secrets);
    again.load();
    QCOMPARE(again.at(0).password, QStringLiteral("pw"));
    QCOMPARE(again.at(1).password, QStringLiteral("pb"));
}

void tst_AccountStore::unusedSecretTheStoreKeepsStopsTheSave_data()
{
    QTest::addColumn<int>("answer");      // the SecretStore::Result of every failing call of the store
    QTest::addColumn<bool>("read");       // the store gave the password when the file was read
    QTest::addColumn<QString>("refusal"); // empty: the account is deleted
    const QString silent = QStringLiteral("Impossibile eliminare la password dell'account Anna [anna@x.it] dal "
                                          "portachiavi del sistema, che non risponde: riprovare più tardi.");
    const int failed = int(SecretStore::Result::Failed);
    const int noStore = int(SecretStore::Result::NoStore);
    QTest::newRow("a store that stops answering") << failed << true << silent;
    QTest::newRow("a store that never answered") << failed << false << silent;
    QTest::newRow("a store that stops running") << noStore << true << silent;
    // Nothing the program can reach holds a password: the file alone holds the accounts.
    QTest::newRow("no store") << noStore << false << "";
}

// A deletion that leaves a password unused goes through only where the store lets
// it go: a store that does not answer keeps the file and the table as they were.
void tst_AccountStore::unusedSecretTheStoreKeepsStopsTheSave()
{
    QFETCH(int, answer);
    QFETCH(bool, read);
    QFETCH(QString, refusal);
    Files f;
    const AccountRecord a = account(QStringLiteral("Anna"));
    const AccountRecord b = account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("pb"));
    f.secrets.entries = {{AccountStore::loginKey(a), "pw"}};
    writeBytes(f.path, file({withoutPassword(a), withoutPassword(b)}));
    f.secrets.entries.insert(AccountStore::loginKey(b), "pb");
    f.secrets.refusal = SecretStore::Result(answer);
    f.secrets.failing = !read;
    AccountStore store(f.path, f.secrets);
    store.load();
    QCOMPARE(store.passwordUnread(0), !read);
    const QByteArray before = bytesOf(f.path);
    f.secrets.failing = true;
    try {
        store.remove(0);
        QVERIFY2(refusal.isEmpty(), "the deletion went through");
        QCOMPARE(bytesOf(f.path), file({withoutPassword(b)}));
        QCOMPARE(store.count(), 1);
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), AccountStore::SecretKept);
        QCOMPARE(failure.description(), refusal);
        QCOMPARE(bytesOf(f.path), before);
        QCOMPARE(store.count(), 2);
    }
}

void tst_AccountStore::separatorsNeverReachTheFile()
{
    Files f;
    AccountStore store(f.path, f.secrets);
    store.load();
    AccountRecord a = account(QStringLiteral("a|b"));
    a.localPort = QStringLiteral("1|0");
    store.add(a);
    QCOMPARE(store.at(0).displayName, QStringLiteral("ab"));
    QCOMPARE(store.listTexts(), QStringList{"ab [ab@x.it]"});
    AccountStore again(f.path, f.secrets);
    again.load();
    QCOMPARE(again.count(), 1);
    QCOMPARE(again.at(0).localPort, QStringLiteral("10"));
}

void tst_AccountStore::failedWriteChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("server");
    for (const char* fault : {"a full disk", "a folder not flushed to disk"}) {
        auto row = [fault](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", fault, name) << QString::fromLatin1(fault);
        };
        const QString server = QStringLiteral("smtp.x.it");
        row("a new login") << "add" << -1 << "Gaia" << "g" << "pg" << server;
        row("a new password of a shared login") << "add" << -1 << "Hugo" << "u" << "nuova" << server;
        row("a login whose secret no account uses") << "add" << -1 << "Ivo" << "n" << "nuova" << server;
        row("a changed password of a shared login") << "change" << 0 << "Anna" << "u" << "cambiata" << server;
        row("a changed server") << "change" << 1 << "Bruno" << "b" << "pb" << "mail.y.it";
        row("a deletion after which a login's accounts agree") << "remove" << 4 << "" << "" << "" << "";
        row("a deletion") << "remove" << 1 << "" << "" << "" << "";
    }
}

// All or nothing: where the file is not written, the file, the table and the secret
// store are as they were, and the same save goes through later.
void tst_AccountStore::failedWriteChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, operation);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, server);
    Files f;
    // Anna and Carla share a login, Dario and Elena share one with two passwords (kept
    // in the file), Fabio's password is in the store only, and the store holds a
    // secret that no account uses.
    f.secrets.entries = {{AccountStore::loginKey(account(QStringLiteral("Ivo"), QStringLiteral("n"))), "vecchia"},
                         {AccountStore::loginKey(account(QStringLiteral("Fabio"), QStringLiteral("x"))), "px"}};
    writeBytes(f.path, file({account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("pw")),
                             account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("pb")),
                             account(QStringLiteral("Carla"), QStringLiteral("u"), QString()),
                             account(QStringLiteral("Dario"), QStringLiteral("d"), QStringLiteral("uno")),
                             account(QStringLiteral("Elena"), QStringLiteral("d"), QStringLiteral("due")),
                             account(QStringLiteral("Fabio"), QStringLiteral("x"), QString())}));
    AccountStore store(f.path, f.secrets);
    store.load();
    QCOMPARE(store.at(2).password, QStringLiteral("pw"));
    QCOMPARE(store.at(5).password, QStringLiteral("px"));
    QCOMPARE(f.secrets.entries.size(), 4);
    const QByteArray before = bytesOf(f.path);
    const auto table = fieldsOf(store);
    const QHash<QString, QString> secrets = f.secrets.entries;

    const AccountRecord given = account(name, user, password, server);
    auto save = [&] {
        if (operation == u"add")
            store.add(given);
        else if (operation == u"change")
            store.change(index, given);
        else
            store.remove(index);
    };
    {
        std::optional<FileSizeLimit> full;
        std::optional<RecordedFileCalls> unflushed;
        if (fault == u"a full disk") {
            full.emplace(0);
            QVERIFY(full->applied());
        } else {
            unflushed.emplace(QStringLiteral("sync folder"), EIO);
        }
        try {
            save();
            QFAIL("the write reported success");
        } catch (const Failure& failure) {
            QCOMPARE(failure.number(), 75);
            QVERIFY2(failure.description().startsWith(
                         QStringLiteral("Impossibile scrivere il file degli account %1: ").arg(f.path)),
                     qPrintable(failure.description()));
        }
    }
    QCOMPARE(bytesOf(f.path), before);
    QCOMPARE(mode(f.path), 0600);
    QCOMPARE(fieldsOf(store), table);
    QCOMPARE(f.secrets.entries, secrets);
    QCOMPARE(QDir(f.home.dataPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Account.imp"});

    save();
    AccountStore again(f.path, f.secrets);
    again.load();
    QCOMPARE(fieldsOf(again), fieldsOf(store));
}

// A data folder that may be written but not read (0300), which cannot be opened to be
// flushed: the saves go through and last.
void tst_AccountStore::savesInAFolderThatCannotBeRead()
{
    if (getuid() != 0)
        QSKIP("needs root to check the folder as another user");
    Files f;
    QCOMPARE(::chmod(QFile::encodeName(f.home.path()).constData(), 0711), 0);
    const QByteArray folder = QFile::encodeName(f.home.dataPath());
    QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(folder.constData(), 0300), 0);
    const AccountRecord anna = account(QStringLiteral("Anna"), QStringLiteral("a"), QStringLiteral("p1"));
    const AccountRecord bruno = account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("p2"));
    {
        AsUser user(65534);
        QVERIFY(user.applied());
        AccountStore store(f.path, f.secrets);
        store.load();
        try {
            store.add(anna);
            store.add(bruno);
            store.remove(0);
        } catch (const Failure& failure) {
            QFAIL(qPrintable(failure.description()));
        }
    }
    QCOMPARE(bytesOf(f.path), file({withoutPassword(bruno)}));
    QCOMPARE(f.secrets.entries.keys(), QStringList{AccountStore::loginKey(bruno)});
}

void tst_AccountStore::secretNotTakenBackIsTold_data()
{
    QTest::addColumn<int>("index"); // -1: a new account
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("answers"); // the calls of the save itself
    QTest::newRow("a new login") << -1 << "g" << "pg" << 2;
    QTest::newRow("a changed password") << 0 << "u" << "cambiata" << 1;
}

// The store stops answering once it has the new password: the failure says so, and
// the next save gives the store what the table holds.
void tst_AccountStore::secretNotTakenBackIsTold()
{
    QFETCH(int, index);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, answers);
    Files f;
    AccountStore store(f.path, f.secrets);
    store.load();
    store.add(account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("pw")));
    store.add(account(QStringLiteral("Bruno"), QStringLiteral("b"), QStringLiteral("pb")));
    const QByteArray before = bytesOf(f.path);
    const auto table = fieldsOf(store);
    const QHash<QString, QString> secrets = f.secrets.entries;
    const AccountRecord given = account(QStringLiteral("Gaia"), user, password);
    const QString login = AccountStore::loginKey(given);

    f.secrets.answers = answers;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(login)));
    {
        FileSizeLimit full(0);
        QVERIFY(full.applied());
        try {
            if (index < 0)
                store.add(given);
            else
                store.change(index, given);
            QFAIL("the write reported success");
        } catch (const Failure& failure) {
            QVERIFY2(failure.description().endsWith(
                         QStringLiteral("\r\nImpossibile rimettere nel portachiavi la password precedente di %1.")
                             .arg(login)),
                     qPrintable(failure.description()));
        }
    }
    QCOMPARE(f.secrets.entries.value(login), password);
    QCOMPARE(bytesOf(f.path), before);
    QCOMPARE(fieldsOf(store), table);

    f.secrets.answers = -1;
    AccountRecord renamed = store.at(1);
    renamed.displayName = QStringLiteral("Bruna");
    store.change(1, renamed);
    QCOMPARE(f.secrets.entries, secrets);
}

// A link stays a link and the file it names gets the accounts, its owner's only; a
// folder or a named pipe in the file's place is refused and stays as it is.
void tst_AccountStore::linkIsFollowedAndNoFileRefused()
{
    Files f;
    QVERIFY(QDir(f.home.dataPath()).mkdir(QStringLiteral("real")));
    const QString real = f.home.dataPath() + QStringLiteral("real/Account.imp");
    writeBytes(real, "");
    QVERIFY(QFile::link(real, f.path));
    AccountStore store(f.path, f.secrets);
    store.load();
    const AccountRecord a = account(QStringLiteral("Anna"));
    store.add(a);
    QVERIFY(QFileInfo(f.path).isSymLink());
    QCOMPARE(bytesOf(real), file({withoutPassword(a)}));
    QCOMPARE(mode(real), 0600);

    QVERIFY(QFile::remove(f.path));
    QCOMPARE(::mkfifo(QFile::encodeName(f.path).constData(), 0600), 0);
    try {
        store.change(0, account(QStringLiteral("Anita")));
        QFAIL("a named pipe was written");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), 75);
        QCOMPARE(failure.description(),
                 QStringLiteral("Impossibile scrivere il file degli account %1: non è un file").arg(f.path));
    }
    QVERIFY(QFileInfo(f.path).exists() && !QFileInfo(f.path).isFile());
    QCOMPARE(store.at(0).displayName, QStringLiteral("Anna"));
}

void tst_AccountStore::withoutAKeyringDaemonThePasswordStaysInTheFile()
{
    Files f;
    KeychainSecretStore keychain(5000);
    QElapsedTimer clock;
    clock.start();
    AccountStore store(f.path, keychain);
    store.load();
    const AccountRecord a = account(QStringLiteral("Anna"), QStringLiteral("u"), QStringLiteral("s3cret"));
    store.add(a);
    QCOMPARE(bytesOf(f.path), file({a}));
    QCOMPARE(mode(f.path), 0600);
    AccountStore again(f.path, keychain);
    again.load();
    QCOMPARE(again.at(0).password, QStringLiteral("s3cret"));
    QCOMPARE(bytesOf(f.path), file({a}));
    QVERIFY2(clock.elapsed() < 5000, "a missing daemon is reported at once");
}

QTEST_MAIN(tst_AccountStore)
#include "tst_AccountStore.moc"
