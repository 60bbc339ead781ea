#pragma once
#include "BlockLimit.h"
#include "MailSender.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class MailingClock;
class MailingRecipients;
class MxLookup;
struct RecipientRecord;

// One mailing: a chain of steps, each sending one personalised message to the next
// ticked recipient, paced by a pause and an optional block limit, counted, and
// stoppable. It talks to the recipients, the sender, the exchanger lookup and the
// clock only through their interfaces; the sending window wires the real ones.
// A recipient is unticked the moment the server accepts its message, before the
// dialogue's goodbye; an untick that fails is tried again at each later step and at
// the end, and what never landed is counted for the window's word at the end.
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

    // Starts a mailing of toSend messages: counters reset, first step one pause later.
    void start(const Settings& settings, int toSend);
    // Stops the mailing: at once while it waits for its next step; after the send of
    // a running step otherwise.
    void stop();
    bool isRunning() const { return m_running; }

    int toSend() const { return m_toSend; }
    int failed() const { return m_failed; }
    int sent() const { return m_sent; }
    // How the last mailing ended: the recipients could not be read, so it ended early;
    // and the recipients the server accepted that are still ticked, their untick never
    // having landed (the next mailing would send to them again).
    bool readFailed() const { return m_readFailed; }
    int sentButTicked() const { return int(m_unticksDue.size()); }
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
    void untick(qint64 id);
    bool tryUntick(qint64 id);
    // The unticks that failed, in order, until one fails again.
    void retryUnticks();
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
    QList<qint64> m_unticksDue; // sent, but their untick has not landed yet
};
