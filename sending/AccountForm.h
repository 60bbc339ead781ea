#pragma once
#include <QString>

// The checks of the account editor, without its window.
class AccountForm {
public:
    struct Input {
        QString displayName;
        QString email;
        QString serverSmtp;
        QString serverPort;
        QString userName;
        QString password;
        QString localPort;
        bool useSmtp = true;
        bool authentication = false;
        // The secret store holds a password for the login that it could not give: an
        // empty password stands for it.
        bool passwordUnread = false;
    };

    // The message of the editor's check: the language text ImpossibileContinuare,
    // an empty line, then one language text per failing check, each line ended by
    // CR LF; empty when every check passes. A text that the account file cannot
    // hold fails the check of its field; the ports must be whole numbers (server
    // port 1 to 65535 when the server is used, local port 0 to 65535 always), as
    // they are stored, without "|".
    static QString validationMessage(const Input& input);
    // The text without "|", the separator of the account file's fields.
    static QString stripSeparators(QString text);
    // Whether the text is a whole number from lowest to 65535, in decimal digits only.
    static bool isPort(const QString& text, int lowest);
};
