/*
 * Drives a mailing as a chain of timer-driven steps: start arms the clock, each time-out calls
 * step, step runs runStep and arms the next one after the pause and any block wait, and finish
 * releases the recipients and emits ended. runStep sends to one recipient and updates the
 * counters. The sender's acceptance callback unticks the recipient, and an untick that fails is
 * queued in m_unticksDue with its database. That queue is written before each step, at finish, and
 * through recordUnticksDue.
 */
#include "Mailing.h"

#include "Failure.h"
#include "Guard.h"
#include "MailMerge.h"
#include "MailingClock.h"
#include "MailingRecipients.h"
#include "MxLookup.h"
#include "RecipientAddress.h"
#include "SendingLog.h"

#include <algorithm>
#include <limits>

Mailing::Mailing(MailingRecipients& recipients, MailSender& sender, MxLookup& mx, MailingClock& clock)
    : m_recipients(recipients), m_sender(sender), m_mx(mx), m_clock(clock)
{
    // Every time-out runs one step; step ignores a call that comes while the mailing is not
    // running or while a step is already running.
    m_clock.setTimeoutHandler([this] { step(); });
}

int Mailing::directPort()
{
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("CORVENA_DIRECT_PORT", &ok);
    // An unset, non-numeric or out-of-range value gives 25: "0" or "70000" fall back, while "2525"
    // is used.
    return ok && port >= 1 && port <= 65535 ? port : 25;
}

bool Mailing::recordUnticksDue()
{
    QStringList databases;
    for (const UntickDue& due : std::as_const(m_unticksDue)) {
        if (!databases.contains(due.database))
            databases << due.database;
    }
    // Each database is written in the order it first appears among the due unticks; a failure in
    // one stops only that database's list, and the others are still tried.
    for (const QString& database : std::as_const(databases))
        recordUnticksDueIn(database);
    const QString here = database();
    return std::none_of(m_unticksDue.cbegin(), m_unticksDue.cend(),
                        [&here](const UntickDue& due) { return due.database == here; });
}

bool Mailing::recordUnticksDueIn(const QString& database)
{
    for (auto due = m_unticksDue.begin(); due != m_unticksDue.end();) {
        if (due->database != database) {
            ++due;
            continue;
        }
        if (!tryUntick(database, due->id))
            return false;
        due = m_unticksDue.erase(due);
    }
    // The reason is dropped only once nothing is left due in that database, so sentButTicked
    // reports it as long as any untick there is pending.
    m_untickFailures.remove(database);
    return true;
}

QString Mailing::database() const
{
    return m_recipients.database();
}

int Mailing::takeOrder()
{
    const qsizetype count = m_recipients.restart();
    m_database = m_recipients.database();
    return int(qMin<qsizetype>(count, std::numeric_limits<int>::max()));
}

void Mailing::dropOrder()
{
    // While a mailing runs its order stays taken; finish releases it at the end.
    if (!m_running)
        m_recipients.release();
}

void Mailing::start(const Settings& settings)
{
    m_settings = settings;
    m_templateImages = MailMerge::localImages(settings.htmlTemplate);
    m_toSend = int(qMin<qsizetype>(m_recipients.remaining(), std::numeric_limits<int>::max()));
    m_failed = 0;
    m_sent = 0;
    m_readFailed = false;
    m_untickStopped = false;
    m_stopRequested = false;
    m_running = true;
    const qint64 now = m_clock.nowMs();
    m_block.start(now, settings.blockMaxMessages, settings.blockWindowSeconds);
    // m_dueMs is the absolute time the first step is due: step compares the clock against it, so a
    // timer that fires early only re-arms for the rest.
    m_dueMs = now + settings.pauseMs;
    m_clock.arm(settings.pauseMs);
}

void Mailing::stop()
{
    if (!m_running)
        return;
    m_sender.stopSends();
    m_stopRequested = true;
    // Inside a step the send may still be running the event loop, which is how stop can be reached
    // then; step sees m_stopRequested afterwards and finishes.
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
    Guard::discardFailure(CORVENA_SENDING, "running a sending step", [this] { runStep(); });
    m_stepRunning = false;
    if (!m_running)
        return;
    if (m_toSend > 0 && !m_stopRequested) {
        const qint64 end = m_clock.nowMs();
        // Only block mode adds the BlockLimit wait, counted from the end of the step; the pause is
        // always added on top. With a pause of 200 ms and no block wait, the next step is due 200
        // ms after this one ended.
        const qint64 wait = m_settings.blockMode ? m_block.afterStep(end) : 0;
        m_dueMs = end + wait + m_settings.pauseMs;
        m_clock.arm(wait + m_settings.pauseMs);
    } else {
        finish();
    }
}

