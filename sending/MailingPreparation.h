#pragma once
#include "AccountRecord.h"
#include "Mailing.h"

#include <QString>
#include <optional>

class PreparationWindow;

// The start of a mailing without its window: the values typed and chosen in the
// sending window, the chosen account and the message file named in the box (read
// whole at the start) become the mailing's settings and the SMTP control's values, or
// the reason the mailing cannot start.
// The checks run in a fixed order and the first that fails ends the start; what
// needs the window it asks of PreparationWindow where the start needs it.
class MailingPreparation {
public:
    struct Input {
        QString messageFile;
        std::optional<AccountRecord> account; // none: no account chosen
        bool passwordUnread = false;          // the secret store did not give the account's password
        bool blockMode = false;
        QString blockMessages; // N messages ...
        QString blockMinutes;  // ... every M minutes
        bool log = false;
        double pauseSeconds = 0;
        int timeoutSeconds = 0;
    };
    // The SMTP control's values for the whole mailing.
    struct ControlValues {
        QString fromEmail;
        QString fromName;
        int presentation = 0;         // 0: EHLO, 1: HELO
        std::optional<int> localPort; // none: the control keeps its own
        int timeOut = 0;
    };
    struct Outcome {
        bool start = false;
        // Why the mailing does not start, to show under its title; empty when the
        // user ended the start (the log dialog cancelled).
        QString refusal;
        QString refusalTitle;
        Mailing::Settings settings;
        ControlValues control;
    };

    Outcome prepare(const Input& input, PreparationWindow& window);
    // "Impossibile caricare il File messaggio <path>." and the reason on the next line:
    // a message file that cannot be read or whose body cannot be loaded, at its pick as
    // at the start.
    static QString cannotLoadText(const QString& path, const QString& reason);

private:
    // Kept from one start to the next: a block value that cannot be read keeps the
    // last mailing's.
    Mailing::Settings m_settings;
};
