#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// One sender account as the account file holds it: eleven text fields, in the
// order of a line of the file. Users of a field convert it where they need a
// number or a flag; the flags are "1" (ticked) or "0".
struct AccountRecord {
    static constexpr int FieldCount = 11;

    QString id;             // 0: position in the file, 0 for the first line
    QString displayName;    // 1: the sender's name for the From header
    QString email;          // 2: the sender's address
    QString serverSmtp;     // 3: host name or address of the SMTP server
    QString serverPort;     // 4: the server's port
    QString authentication; // 5: "1": AUTH LOGIN with user name and password
    QString userName;       // 6
    QString password;       // 7: in the table always the password itself
    QString greeting;       // 8: "EHLO" or "HELO"
    QString localPort;      // 9: "0": any
    QString useSmtp;        // 10: "1": through the server; "0": straight to each mail exchanger

    QStringList fields() const
    {
        return {id,       displayName, email,    serverSmtp, serverPort, authentication,
                userName, password,    greeting, localPort,  useSmtp};
    }
    // The record of exactly eleven fields; nothing for any other count.
    static std::optional<AccountRecord> fromFields(const QStringList& f)
    {
        if (f.size() != FieldCount)
            return std::nullopt;
        return AccountRecord{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10]};
    }
    // The text of the account in the account lists: "name [address]".
    QString listText() const { return displayName + QStringLiteral(" [") + email + u']'; }

    bool operator==(const AccountRecord&) const = default;
};
