#include "Quillet.h"

#include "MailSend.h"
#include "frmInfo.h"

#include <QHostInfo>

namespace {
constexpr int kTypeMismatch = 13;
constexpr int kOverflow = 6;
constexpr int kSurfacePixels = 39;

// The defaults of a newly placed control.
Quillet::Values defaults()
{
    Quillet::Values v;
    v.ServerPort = 25;
    v.LocalPort = 0;
    v.Authentic = false;
    v.Priority = Quillet::pNormal;
    v.Format = Quillet::TXT;
    v.TimeOut = 30;
    v.Presentation = Quillet::EHLO;
    v.XMailer = QStringLiteral("Quillet");
    return v;
}

// Reads the stored definition in its order; the first value that cannot be taken ends it.
class BagReader {
public:
    BagReader(const PropertyBag& bag, PersistentControl::ReadFailure& failure) : m_bag(bag), m_failure(failure) {}
    bool failed() const { return m_failed; }

    void text(const char* name, QString& field, const QString& def)
    {
        if (const QVariant v = value(name, def); v.isValid())
            field = v.toString();
    }
    void flag(const char* name, bool& field, bool def)
    {
        if (const QVariant v = value(name, def); v.isValid())
            field = v.toBool();
    }
    template <typename T> void number(const char* name, T& field, T def, qint64 low, qint64 high)
    {
        const QVariant v = value(name, qint64(def));
        if (!v.isValid())
            return;
        const qint64 n = v.toLongLong();
        if (n < low || n > high)
            return fail(kOverflow, QStringLiteral("Overflow: %1").arg(QLatin1String(name)));
        field = T(n);
    }

private:
    QVariant value(const char* name, const QVariant& def)
    {
        if (m_failed)
            return {};
        bool ok = true;
        const QVariant v = m_bag.read(QLatin1String(name), def, &ok);
        if (!ok) {
            fail(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(QLatin1String(name)));
            return {};
        }
        return v;
    }
    void fail(int number, const QString& description)
    {
        m_failed = true;
        m_failure = {number, description};
    }

    const PropertyBag& m_bag;
    PersistentControl::ReadFailure& m_failure;
    bool m_failed = false;
};
}

Quillet::Quillet(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Quillet"));
    setFixedSize(kSurfacePixels, kSurfacePixels);
    QWidget::setVisible(false);
}

Quillet::~Quillet() = default;

void Quillet::setVisible(bool)
{
    QWidget::setVisible(false);
}

cItems* Quillet::Attachments()
{
    if (!m_attachments)
        m_attachments = new cItems(this);
    return m_attachments;
}

void Quillet::setAttachments(cItems* list)
{
    // Sharing a list is no stored value: no change notification.
    m_attachments = list;
}

void Quillet::StopSends()
{
    m_stopFlag = true;
}

void Quillet::Information()
{
    frmInfo::showModal(this, {QStringLiteral("Quillet"), 1, 0, 1358,
                              QStringLiteral("Copyright \u00A9 Corvena. Distributed with the Corvena program.")});
}

QString Quillet::LocalHostName()
{
    return QHostInfo::localHostName().left(255).toLower();
}

void Quillet::InitProperties()
{
    m_values = defaults();
}

