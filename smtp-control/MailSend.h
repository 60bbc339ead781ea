#pragma once
#include "ProgressCount.h"
#include "SmtpConnection.h"
#include "SmtpLog.h"

#include <QString>

class Base64File;
class Quillet;

// One run of Send: log section, checks, message, then the SMTP dialogue. The message is
// laid out before connecting and every file it carries is checked then, so a file that
// cannot be read fails the send before anything goes out; each file stays open from its
// check, and its content is read and encoded while it is sent, up to the size it had at
// its check. The progress counts what is sent.
class MailSend {
public:
    MailSend(Quillet& control, QString& greetingVerb);
    // Runs the dialogue up to the server's answer to the message: true when it accepted
    // the message, false with the failure's number and text.
    bool run();
    // The goodbye after an accepted message, once the host has heard of it: sends QUIT
    // and waits a while for its reply, which changes nothing and raises no event.
    void quit();
    // Closes the connection and the log, whatever the outcome; a failure is written to
    // the log first.
    void finish(bool sent);
    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }

private:
    bool fail(int number, const QString& text);
    bool failFromConnection();
    // A reply that came out of its turn fails the send.
    bool failOutOfStep(const SmtpConnection::Reply& reply);
    void command(const QByteArray& text, const QString& logged, bool counted = true);
    // Waits TimeOut for the reply to the last command: true on one of the codes accepted.
    bool expect(std::initializer_list<int> codes, SmtpConnection::Reply* reply = nullptr);
    // The same with a wait of its own length.
    bool expectWithin(int seconds, std::initializer_list<int> codes, SmtpConnection::Reply* reply = nullptr);
    bool greet(const QByteArray& hostName, SmtpConnection::Reply& reply);
    void addProgress(qint64 n);
    // Writes a run of the message's lines and waits while too much of it is held: false
    // when the connection fails or a reply comes out of its turn.
    bool sendPart(const QByteArray& bytes);
    // Sends the Base64 lines of a checked file's first size bytes as it reads them.
    bool sendFile(Base64File& file);

    Quillet& m_control;
    QString& m_greetingVerb;
    SmtpConnection m_connection;
    SmtpLog m_log;
    ProgressCount m_progress;
    int m_errorNumber = 0;
    QString m_errorText;
    bool m_accepted = false; // the server took the message: the dialogue is in its goodbye
};
