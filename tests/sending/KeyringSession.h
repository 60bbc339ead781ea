#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private D-Bus session (dbus-run-session) with its own HOME and
// XDG_RUNTIME_DIR in which gnome-keyring serves the secret store, its login
// keyring unlocked with a password given on its standard input. Ended by the id
// of the process that keeps the session open.
class KeyringSession {
public:
    ~KeyringSession();
    // Whether dbus-run-session and gnome-keyring-daemon are installed.
    static bool available();
    // Starts the session; the bus address, or an empty text with the reason in error.
    QByteArray start(QString& error);
    // The process id of the secret store's owner on the bus; 0 when there is none.
    qint64 storeProcess() const;
    // Locks the keyring that takes new secrets (the collection of the alias
    // "default"), as a desktop does after an idle time; unlock() opens it again
    // with its password, without a prompt. Both speak to the session whose
    // address the process's DBUS_SESSION_BUS_ADDRESS holds; false with the reason.
    bool lock(QString& error) const;
    bool unlock(QString& error) const;

private:
    QTemporaryDir m_dir;
    QProcess m_session;
    qint64 m_holder = 0;
};
