#pragma once
#include "ProgressCount.h"
#include "SmtpConnection.h"
#include "SmtpLog.h"

#include <QString>

class Quillet;

// One run of Send: checks, log section, message, then the SMTP dialogue. The message is
// built whole before connecting, so a file that cannot be read fails the send before
// anything goes out; the progress still counts what is sent after the server's 354.
class MailSend {
public:
    MailSend(Quillet& control, QString& greetingVerb);
    // Runs the send to its end. False with the failure's number and text.
    bool run();
    // Closes the connection and the log, whatever the outcome.
    void finish();
    int errorNumber() const { return m_errorNumber; }
    QString errorText() const { return m_errorText; }

private:
    bool fail(int number, const QString& text);
    bool failFromConnection();
    void command(const QByteArray& text, const QString& logged, bool counted = true);
    // Waits for the reply to the last command: true on one of the codes accepted.
    bool expect(std::initializer_list<int> codes, SmtpConnection::Reply* reply = nullptr);
    bool greet(const QByteArray& hostName, SmtpConnection::Reply& reply);
    void addProgress(qint64 n);

    Quillet& m_control;
    QString& m_greetingVerb;
    SmtpConnection m_connection;
    SmtpLog m_log;
    ProgressCount m_progress;
    int m_errorNumber = 0;
    QString m_errorText;
};
