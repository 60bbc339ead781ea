#include "MailSend.h"

#include "Base64Encoder.h"
#include "Base64File.h"
#include "MimeWriter.h"
#include "PreparedBodies.h"
#include "Quillet.h"
#include "QuilletLog.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr int kBadAddress = 9967;
constexpr int kNoServer = 9968;
constexpr int kBadPort = 9969;
constexpr int kFileNotFound = 53;
constexpr int kPathAccess = 75;
constexpr int kDeviceIo = 57;
constexpr int kProtocol = 9970;
constexpr int kImplicitTlsPort = 465;
// Written data held by the socket before the send waits for it to go out.
constexpr qint64 kBacklog = 512 * 1024;
// The most the send waits for the reply to its goodbye once the message was accepted.
constexpr int kQuitSeconds = 5;
// The least the send waits for the server's answer to the end of the message. A server
// that has the whole message often checks it before it answers; a time-out there fails a
// message the server then delivers, and the next mailing sends it again: a copy. RFC 5321
// 4.5.3.2.6 asks for long patience there for that reason. 60 s is the longest time-out the
// sending window offers; a longer TimeOut keeps its length.
constexpr int kEndOfDataSeconds = 60;

// The longest address a path of RFC 5321 can carry.
constexpr qsizetype kMaxAddress = 254;

// An address of the envelope or a header: nothing that could end or bend the command or
// the header line, ASCII only (the dialogue does not ask for SMTPUTF8), one address only
// (no comma), and short enough for the command and the header line.
bool isCleanAddress(const QString& address)
{
    if (address.size() > kMaxAddress)
        return false;
    for (const QChar c : address)
        if (c.unicode() <= 32 || c.unicode() >= 127 || c == u'<' || c == u'>' || c == u',')
            return false;
    return true;
}

// Lines that begin with a period get one more (RFC 5321 transparency).
QByteArray dotStuffed(const QByteArray& lines)
{
    if (!lines.contains('.'))
        return lines;
    QByteArray out;
    out.reserve(lines.size() + 16);
    qsizetype start = 0;
    while (start < lines.size()) {
        qsizetype end = lines.indexOf('\n', start);
        end = end < 0 ? lines.size() : end + 1;
        if (lines.at(start) == '.')
            out.append('.');
        out.append(lines.constData() + start, end - start);
        start = end;
    }
    return out;
}

// The name the client gives in its greeting: the machine's fully qualified name when it
// has one, otherwise the address literal of the connection's local end.
QByteArray greetingName(const QHostAddress& local)
{
    QString name = QHostInfo::localHostName().toLower();
    if (!name.contains(u'.') && !QHostInfo::localDomainName().isEmpty())
        name += u'.' + QHostInfo::localDomainName().toLower();
    static const QRegularExpression fqdn(QStringLiteral("^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$"));
    if (fqdn.match(name).hasMatch())
        return name.toLatin1();
    QHostAddress address = local;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return '[' + QHostAddress(v4).toString().toLatin1() + ']';
    return "[IPv6:" + address.toString().toLatin1() + ']';
}
}

MailSend::MailSend(Quillet& control, QString& greetingVerb) : m_control(control), m_greetingVerb(greetingVerb)
{
    QObject::connect(&m_connection, &SmtpConnection::arrived, &m_control, [this](const QString& text) {
        if (m_log.isOpen())
            m_log.arrival(text);
        // Sent is the host's last event: what arrives in the goodbye is only logged.
        if (!m_accepted)
            emit m_control.DataArrival(text);
    });
}

bool MailSend::fail(int number, const QString& text)
{
    m_errorNumber = number;
    m_errorText = text;
    return false;
}

bool MailSend::failFromConnection()
{
    // A server that refused the data and closed has said why: its reply is the failure.
    SmtpConnection::Reply reply;
    if (m_connection.takeArrivedReply(reply) && reply.code >= 400)
        return fail(reply.code, reply.text());
    return fail(m_connection.errorNumber(), m_connection.errorText());
}

void MailSend::addProgress(qint64 n)
{
    emit m_control.Progress(m_progress.add(n));
}

void MailSend::command(const QByteArray& text, const QString& logged, bool counted)
{
    if (m_log.isOpen())
        m_log.command(logged);
    if (counted)
        addProgress(text.size());
    m_connection.write(text + "\r\n");
}

bool MailSend::expect(std::initializer_list<int> codes, SmtpConnection::Reply* reply)
{
    return expectWithin(m_control.TimeOut(), codes, reply);
}

bool MailSend::expectWithin(int seconds, std::initializer_list<int> codes, SmtpConnection::Reply* reply)
{
    SmtpConnection::Reply r;
    if (!m_connection.nextReply(r, seconds))
        return failFromConnection();
    if (reply)
        *reply = r;
    for (const int code : codes)
        if (r.code == code)
            return true;
    if (r.code == 0)
        return fail(kProtocol, QStringLiteral("Malformed reply: %1").arg(r.text()));
    return fail(r.code, r.text());
}

