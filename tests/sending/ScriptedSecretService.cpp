#include "ScriptedSecretService.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace {
const QString kName = QStringLiteral("org.freedesktop.secrets");
const QString kPath = QStringLiteral("/org/freedesktop/secrets");

QDBusMessage nothingFound(const QDBusMessage& search)
{
    return search.createReply(
        {QVariant::fromValue(QList<QDBusObjectPath>()), QVariant::fromValue(QList<QDBusObjectPath>())});
}
}

ScriptedSecretService::~ScriptedSecretService()
{
    if (!m_name.isEmpty())
        QDBusConnection::disconnectFromBus(m_name);
}

bool ScriptedSecretService::start(const QByteArray& address, QString& error)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    m_name = QStringLiteral("scripted-secret-service");
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(address), m_name);
    if (!bus.isConnected() || !bus.registerVirtualObject(kPath, this, QDBusConnection::SubPath)
        || !bus.registerService(kName)) {
        error = bus.lastError().message();
        return false;
    }
    return true;
}

void ScriptedSecretService::release()
{
    holdFrom.clear();
    QDBusConnection bus(m_name);
    for (const QDBusMessage& search : std::as_const(m_held))
        bus.send(nothingFound(search));
    m_held.clear();
}

QString ScriptedSecretService::introspect(const QString&) const
{
    return {};
}

bool ScriptedSecretService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    if (member == u"GetAll") {
        connection.send(message.createReply(QVariant::fromValue(QVariantMap())));
    } else if (member == u"OpenSession" && message.arguments().value(0).toString() != u"plain") {
        // Secrets passed as they are only, as gnome-keyring allows.
        connection.send(message.createErrorReply(QDBusError::NotSupported, member));
    } else if (member == u"OpenSession") {
        connection.send(message.createReply(
            {QVariant::fromValue(QDBusVariant(QString())),
             QVariant::fromValue(QDBusObjectPath(kPath + QStringLiteral("/session/s1")))}));
    } else if (member == u"SearchItems") {
        searches.append(
            {message.service(), qdbus_cast<QMap<QString, QString>>(message.arguments().value(0))});
        if (!holdFrom.isEmpty() && message.service() == holdFrom) {
            m_held << message;
            if (onHold)
                onHold();
        } else
            connection.send(nothingFound(message));
    } else {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    }
    return true;
}
