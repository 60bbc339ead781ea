#pragma once
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

// A Secret Service of the test's own on a private bus: a store that holds nothing,
// enough for QtKeychain's lookups to end as "no such entry". Its searches sent by
// one connection of the bus can be held unanswered, as a store that stalls there.
// It answers on the thread that started it, inside whatever event loop runs there.
class ScriptedSecretService : public QDBusVirtualObject {
public:
    ~ScriptedSecretService() override;
    // Owns the store's name on the bus at the address; false with the reason.
    bool start(const QByteArray& address, QString& error);
    // The searches sent from the connection of this unique name ("":1.7") are held
    // until release(); none while it is empty.
    QString holdFrom;
    // Called as a search is held, inside the event loop that waits for its answer.
    std::function<void()> onHold;
    // Answers the searches held so far, and holds no more.
    void release();
    // The attributes of every search, with the unique name of the connection that sent it.
    QList<std::pair<QString, QMap<QString, QString>>> searches;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QString m_name;
    QList<QDBusMessage> m_held;
};
