#include "KeyringSession.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <optional>

namespace {
const QString kPassword = QStringLiteral("corvena-test-keyring");

QDBusMessage storeCall(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
                                                       QStringLiteral("/org/freedesktop/secrets"), interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QDBusMessage serviceCall(const QString& method, const QVariantList& arguments)
{
    return storeCall(QStringLiteral("org.freedesktop.Secret.Service"), method, arguments);
}

bool failed(const QDBusMessage& reply, QString& error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return false;
    error = reply.errorName() + u' ' + reply.errorMessage();
    return true;
}

// The collection that takes new secrets.
QDBusObjectPath defaultCollection(QString& error)
{
    const QDBusMessage reply = serviceCall(QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (failed(reply, error))
        return {};
    return qdbus_cast<QDBusObjectPath>(reply.arguments().value(0));
}

// The value over a session of the store that passes secrets as they are; an empty
// argument when no such session opens.
std::optional<QDBusArgument> plainSecret(const QByteArray& value, QString& error)
{
    const QDBusMessage opened =
        serviceCall(QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (failed(opened, error))
        return std::nullopt;
    QDBusArgument secret;
    secret.beginStructure();
    secret << qdbus_cast<QDBusObjectPath>(opened.arguments().value(1)) << QByteArray() << value
           << QStringLiteral("text/plain");
    secret.endStructure();
    return secret;
}
}

KeyringSession::~KeyringSession()
{
    if (m_holder > 0)
        ::kill(pid_t(m_holder), SIGTERM); // the session, its bus and the keyring end with it
    if (m_session.state() != QProcess::NotRunning && !m_session.waitForFinished(10000))
        m_session.kill();
}

bool KeyringSession::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
}

QByteArray KeyringSession::start(QString& error, Store store)
{
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString runtime = m_dir.filePath(QStringLiteral("run"));
    if (!m_dir.isValid() || !QDir().mkpath(home) || !QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        error = QStringLiteral("cannot make the session's folders");
        return {};
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("KEYRING_UNLOCK"), kPassword);
    m_session.setProcessEnvironment(env);
    const QString keyring = store == Store::GnomeKeyring
        ? QStringLiteral("printf '%s' \"$KEYRING_UNLOCK\" | gnome-keyring-daemon --unlock --components=secrets "
                         ">/dev/null || exit 3; ")
        : QString();
    m_session.start(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                     keyring + QStringLiteral("echo \"$$ $DBUS_SESSION_BUS_ADDRESS\"; exec sleep 600")});
    if (!m_session.waitForStarted(10000)) {
        error = m_session.errorString();
        return {};
    }
    QByteArray first;
    QElapsedTimer clock;
    clock.start();
    while (!first.contains('\n') && clock.elapsed() < 30000 && m_session.state() == QProcess::Running) {
        m_session.waitForReadyRead(1000);
        first += m_session.readAllStandardOutput();
    }
    const QList<QByteArray> parts = first.trimmed().split(' ');
    if (parts.size() != 2 || parts.at(0).toLongLong() <= 0) {
        error = QString::fromLocal8Bit(m_session.readAllStandardError());
        return {};
    }
    m_holder = parts.at(0).toLongLong();
    return parts.at(1);
}

qint64 KeyringSession::storeProcess() const
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
               QStringLiteral("string:org.freedesktop.secrets")});
    if (!ask.waitForFinished(10000) || ask.exitCode() != 0)
        return 0;
    const QByteArray reply = ask.readAllStandardOutput();
    const qsizetype at = reply.indexOf("uint32 ");
    return at < 0 ? 0 : reply.mid(at + 7).trimmed().toLongLong();
}

bool KeyringSession::lock(QString& error) const
{
    const QDBusObjectPath collection = defaultCollection(error);
    if (collection.path().isEmpty())
        return false;
    return !failed(serviceCall(QStringLiteral("Lock"), {QVariant::fromValue(QList<QDBusObjectPath>{collection})}), error);
}

bool KeyringSession::unlock(QString& error) const
{
    const QDBusObjectPath collection = defaultCollection(error);
    if (collection.path().isEmpty())
        return false;
    // gnome-keyring's own call that takes the password in place of its prompt.
    const std::optional<QDBusArgument> secret = plainSecret(kPassword.toUtf8(), error);
    if (!secret)
        return false;
    return !failed(storeCall(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                             QStringLiteral("UnlockWithMasterPassword"),
                             {QVariant::fromValue(collection), QVariant::fromValue(*secret)}),
                   error);
}

bool KeyringSession::addItem(Collection collection, const QMap<QString, QString>& attributes, const QString& secret,
                             QString& error) const
{
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    const QDBusObjectPath target = collection == Collection::Session
        ? QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/session"))
        : defaultCollection(error);
    if (target.path().isEmpty())
        return false;
    const std::optional<QDBusArgument> value = plainSecret(secret.toUtf8(), error);
    if (!value)
        return false;
    const QVariantMap properties{
        {QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("test item")},
        {QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes)}};
    QDBusMessage create = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), target.path(),
                                                         QStringLiteral("org.freedesktop.Secret.Collection"),
                                                         QStringLiteral("CreateItem"));
    create.setArguments({properties, QVariant::fromValue(*value), true});
    return !failed(QDBusConnection::sessionBus().call(create, QDBus::Block, 10000), error);
}
