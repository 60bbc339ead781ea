#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>

// Counts, with dbus-monitor on a session bus, the calls that make the secret store ask
// the user to unlock it: the Secret Service's Unlock, and Prompt on the prompts it
// hands back.
class UnlockCalls {
public:
    ~UnlockCalls();
    // Watches the bus of the address from now on; false with the reason.
    bool start(const QByteArray& address, QString& error);
    // The calls made so far, of the member "Unlock" or "Prompt"; -1 where the monitor
    // did not report them all in time.
    int count(const QString& member);

private:
    QProcess m_monitor;
    QByteArray m_seen;
    int m_marks = 0;
};
