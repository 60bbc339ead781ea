/*
 * Lays the whole message out as a list of pieces before connecting: header lines, boundary lines,
 * quoted-printable text blocks, and Base64 file pieces that are read only while the message is
 * sent. write() resets the message, writes the headers with a Content-Type chosen by format,
 * attachments and inline images, and then nests multipart/mixed, multipart/related and
 * multipart/alternative in that order, closing each with its delimiter plus "--". Each attachment
 * is checked while it is laid out, so one that cannot be read makes write() fail before anything
 * is sent. The estimate adds every piece's progress to the file sizes that encodedFile() already
 * counted.
 */
#include "MimeWriter.h"

#include "Base64File.h"
#include "HeaderText.h"
#include "QuotedPrintable.h"

#include <QFileInfo>
#include <QLocale>
#include <QUuid>

namespace {
const QByteArray kMixed = "----=_NextPart_MultiPart";
const QByteArray kAlternative = "----=_NextPart_MultiPart_TXT";
const QByteArray kRelated = "----=_NextPart_MultiPart_IMG";
const QByteArray kMixedHtml = "----=_NextPart_MultiPart_ATT";
const QByteArray kPreamble = "This is a multi-part message in MIME format.";

QByteArray delimiter(const QByteArray& boundary)
{
    return "--" + boundary;
}

QByteArray rfc2822Date(const QDateTime& when)
{
    const QLocale c = QLocale::c();
    // The offset is in minutes and is written as hours and minutes: +5:30 gives 330, then 330 / 60
    // * 100 + 330 % 60 = 530, padded to "+0530"; -90 gives "-0130"; an offset of -30 still gets
    // its minus sign because the sign is taken before abs().
    const int offset = when.offsetFromUtc() / 60;
    const QByteArray zone = QByteArray(offset < 0 ? "-" : "+") +
                            QByteArray::number(std::abs(offset) / 60 * 100 + std::abs(offset) % 60).rightJustified(4, '0');
    // The C locale keeps the day and month names in English whatever the system's locale is.
    return c.toString(when, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")).toLatin1() + zone;
}
}

void MimeWriter::line(const QByteArray& text)
{
    // The progress of a line is its text alone, without the CR LF that is appended.
    message.pieces.append({text + "\r\n", text.size(), {}});
}

void MimeWriter::empty()
{
    message.pieces.append({"\r\n", 2, {}});
}

void MimeWriter::block(const QByteArray& bytes, qint64 progress)
{
    message.pieces.append({bytes, progress, {}});
}

void MimeWriter::encodedFile(const QSharedPointer<Base64File>& file)
{
    // Read and encoded as it is sent; the estimate counts the file by its bytes.
    message.pieces.append({{}, 0, file});
    // The file piece itself carries a progress of 0, so the final sum in write() does not count
    // the file twice.
    message.estimate += file->size();
}

void MimeWriter::textPart(const QByteArray& boundaryLine, const char* subtype, const QString& body)
{
    if (!boundaryLine.isEmpty())
        line(boundaryLine);
    line(QByteArray("content-Type: text/") + subtype + ";");
    line("\tcharset=\"utf-8\"");
    line("content-Transfer-Encoding: quoted-printable");
    empty();
    const QByteArray encoded = QuotedPrintable::encode(body.toUtf8());
    // An empty body still gets one CR LF line. The progress is the encoded size less two, never
    // below zero.
    block(encoded.isEmpty() ? QByteArray("\r\n") : encoded, std::max<qint64>(encoded.size() - 2, 0));
}

void MimeWriter::alternative(const PreparedBodies& bodies)
{
    textPart(delimiter(kAlternative), "plain", bodies.text);
    empty();
    textPart(delimiter(kAlternative), "html", bodies.html);
    empty();
    line(delimiter(kAlternative) + "--");
    empty();
}

void MimeWriter::imageParts(const PreparedBodies& bodies)
{
    // Source images go first, then background images, each as its own related part.
    for (const QList<PreparedBodies::Image>* list : {&bodies.sourceImages, &bodies.backgroundImages}) {
        for (const PreparedBodies::Image& image : *list) {
            line(delimiter(kRelated));
            line("content-Type: " + image.mimeType.toLatin1() + ";");
            line(HeaderText::nameParameter(QFileInfo(image.path).fileName()));
            line("content-Transfer-Encoding: base64");
            line("content-ID: <" + image.contentId + ">");
            empty();
            encodedFile(image.file);
            empty();
        }
    }
}

bool MimeWriter::attachmentParts(const QByteArray& boundaryLine, const QList<Attachment>& attachments)
{
    for (const Attachment& a : attachments) {
        // Each attachment is checked just before its headers are appended. On failure, write()
        // returns false and leaves the pieces it already appended.
        const auto file = QSharedPointer<Base64File>::create(a.path);
        if (!file->check()) {
            failure = QStringLiteral("Cannot read the attachment %1: %2").arg(a.path, file->failure());
            return false;
        }
        line(boundaryLine);
        line("content-Type: application/octet-stream;");
        line(HeaderText::nameParameter(a.name));
        line("content-Transfer-Encoding: base64");
        line("content-Disposition: attachment;");
        line(HeaderText::fileNameParameters(a.name));
        empty();
        encodedFile(file);
        empty();
    }
    return true;
}

bool MimeWriter::write(const Fields& f, const PreparedBodies& bodies, const QList<Attachment>& attachments)
{
    message = {};
    failure.clear();
    // Any format other than 0 is HTML.
    const bool html = f.format != 0;
    const bool attached = !attachments.isEmpty();
    const bool images = html && bodies.inlineImageCount() > 0;

    line(HeaderText::mailbox("From", f.fromName, f.fromEmail));
    line(HeaderText::mailbox("To", f.mailToName, f.mailToEmail));
    line(HeaderText::unstructured("Subject", f.subject));
    line("Date: " + rfc2822Date(f.date));
    line("Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + f.hostName.toUtf8() + '>');
    line("MIME-Version: 1.0");
    // There are five layouts: plain only; plain with attachments (mixed); HTML with attachments
    // (mixed, holding related when there are images, then alternative); HTML with images (related
    // holding alternative); and HTML only (alternative).
    if (!html && !attached) {
        line("content-Type: text/plain;");
        line("\tcharset=\"utf-8\"");
        line("content-Transfer-Encoding: quoted-printable");
    } else if (!html) {
        line("content-Type: multipart/mixed;");
        line("\tboundary=\"" + kMixed + '"');
    } else if (attached) {
        line("content-Type: multipart/mixed;");
        line("\tboundary=\"" + kMixedHtml + '"');
    } else if (images) {
        line("content-Type: multipart/related;");
        line("\ttype=\"multipart/alternative\";");
        line("\tboundary=\"" + kRelated + '"');
    } else {
        line("content-Type: multipart/alternative;");
        line("\tboundary=\"" + kAlternative + '"');
    }
    line("X-Priority: " + QByteArray::number(f.priority));
    // X-MSMail-Priority is written only for 1, 3 and 5; any other value gets X-Priority alone.
    if (f.priority == 1 || f.priority == 3 || f.priority == 5)
        line(QByteArray("X-MSMail-Priority: ") + (f.priority == 1 ? "High" : f.priority == 3 ? "Normal" : "Low"));
    // X-Mailer is left out when nothing is left of it after cleaning; Reply-To is left out when
    // nothing is left after cleaning and trimming.
    if (!HeaderText::clean(f.xMailer).isEmpty())
        line(HeaderText::unstructured("X-Mailer", f.xMailer));
    if (!HeaderText::clean(f.replyTo).trimmed().isEmpty())
        line(HeaderText::mailbox("Reply-To", QString(), f.replyTo));
    empty();

    if (!html) {
        if (!attached) {
            const QByteArray encoded = QuotedPrintable::encode(bodies.text.toUtf8());
            block(encoded.isEmpty() ? QByteArray("\r\n") : encoded, std::max<qint64>(encoded.size() - 2, 0));
        } else {
            line(kPreamble);
            empty();
            textPart(delimiter(kMixed), "plain", bodies.text);
            empty();
            if (!attachmentParts(delimiter(kMixed), attachments))
                return false;
            line(delimiter(kMixed) + "--");
        }
    } else {
        line(kPreamble);
        empty();
        if (attached) {
            line(delimiter(kMixedHtml));
            // The related header becomes the header of the first part of mixed, so related sits
            // inside mixed.
            if (images) {
                line("content-Type: multipart/related;");
                line("\ttype=\"multipart/alternative\";");
                line("\tboundary=\"" + kRelated + '"');
                empty();
            }
        }
        if (images) {
            line(delimiter(kRelated));
        }
        // The alternative header is written as a part header only when alternative is nested;
        // otherwise the message's own Content-Type already names it.
        if (attached || images) {
            line("content-Type: multipart/alternative;");
            line("\tboundary=\"" + kAlternative + '"');
            empty();
        }
        alternative(bodies);
        if (images) {
            imageParts(bodies);
            line(delimiter(kRelated) + "--");
            empty();
        }
        if (attached) {
            if (!attachmentParts(delimiter(kMixedHtml), attachments))
                return false;
            line(delimiter(kMixedHtml) + "--");
        }
    }
    // The sum runs after every piece is appended.
    for (const MailMessage::Piece& p : message.pieces)
        message.estimate += p.progress;
    return true;
}
