#pragma once
#include <QString>

// A recipient database taken by one mailing for its run, so that a second mailing on
// it, in this program or another, is refused instead of sending everybody a second
// message. The claim is an exclusive advisory lock (flock) on a file of its own beside
// the database, named after it with "-invio" added; the system drops the lock with the
// claim or with the process, however it ends, so a killed program leaves no stale
// claim. The file stays, empty. Nothing of the database is touched: not its content,
// and not its own file, whose descriptors hold SQLite's locks. Only a regular file is
// taken as the claim's file, and nothing waits for it: a symbolic link is not followed
// and, like a named pipe, a device or a folder, it refuses the claim at once.
class MailingClaim {
public:
    // The number of the Failure thrown when another mailing holds the database.
    static constexpr int Taken = 70;
    // The number of the Failure thrown when the claim's file cannot be made or locked.
    static constexpr int PathAccess = 75;

    MailingClaim() = default;
    ~MailingClaim();
    MailingClaim(const MailingClaim&) = delete;
    MailingClaim& operator=(const MailingClaim&) = delete;

    // Takes the database at databasePath for this mailing. Throws Failure Taken when
    // another mailing holds it, and Failure PathAccess with the reason when the claim's
    // file cannot be made or locked (a read-only folder where it is missing, something
    // else than a regular file in its place); each description is the whole message
    // for the user.
    void take(const QString& databasePath);
    // Gives it back; nothing when it is not held.
    void release();
    bool held() const { return m_descriptor >= 0; }

    // The database's file by one name, whatever name reaches it (a link, a relative path).
    static QString databaseOf(const QString& databasePath);
    static QString fileOf(const QString& databasePath);

private:
    int m_descriptor = -1;
};
