#pragma once
#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session (dbus-run-session) with its own HOME and
// XDG_RUNTIME_DIR in which gnome-keyring serves the secret store, its login
// keyring unlocked with a password given on its standard input. Ended by the id
// of the process that keeps the session open.
class KeyringSession {
public:
    // What serves the secret store on the session's bus from its start: gnome-keyring,
    // or nothing yet (a test serves it).
    enum class Store { GnomeKeyring, None };
    // Where addItem puts an item: the collection that takes new secrets (the alias
    // "default"), or gnome-keyring's "session" collection, which is never locked.
    enum class Collection { Default, Session };

    ~KeyringSession();
    // Whether dbus-run-session and gnome-keyring-daemon are installed.
    static bool available();
    // Starts the session; the bus address, or an empty text with the reason in error.
    QByteArray start(QString& error, Store store = Store::GnomeKeyring);
    // The process id of the secret store's owner on the bus; 0 when there is none.
    qint64 storeProcess() const;
    // Locks the keyring that takes new secrets (the collection of the alias
    // "default"), as a desktop does after an idle time; unlock() opens it again
    // with its password, without a prompt. Both speak to the session whose
    // address the process's DBUS_SESSION_BUS_ADDRESS holds; false with the reason.
    bool lock(QString& error) const;
    bool unlock(QString& error) const;
    // Puts an item with the attributes and the secret into an unlocked collection, as
    // any program of the desktop could; false with the reason.
    bool addItem(Collection collection, const QMap<QString, QString>& attributes, const QString& secret,
                 QString& error) const;

private:
    QTemporaryDir m_dir;
    QProcess m_session;
    qint64 m_holder = 0;
};
