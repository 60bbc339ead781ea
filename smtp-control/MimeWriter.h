#pragma once
#include "MailMessage.h"
#include "PreparedBodies.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Writes the MIME message of one send in one of six layouts, chosen by the format, the
// attachments and the inline images: A plain text, B text with attachments, C HTML with
// its text alternative, D with inline images, E with attachments, F with both.
class MimeWriter {
public:
    struct Fields {
        QString fromName, fromEmail, mailToName, mailToEmail, subject, xMailer, replyTo;
        int priority = 3;
        int format = 0;
        QString hostName; // right side of the message ID
        QDateTime date;
    };
    struct Attachment {
        QString path;
        QString name;
    };

    // Checks that every attachment can be read and keeps it open: its content is read as
    // it is sent. Returns false with a description when one cannot be read.
    bool write(const Fields& fields, const PreparedBodies& bodies, const QList<Attachment>& attachments);

    MailMessage message;
    QString failure;

private:
    void line(const QByteArray& text);
    void empty();
    void block(const QByteArray& bytes, qint64 progress);
    void encodedFile(const QSharedPointer<Base64File>& file);
    void textPart(const QByteArray& boundaryLine, const char* subtype, const QString& body);
    void alternative(const PreparedBodies& bodies);
    void imageParts(const PreparedBodies& bodies);
    bool attachmentParts(const QByteArray& boundaryLine, const QList<Attachment>& attachments);
};
