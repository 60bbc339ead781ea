#include "Mailing.h"

#include "Guard.h"
#include "MailMerge.h"
#include "MailingClock.h"
#include "MailingRecipients.h"
#include "MxLookup.h"

Mailing::Mailing(MailingRecipients& recipients, MailSender& sender, MxLookup& mx, MailingClock& clock)
    : m_recipients(recipients), m_sender(sender), m_mx(mx), m_clock(clock)
{
    m_clock.setTimeoutHandler([this] { step(); });
}

int Mailing::directPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("CORVENA_DIRECT_PORT", &ok);
    return ok && port >= 1 && port <= 65535 ? port : 25;
}

void Mailing::start(const Settings& settings, int toSend)
{
    m_settings = settings;
    m_toSend = qMax(0, toSend);
    m_failed = 0;
    m_sent = 0;
    m_stopRequested = false;
    m_running = true;
    m_recipients.restart();
    const qint64 now = m_clock.nowMs();
    m_block.start(now, settings.blockMaxMessages, settings.blockWindowSeconds);
    m_dueMs = now + settings.pauseMs;
    m_clock.arm(settings.pauseMs);
}

void Mailing::stop()
{
    if (!m_running)
        return;
    m_sender.stopSends();
    m_stopRequested = true;
    if (!m_stepRunning) {
        m_clock.disarm();
        finish();
    }
}

void Mailing::step()
{
    if (!m_running || m_stepRunning)
        return;
    m_clock.disarm();
    // A timer cut short (a wait longer than the timer holds) waits on.
    const qint64 now = m_clock.nowMs();
    if (now < m_dueMs) {
        m_clock.arm(m_dueMs - now);
        return;
    }
    m_stepRunning = true;
    Guard::skip([this] { runStep(); });
    m_stepRunning = false;
    if (!m_running)
        return;
    if (m_toSend > 0 && !m_stopRequested) {
        const qint64 end = m_clock.nowMs();
        const qint64 wait = m_settings.blockMode ? m_block.afterStep(end) : 0;
        m_dueMs = end + wait + m_settings.pauseMs;
        m_clock.arm(wait + m_settings.pauseMs);
    } else {
        finish();
    }
}

void Mailing::runStep()
{
    std::optional<RecipientRecord> recipient;
    if (!Guard::skip([&] { recipient = m_recipients.next(); }) || !recipient) {
        // No recipient left to send to (the database changed under the mailing, or
        // cannot be read): nothing is sent and the mailing ends.
        finish();
        return;
    }
    OutgoingMail mail;
    mail.html = MailMerge::merge(m_settings.htmlTemplate, *recipient);
    mail.text = MailMerge::merge(m_settings.textTemplate, *recipient);
    mail.subject = MailMerge::merge(m_settings.subjectTemplate, *recipient);
    const QString& email = recipient->text[RecipientRecord::Email];
    mail.toEmail = email.isNull() ? QStringLiteral("") : email;
    mail.toName = MailMerge::displayName(*recipient);

    m_clock.yieldOnce();
    mail.server = serverFor(mail.toEmail);
    emit sending(mail.toEmail);
    const bool accepted = m_sender.send(mail);

    if (accepted) {
        m_sent += 1;
        emit sentChanged(m_sent);
        // A failing untick leaves the recipient ticked; the walk never comes back to it.
        const qint64 id = recipient->id;
        Guard::skip([this, id] { m_recipients.untick(id); });
    } else {
        m_failed += 1;
        emit failedChanged(m_failed);
    }
    m_toSend = qMax(0, m_toSend - 1);
    emit toSendChanged(m_toSend);
}

MailServer Mailing::serverFor(const QString& address)
{
    MailServer server;
    const Account& account = m_settings.account;
    if (account.useSmtp) {
        server.host = account.server;
        server.port = account.port;
        server.authentic = account.authentic;
        if (account.authentic) {
            server.username = account.username;
            server.password = account.password;
        }
    } else {
        server.host = m_mx.bestHost(MailMerge::domainOf(address));
        server.port = directPort();
    }
    return server;
}

void Mailing::finish()
{
    if (!m_running)
        return;
    m_running = false;
    Guard::skip([this] { m_recipients.flush(); });
    emit ended();
}