bool MailSend::failOutOfStep(const SmtpConnection::Reply& reply)
{
    // A refusal says why; any other reply out of its turn leaves the outcome unknown.
    if (reply.code >= 400)
        return fail(reply.code, reply.text());
    return fail(kProtocol, QStringLiteral("Reply out of turn: %1 %2").arg(reply.code).arg(reply.text()));
}

bool MailSend::greet(const QByteArray& hostName, SmtpConnection::Reply& reply)
{
    command(m_greetingVerb.toLatin1() + ' ' + hostName, m_greetingVerb + u' ' + QString::fromLatin1(hostName));
    if (expect({250}, &reply))
        return true;
    // A server that does not know EHLO is greeted again the old way.
    if (m_greetingVerb == u"EHLO" && (m_errorNumber == 500 || m_errorNumber == 502)) {
        m_errorNumber = 0;
        command("HELO " + hostName, QStringLiteral("HELO ") + QString::fromLatin1(hostName), false);
        return expect({250}, &reply);
    }
    return false;
}

bool MailSend::sendPart(const QByteArray& bytes)
{
    m_connection.write(bytes);
    if (!m_connection.drain(m_control.TimeOut(), kBacklog))
        return failFromConnection();
    SmtpConnection::Reply reply;
    if (m_connection.takeArrivedReply(reply))
        return failOutOfStep(reply);
    return true;
}

bool MailSend::sendFile(Base64File& file)
{
    // Base64 lines never begin with a period: no transparency step. A file that fails
    // here, after its check (it cannot be read, or it ends before the size it had then),
    // ends the send before the end of the message, which the server then never takes.
    QByteArray lines;
    qint64 fullLines = 0;
    while (file.next(lines, fullLines)) {
        addProgress(fullLines * Base64Encoder::kLineBytes);
        if (!sendPart(lines))
            return false;
        QCoreApplication::processEvents();
    }
    if (!file.failure().isEmpty()) {
        qCWarning(CORVENA_QUILLET) << "the send stops in the middle of the message:" << file.path() << file.failure();
        return fail(kDeviceIo, QStringLiteral("Cannot read %1: %2").arg(file.path(), file.failure()));
    }
    return true;
}

