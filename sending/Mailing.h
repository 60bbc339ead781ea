#pragma once
#include "BlockLimit.h"
#include "MailSender.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class MailingClock;
class MailingRecipients;
class MxLookup;
struct RecipientRecord;

// One mailing: a chain of steps, each sending one personalised message to the next
// ticked recipient, paced by a pause and an optional block limit, counted, and
// stoppable. It talks to the recipients, the sender, the exchanger lookup and the
// clock only through their interfaces; the sending window wires the real ones.
// A mailing covers the order of recipients taken at its start and ends at its end; its
// count of messages to send is that order's, less the recipients passed over. A
// recipient is unticked the moment the server accepts its message, before the
// dialogue's goodbye; an untick that fails is tried once more before the next
// recipient (a short lock of another program has passed by then), and when that fails
// too the mailing ends without a further send: at most one recipient is ever sent
// without a record. The unticks that did not land are kept, with the addresses and the
// database of their mailing, for the window's word at the end, and written there (never
// in another database opened since) before the next start.
class Mailing : public QObject {
    Q_OBJECT
public:
    // The sender account's server settings (the fields the steps read).
    struct Account {
        bool useSmtp = false;
        QString server;
        std::optional<int> port; // none: a port the control cannot take
        bool authentic = false;
        QString username;
        QString password;
    };
    struct Settings {
        QString htmlTemplate;
        QString textTemplate;
        QString subjectTemplate;
        qint64 pauseMs = 200;
        bool blockMode = false;
        int blockMaxMessages = 0;
        int blockWindowSeconds = 0;
        Account account;
    };

    Mailing(MailingRecipients& recipients, MailSender& sender, MxLookup& mx, MailingClock& clock);

    // Writes the unticks still due from earlier mailings, each in the database of its
    // mailing, in order, until one fails there: true when none is left due in the
    // database that a mailing started now would take (one left due in another database
    // holds back no mailing here).
    bool recordUnticksDue();
    // The database that a mailing started now would take, as MailingRecipients names it.
    QString database() const;
    // Takes the order of a new mailing (the recipients ticked now) and returns the
    // number of recipients in it. Throws Failure when they cannot be read or another
    // mailing has taken them.
    int takeOrder();
    // Lets go of an order taken for a mailing that does not start.
    void dropOrder();
    // Starts the mailing of the order just taken: counters reset, first step one pause later.
    void start(const Settings& settings);
    // Stops the mailing: at once while it waits for its next step; after the send of
    // a running step otherwise.
    void stop();
    bool isRunning() const { return m_running; }

    int toSend() const { return m_toSend; }
    int failed() const { return m_failed; }
    int sent() const { return m_sent; }
    // How the last mailing ended: the recipients could not be read, so it ended early;
    // an untick did not land, so it ended before the next recipient.
    bool readFailed() const { return m_readFailed; }
    bool untickStopped() const { return m_untickStopped; }
    // The recipients the server accepted that are still ticked, their untick not having
    // landed (a mailing would send to them again), by database: its name, their
    // addresses and its reason for the last untick that failed there.
    struct Unrecorded {
        QString database;
        QStringList addresses;
        QString failure;
    };
    QList<Unrecorded> sentButTicked() const;
    const BlockLimit& blockLimit() const { return m_block; }
    const Settings& settings() const { return m_settings; }

    // The port of direct delivery: 25, or CORVENA_DIRECT_PORT when it names a port.
    static int directPort();

signals:
    void toSendChanged(int count);
    void failedChanged(int count);
    void sentChanged(int count);
    // A step is about to send to this address (after the yield before the send).
    void sending(const QString& address);
    void ended();

private:
    void step();
    void runStep();
    // Merges and sends the recipient's message: true when the server accepted it.
    bool send(const RecipientRecord& recipient, const QString& address);
    MailServer serverFor(const QString& address);
    void untick(qint64 id, const QString& address);
    bool tryUntick(const QString& database, qint64 id);
    // Writes the unticks due in one database, in order, until one fails: true when none
    // is left due there.
    bool recordUnticksDueIn(const QString& database);
    void finish();

    MailingRecipients& m_recipients;
    MailSender& m_sender;
    MxLookup& m_mx;
    MailingClock& m_clock;
    Settings m_settings;
    // The local images of the message as the user wrote it: the only ones it may carry.
    QSet<QString> m_templateImages;
    BlockLimit m_block;
    bool m_running = false;
    bool m_stepRunning = false;
    bool m_stopRequested = false;
    qint64 m_dueMs = 0;
    int m_toSend = 0;
    int m_failed = 0;
    int m_sent = 0;
    bool m_readFailed = false;
    bool m_untickStopped = false;
    // The database of the order taken last.
    QString m_database;
    struct UntickDue {
        QString database;
        qint64 id;
        QString address;
    };
    QList<UntickDue> m_unticksDue; // sent, but their untick has not landed yet
    // Each database's reason for the last untick that failed there.
    QHash<QString, QString> m_untickFailures;
};