void Mailing::runStep()
{
    // The last recipient's untick, tried once more: while the database does not record
    // what was sent, nobody else is sent to.
    if (!recordUnticksDueIn(m_database)) {
        qCWarning(CORVENA_SENDING) << "The mailing ends: the database does not record the recipients sent to";
        m_untickStopped = true;
        finish();
        return;
    }
    std::optional<RecipientRecord> recipient;
    try {
        recipient = m_recipients.next();
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "The mailing ends: the recipients cannot be read:" << failure.number()
                                   << failure.description();
        m_readFailed = true;
        finish();
        return;
    }
    if (!recipient) {
        // No recipient left to send to (another program unticked or deleted the rest of
        // the order): nothing is sent and the mailing ends.
        m_toSend = 0;
        emit toSendChanged(m_toSend);
        finish();
        return;
    }
    const QString& email = recipient->text[RecipientRecord::Email];
    // A Null address becomes an empty string for the check and the warning; a recipient that fails
    // the check counts as failed, not as skipped.
    const QString address = email.isNull() ? QStringLiteral("") : email;
    bool accepted = false;
    if (RecipientAddress::isSendable(address))
        accepted = send(*recipient, address);
    else
        qCWarning(CORVENA_SENDING) << "Recipient" << recipient->id << "not sent: its address is no single mailbox:" << address;

    if (accepted) {
        m_sent += 1;
        emit sentChanged(m_sent);
    } else {
        m_failed += 1;
        emit failedChanged(m_failed);
    }
    // The recipients passed over on the way (unticked or deleted by another program)
    // are off the count with this one: they were neither sent nor failed.
    m_toSend = int(qMin<qsizetype>(m_recipients.remaining(), std::numeric_limits<int>::max()));
    emit toSendChanged(m_toSend);
}

bool Mailing::send(const RecipientRecord& recipient, const QString& address)
{
    OutgoingMail mail;
    mail.html = MailMerge::merge(m_settings.htmlTemplate, recipient);
    // Compared with m_templateImages, which start took from the unmerged template, so a reference
    // that only a field value brought in is caught after the merge.
    for (const QString& file : MailMerge::dropLocalImages(mail.html, m_templateImages))
        qCWarning(CORVENA_SENDING) << "Recipient" << recipient.id << "names the local image" << file
                                   << "in a merged value: the reference is emptied and the file is not read";
    mail.text = MailMerge::merge(m_settings.textTemplate, recipient);
    mail.subject = MailMerge::merge(m_settings.subjectTemplate, recipient);
    mail.toEmail = address;
    mail.toName = MailMerge::displayName(recipient);

    // Yields to the event loop before the lookup and the send, so pending events are handled while
    // the step is running.
    m_clock.yieldOnce();
    mail.server = serverFor(mail.toEmail);
    emit sending(mail.toEmail);
    const qint64 id = recipient.id;
    // The id and the address are captured by value: the callback runs inside send at the server's
    // acceptance, and the untick must name this recipient.
    return m_sender.send(mail, [this, id, address] { untick(id, address); });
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
        // Direct delivery: the best exchanger of the address's domain, on port 25 unless
        // CORVENA_DIRECT_PORT names another port.
        server.port = directPort();
    }
    return server;
}

void Mailing::untick(qint64 id, const QString& address)
{
    // At the server's acceptance, before its goodbye: a program killed from here on has
    // already cleared the tick, and the next mailing does not send the message again.
    if (!tryUntick(m_database, id))
        m_unticksDue.append({m_database, id, address});
}

bool Mailing::tryUntick(const QString& database, qint64 id)
{
    try {
        m_recipients.untick(database, id);
        return true;
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "Recipient" << id << "was sent but its tick could not be cleared in" << database
                                   << ":" << failure.number() << failure.description();
        m_untickFailures.insert(database, failure.description());
        return false;
    }
}

QList<Mailing::Unrecorded> Mailing::sentButTicked() const
{
    QList<Unrecorded> unrecorded;
    for (const UntickDue& due : m_unticksDue) {
        auto group = std::find_if(unrecorded.begin(), unrecorded.end(),
                                  [&due](const Unrecorded& u) { return u.database == due.database; });
        // One group for each database, in the order its first due untick was queued; each group
        // carries that database's last failure reason.
        if (group == unrecorded.end())
            group = unrecorded.insert(unrecorded.end(), {due.database, {}, m_untickFailures.value(due.database)});
        group->addresses << due.address;
    }
    return unrecorded;
}

void Mailing::finish()
{
    if (!m_running)
        return;
    // Cleared first, so that any later call of finish returns at once.
    m_running = false;
    // The last recipient's untick, tried once more (not again when that was just tried).
    if (!m_untickStopped)
        recordUnticksDueIn(m_database);
    Guard::discardFailure(CORVENA_SENDING, "releasing the recipients", [this] { m_recipients.release(); });
    emit ended();
}
