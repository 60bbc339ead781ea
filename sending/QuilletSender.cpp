#include "QuilletSender.h"

#include "Dispatch.h"
#include "Guard.h"
#include "SendingLog.h"

QuilletSender::QuilletSender(QObject* control) : m_control(control)
{
    connect(control, SIGNAL(Sent()), this, SLOT(onSent()));
}

void QuilletSender::onSent()
{
    if (m_messageSent || !m_accepted)
        return;
    m_messageSent = true;
    m_accepted();
}

bool QuilletSender::send(const OutgoingMail& mail, const std::function<void()>& accepted)
{
    QObject* control = m_control.data();
    if (!control)
        return false;
    m_messageSent = false;
    m_accepted = accepted;
    Guard::discardFailure(CORVENA_SENDING, "handing the message to the SMTP control", [&] {
        Dispatch::set(control, QStringLiteral("BodyHTML"), mail.html);
        Dispatch::set(control, QStringLiteral("BodyTXT"), mail.text);
        Dispatch::set(control, QStringLiteral("Subject"), mail.subject);
        Dispatch::set(control, QStringLiteral("MailToEmail"), mail.toEmail);
        Dispatch::set(control, QStringLiteral("MailToName"), mail.toName);
        Dispatch::set(control, QStringLiteral("ServerSMTP"), mail.server.host);
        if (mail.server.port)
            Dispatch::set(control, QStringLiteral("ServerPort"), *mail.server.port);
        Dispatch::set(control, QStringLiteral("Authentic"), mail.server.authentic);
        Dispatch::set(control, QStringLiteral("Username"), mail.server.username);
        Dispatch::set(control, QStringLiteral("Password"), mail.server.password);
        Dispatch::call(control, QStringLiteral("Send"));
    });
    m_accepted = nullptr;
    // Only Sent counts: a send that ended without it failed, with or without xError.
    return m_messageSent;
}

void QuilletSender::stopSends()
{
    if (QObject* control = m_control.data())
        Guard::discardFailure(CORVENA_SENDING, "stopping the SMTP control",
                              [control] { Dispatch::call(control, QStringLiteral("StopSends")); });
}
