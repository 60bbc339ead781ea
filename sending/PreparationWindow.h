#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// What the preparation of a mailing asks of the sending window, at the point of the
// start where it needs it: the log dialog, the lock and the counters, the SMTP
// control's log, priority and attachments, and the hidden document, which takes the
// message's body and gives back its texts.
class PreparationWindow {
public:
    // One attachment of the message file: given to the control when its file exists,
    // otherwise named in a notice that does not end the start.
    struct Attachment {
        QString path;
        QString name;
        QString missing; // the notice; empty when the file exists
    };
    // The message as the hidden document gives it back.
    struct Document {
        QString html;
        QString text;
    };

    virtual ~PreparationWindow() = default;

    // The save dialog of the SMTP log: the chosen file, empty when cancelled.
    virtual QString askLogFile() = 0;
    // The control's log for this mailing.
    virtual void setLog(const QString& file, bool write) = 0;
    // Locks the settings for the mailing.
    virtual void lock() = 0;
    // Takes the order of the mailing's recipients, resets the counters to it and
    // returns their number. Throws Failure when the database cannot be read, Failure
    // MailingClaim::Taken when another mailing runs on it, and Failure
    // MailingRecipients::UntickRefused when it cannot record a send.
    virtual qint64 countRecipients() = 0;
    virtual void setPriority(int priority) = 0;
    // Rebuilds the control's attachment list, showing the notice of each missing file
    // in turn; false when the control could not take the list.
    virtual bool giveAttachments(const QList<Attachment>& attachments) = 0;
    // Loads the body into the hidden document and gives the message back as the document
    // holds it once loaded. Throws Failure when the body cannot be handed to the document,
    // or the document is lost or does not answer in time.
    virtual Document loadDocument(const QString& body) = 0;
};
