#pragma once
#include <QString>
#include <functional>
#include <optional>

// Where one message goes: the server to connect to and its login.
struct MailServer {
    QString host;
    std::optional<int> port; // none: the sender keeps the port it had
    bool authentic = false;
    QString username;
    QString password;
};

// One personalised message of a mailing.
struct OutgoingMail {
    QString html;
    QString text;
    QString subject;
    QString toEmail;
    QString toName;
    MailServer server;
};

// Delivers the messages of a mailing, one at a time. What holds for the whole
// mailing (sender, priority, attachments, greeting, log) is given to the sender
// before the mailing starts.
class MailSender {
public:
    virtual ~MailSender() = default;
    // Sends one message and returns when the dialogue has ended: true when the
    // server accepted it. The moment the server accepts it, and before the dialogue
    // goes on to its goodbye, the sender calls `accepted` once; it calls it only then.
    // May run the event loop while it waits.
    virtual bool send(const OutgoingMail& mail, const std::function<void()>& accepted) = 0;
    // Asks a running send to stop; it still runs to its end.
    virtual void stopSends() = 0;
};