bool MailSend::run()
{
    Quillet& c = m_control;
    // The log comes first, so that every failure of the send can be found in it.
    if (c.LogWrite() && !m_log.open(c.LogFile(), c.XMailer()))
        return fail(kPathAccess, QStringLiteral("Cannot write the log %1: %2").arg(c.LogFile(), m_log.errorString()));

    const QString server = c.ServerSMTP().trimmed();
    if (server.isEmpty())
        return fail(kNoServer, QStringLiteral("No SMTP server"));
    if (c.ServerPort() < 1 || c.ServerPort() > 65535 || c.LocalPort() < 0 || c.LocalPort() > 65535)
        return fail(kBadPort, QStringLiteral("Invalid port"));
    // Every address, of the envelope and of the headers, by one rule.
    const std::pair<const char*, QString> addresses[] = {
        {"MailToEmail", c.MailToEmail()}, {"Email", c.Email()}, {"FromEmail", c.FromEmail()}, {"ReplyTo", c.ReplyTo()}};
    for (const auto& [name, address] : addresses)
        if (!isCleanAddress(address))
            return fail(kBadAddress, QStringLiteral("Invalid address: %1").arg(QLatin1String(name)));
    // The envelope sender is the account's address, never the null sender; the From
    // header names the sender's own address, or the account's when it has none.
    const QString sender = c.Email().isEmpty() ? c.FromEmail() : c.Email();
    const QString from = c.FromEmail().isEmpty() ? c.Email() : c.FromEmail();
    if (sender.isEmpty())
        return fail(kBadAddress, QStringLiteral("No sender address: FromEmail and Email are empty"));

    const QString hostName = Quillet::LocalHostName();
    PreparedBodies bodies;
    if (!bodies.prepare(c.Format(), c.BodyTXT(), c.BodyHTML(), hostName))
        return fail(kFileNotFound, bodies.failure);
    QList<MimeWriter::Attachment> attachments;
    const QSharedPointer<cItems> list = c.Attachments();
    for (int i = 1; i <= list->Count(); ++i)
        attachments.append({list->Item(i)->PathFile(), list->Item(i)->NameFile()});
    MimeWriter writer;
    const MimeWriter::Fields fields{c.FromName(), from, c.MailToName(), c.MailToEmail(), c.Subject(),
                                    c.XMailer(),  c.ReplyTo(),   c.Priority(),   c.Format(),      hostName,
                                    QDateTime::currentDateTime()};
    if (!writer.write(fields, bodies, attachments))
        return fail(kFileNotFound, writer.failure);

    // The greeting verb; any other value of Presentation keeps the last one (EHLO at first).
    if (c.Presentation() == Quillet::EHLO)
        m_greetingVerb = QStringLiteral("EHLO");
    else if (c.Presentation() == Quillet::HELO)
        m_greetingVerb = QStringLiteral("HELO");
    else if (m_greetingVerb.isEmpty())
        m_greetingVerb = QStringLiteral("EHLO");
    const QByteArray user = Base64Encoder::encodeLine(c.Username().toUtf8());
    const QByteArray password = Base64Encoder::encodeLine(c.Password().toUtf8());
    const QByteArray mailFrom = "MAIL FROM:<" + sender.toUtf8() + '>';
    const QByteArray rcptTo = "RCPT TO:<" + c.MailToEmail().toUtf8() + '>';
    // The commands up to the end of the data ("DATA" and ".") and the message.
    qint64 total = m_greetingVerb.size() + 1 + mailFrom.size() + rcptTo.size() + 4 + 1 + writer.message.estimate;
    if (c.Authentic())
        total += 10 + user.size() + password.size();

    QCoreApplication::processEvents();
    c.m_errorFlag = false;
    c.m_stopFlag = false;

    const int port = c.ServerPort();
    m_connection.open(server, quint16(port), quint16(c.LocalPort()), port == kImplicitTlsPort);
    SmtpConnection::Reply reply;
    if (!expect({220}))
        return false;
    // The estimate is complete once the greeting's name is known; nothing was counted before.
    const QByteArray name = greetingName(m_connection.localAddress());
    m_progress.start(total + name.size());
    if (!greet(name, reply))
        return false;
    if (c.Authentic()) {
        // Credentials go out only over a verified TLS connection when the server offers one.
        const bool offersTls = std::any_of(reply.lines.cbegin(), reply.lines.cend(), [](const QString& l) {
            return l.trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0;
        });
        if (offersTls && !m_connection.isEncrypted()) {
            command("STARTTLS", QStringLiteral("STARTTLS"), false);
            if (!expect({220}))
                return false;
            if (!m_connection.startTls(c.TimeOut()))
                return failFromConnection();
            command(m_greetingVerb.toLatin1() + ' ' + name, m_greetingVerb + u' ' + QString::fromLatin1(name), false);
            if (!expect({250}))
                return false;
        }
        command("AUTH LOGIN", QStringLiteral("AUTH LOGIN"));
        if (!expect({334}))
            return false;
        command(user, QStringLiteral("********"));
        if (!expect({334}))
            return false;
        command(password, QStringLiteral("********"));
        if (!expect({235}))
            return false;
    }
    command(mailFrom, QString::fromUtf8(mailFrom));
    if (!expect({250}))
        return false;
    command(rcptTo, QString::fromUtf8(rcptTo));
    if (!expect({250, 251}))
        return false;
    command("DATA", QStringLiteral("DATA"));
    if (!expect({354}))
        return false;
    // The outcome of the message is the reply to its end alone: a reply that comes while
    // the message is being sent is out of its turn, and the end is never sent after it.
    for (const MailMessage::Piece& piece : writer.message.pieces) {
        if (piece.file) {
            if (!sendFile(*piece.file))
                return false;
            continue;
        }
        addProgress(piece.progress);
        if (!sendPart(dotStuffed(piece.bytes)))
            return false;
    }
    if (!m_connection.drain(c.TimeOut()))
        return failFromConnection();
    QCoreApplication::processEvents();
    if (m_connection.takeArrivedReply(reply))
        return failOutOfStep(reply);
    if (m_log.isOpen())
        m_log.endOfData();
    addProgress(1);
    m_connection.write(".\r\n");
    if (!m_connection.drain(c.TimeOut()))
        return failFromConnection();
    // The first reply after the end of the data is the server's answer to the message:
    // with 250 the server has taken it (RFC 5321 4.1.1.4), whatever comes after, however
    // late it comes within the wait. A refusal or a close still ends the wait at once.
    return expectWithin(std::max<int>(kEndOfDataSeconds, c.TimeOut()), {250});
}

void MailSend::quit()
{
    // A courtesy once the message is accepted: no reply to it, whatever it is or when it
    // comes (a 421 the server sent meanwhile, a refusal, silence, a closed connection),
    // takes the acceptance back. Not counted: the progress ended at the acceptance.
    m_accepted = true;
    command("QUIT", QStringLiteral("QUIT"), false);
    SmtpConnection::Reply reply;
    m_connection.nextReply(reply, std::min<int>(m_control.TimeOut(), kQuitSeconds));
}

void MailSend::finish(bool sent)
{
    m_connection.close();
    if (!sent && m_log.isOpen())
        m_log.failure(m_errorNumber, m_errorText);
    m_log.close();
}
