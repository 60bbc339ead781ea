#include "MailingPreparation.h"

#include "BlockLimit.h"
#include "Failure.h"
#include "MailingClaim.h"
#include "MailingRecipients.h"
#include "MessageFile.h"
#include "PreparationWindow.h"
#include "RegularFile.h"
#include "SendingLog.h"
#include "bFunctions.h"
#include "bVAR.h"

#include <cmath>
#include <limits>

namespace {
const QString kFixedTitle = QStringLiteral("Attenzione");
const QString kCrLf = QStringLiteral("\r\n");

// A port from lowest to 65535, or none.
std::optional<int> portOf(const QString& text, int lowest)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= lowest && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

MailingPreparation::Outcome refused(MailingPreparation::Outcome outcome, const QString& text, const QString& title)
{
    outcome.refusal = text;
    outcome.refusalTitle = title;
    return outcome;
}
}

QString MailingPreparation::cannotLoadText(const QString& path, const QString& reason)
{
    return QStringLiteral("Impossibile caricare il File messaggio %1.").arg(path) + kCrLf + reason;
}

MailingPreparation::Outcome MailingPreparation::prepare(const Input& input, PreparationWindow& window)
{
    Outcome outcome;
    // The checks.
    if (input.messageFile.right(3).toLower() != u"mss")
        return refused(outcome, QStringLiteral("Selezionare un messaggio prima di continuare."), bVAR::Attenzione);
    if (!input.account)
        return refused(outcome, QStringLiteral("Creare un mittente per inviare i messaggi."), bVAR::Attenzione);
    const std::optional<int> maxMessages = BlockLimit::maxMessagesFrom(input.blockMessages);
    const std::optional<int> windowSeconds = BlockLimit::windowSecondsFrom(input.blockMinutes);
    if (input.blockMode) {
        if (!maxMessages)
            return refused(outcome, QStringLiteral("Inserire il numero di messaggi massimo da inviare entro [X] minuti."),
                           bVAR::Attenzione);
        if (!windowSeconds)
            return refused(outcome, QStringLiteral("Inserire l'intervallo in minuti per l'invio massimo di [X] email."),
                           bVAR::Attenzione);
    }
    // The account: one that logs in needs its password, which the secret store may not
    // give or not hold (the editor never saves a login without one).
    const AccountRecord& account = *input.account;
    if (account.useSmtp == u"1" && account.authentication == u"1") {
        if (input.passwordUnread)
            return refused(outcome,
                           QStringLiteral("Impossibile leggere la password dell'account %1: il portachiavi del sistema "
                                          "è bloccato o non risponde. Sbloccarlo e aprire di nuovo questa finestra.")
                               .arg(account.listText()),
                           kFixedTitle);
        if (account.password.isEmpty())
            return refused(outcome,
                           QStringLiteral("Manca la password dell'account %1: il portachiavi del sistema non la "
                                          "contiene. Inserirla di nuovo in \"Imposta Account\".")
                               .arg(account.listText()),
                           kFixedTitle);
    }
    // Block mode.
    m_settings.blockMode = input.blockMode;
    // The SMTP log. A chosen file that takes no writes (a folder, a device, a file of
    // /proc) would fail every send of the mailing.
    QString logFile;
    if (input.log)
        logFile = window.askLogFile();
    QString reason;
    const bool writable = logFile.isEmpty() || RegularFile::canAppend(logFile, &reason);
    window.setLog(writable ? logFile : QString(), writable && !logFile.isEmpty());
    if (!writable) {
        qCWarning(CORVENA_SENDING) << "the SMTP log cannot be written:" << logFile << reason;
        return refused(outcome, QStringLiteral("Impossibile scrivere nel file %1.").arg(logFile) + kCrLf + reason,
                       kFixedTitle);
    }
    if (input.log && logFile.isEmpty())
        return outcome;
    // Lock and count.
    window.lock();
    qint64 toSend = 0;
    try {
        toSend = window.countRecipients();
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "the ticked recipients cannot be counted:" << failure.description();
        if (failure.number() == MailingClaim::Taken || failure.number() == MailingClaim::PathAccess
            || failure.number() == MailingRecipients::UntickRefused)
            return refused(outcome, failure.description(), kFixedTitle);
        return refused(outcome, QStringLiteral("Impossibile contare i destinatari selezionati.") + kCrLf
                                    + failure.description(),
                       kFixedTitle);
    }
    if (toSend < 1)
        return refused(outcome, bVAR::AddDestinatario, bVAR::Attenzione);
    // The pause (0 becomes 200 ms).
    m_settings.pauseMs = input.pauseSeconds > 0 ? qint64(std::nearbyint(input.pauseSeconds * 1000)) : 200;
    // The message: the file named in the box, read once, whole. Its body goes into the
    // hidden document, which gives back the texts that are sent, so nothing read earlier
    // (at a pick, or from another file) goes out with it.
    const QString& path = input.messageFile;
    if (!bFunctions::FileExists(path))
        return refused(outcome, QStringLiteral("Il File messaggio è stato eliminato o spostato."), kFixedTitle);
    MessageFile::Content message;
    try {
        message = MessageFile::readForSending(path, MessageFile::Unmarked::Refused);
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "the message file cannot be read:" << failure.description();
        return refused(outcome,
                       failure.number() == MessageFile::NotAMessageFile ? failure.description()
                                                                        : cannotLoadText(path, failure.description()),
                       kFixedTitle);
    }
    m_settings.subjectTemplate = message.subject;
    window.setPriority(MessageFile::smtpPriority(message.priority));
    QList<PreparationWindow::Attachment> attachments;
    for (const QString& attachment : message.attachments) {
        attachments.append({attachment, MessageFile::attachmentName(attachment),
                            bFunctions::FileExists(attachment) ? QString()
                                                               : MessageFile::missingAttachmentText(attachment)});
    }
    if (!window.giveAttachments(attachments)) {
        qCWarning(CORVENA_SENDING) << "the attachments cannot be given to the SMTP control";
        return refused(outcome, QStringLiteral("Impossibile preparare gli allegati del messaggio."), kFixedTitle);
    }
    // An empty text is never sent as the message: a body the document cannot take, or a
    // document that cannot answer (its page died, lost the document or did not answer
    // in time), ends the start.
    m_settings.htmlTemplate.clear();
    m_settings.textTemplate.clear();
    try {
        const PreparationWindow::Document document = window.loadDocument(message.body);
        m_settings.htmlTemplate = document.html;
        m_settings.textTemplate = document.text;
    } catch (const Failure& failure) {
        qCWarning(CORVENA_SENDING) << "the message's body cannot be loaded:" << failure.description();
        return refused(outcome, cannotLoadText(path, failure.description()), kFixedTitle);
    }
    // The control's values for the whole mailing.
    outcome.control.fromEmail = account.email;
    outcome.control.fromName = account.displayName;
    outcome.control.presentation = account.greeting == u"EHLO" ? 0 : 1;
    outcome.control.localPort = portOf(account.localPort, 0);
    outcome.control.timeOut = input.timeoutSeconds;
    m_settings.account.useSmtp = account.useSmtp == u"1";
    m_settings.account.server = account.serverSmtp;
    m_settings.account.port = portOf(account.serverPort, 1);
    m_settings.account.authentic = account.authentication == u"1";
    m_settings.account.username = account.userName;
    m_settings.account.password = account.password;
    // The block values (an unreadable one keeps the last mailing's value).
    if (maxMessages)
        m_settings.blockMaxMessages = *maxMessages;
    if (windowSeconds)
        m_settings.blockWindowSeconds = *windowSeconds;
    outcome.start = true;
    outcome.settings = m_settings;
    return outcome;
}