bool Quillet::ReadProperties(const PropertyBag& bag, ReadFailure& failure)
{
    // Values not reached after a failure stay as in a newly created instance.
    m_values = Values();
    const Values d = defaults();
    Values& v = m_values;
    BagReader r(bag, failure);
    r.text("ServerSMTP", v.ServerSMTP, d.ServerSMTP);
    r.text("Username", v.Username, d.Username);
    r.text("Password", v.Password, d.Password);
    r.text("Email", v.Email, d.Email);
    r.number("ServerPort", v.ServerPort, d.ServerPort, 0, 65535);
    r.number("LocalPort", v.LocalPort, d.LocalPort, 0, 65535);
    r.flag("Authentic", v.Authentic, d.Authentic);
    r.text("FromEmail", v.FromEmail, d.FromEmail);
    r.text("FromName", v.FromName, d.FromName);
    r.text("MailToName", v.MailToName, d.MailToName);
    r.text("MailToEmail", v.MailToEmail, d.MailToEmail);
    r.text("Subject", v.Subject, d.Subject);
    r.number("Priority", v.Priority, d.Priority, INT32_MIN, INT32_MAX);
    r.text("ReplyTo", v.ReplyTo, d.ReplyTo);
    r.number("Format", v.Format, d.Format, INT32_MIN, INT32_MAX);
    r.text("BodyHTML", v.BodyHTML, d.BodyHTML);
    r.text("BodyTXT", v.BodyTXT, d.BodyTXT);
    r.number("TimeOut", v.TimeOut, d.TimeOut, INT16_MIN, INT16_MAX);
    r.number("Presentation", v.Presentation, d.Presentation, INT32_MIN, INT32_MAX);
    r.text("XMailer", v.XMailer, d.XMailer);
    r.flag("LogWrite", v.LogWrite, d.LogWrite);
    r.text("LogFile", v.LogFile, d.LogFile);
    return !r.failed();
}

void Quillet::WriteProperties(PropertyBag& bag) const
{
    const Values d = defaults();
    const Values& v = m_values;
    bag.write(QStringLiteral("ServerSMTP"), v.ServerSMTP, d.ServerSMTP);
    bag.write(QStringLiteral("Username"), v.Username, d.Username);
    // The password is never stored in the host's definition, which anyone may read.
    bag.write(QStringLiteral("Email"), v.Email, d.Email);
    bag.write(QStringLiteral("ServerPort"), v.ServerPort, d.ServerPort);
    bag.write(QStringLiteral("LocalPort"), v.LocalPort, d.LocalPort);
    bag.write(QStringLiteral("Authentic"), v.Authentic, d.Authentic);
    bag.write(QStringLiteral("FromEmail"), v.FromEmail, d.FromEmail);
    bag.write(QStringLiteral("FromName"), v.FromName, d.FromName);
    bag.write(QStringLiteral("MailToName"), v.MailToName, d.MailToName);
    bag.write(QStringLiteral("MailToEmail"), v.MailToEmail, d.MailToEmail);
    bag.write(QStringLiteral("Subject"), v.Subject, d.Subject);
    bag.write(QStringLiteral("Priority"), v.Priority, d.Priority);
    bag.write(QStringLiteral("ReplyTo"), v.ReplyTo, d.ReplyTo);
    bag.write(QStringLiteral("Format"), v.Format, d.Format);
    bag.write(QStringLiteral("BodyHTML"), v.BodyHTML, d.BodyHTML);
    bag.write(QStringLiteral("BodyTXT"), v.BodyTXT, d.BodyTXT);
    bag.write(QStringLiteral("TimeOut"), int(v.TimeOut), int(d.TimeOut));
    bag.write(QStringLiteral("Presentation"), v.Presentation, d.Presentation);
    bag.write(QStringLiteral("XMailer"), v.XMailer, d.XMailer);
    bag.write(QStringLiteral("LogWrite"), v.LogWrite, d.LogWrite);
    bag.write(QStringLiteral("LogFile"), v.LogFile, d.LogFile);
}

void Quillet::Send()
{
    // One send at a time: a call from a handler that runs inside a send is refused.
    if (m_sending) {
        emit xError(9966, QStringLiteral("Connection already open"));
        return;
    }
    m_sending = true;
    MailSend send(*this, m_greetingVerb);
    const bool sent = send.run();
    send.finish();
    m_sending = false;
    emit Progress(100.0f);
    if (sent) {
        emit Sent();
    } else {
        m_errorFlag = true;
        emit xError(send.errorNumber(), send.errorText());
    }
}
