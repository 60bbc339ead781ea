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

// Reads the stored definition in its order. The first value that cannot be taken ends
// the reading; it and every value after it keep their defaults.
class BagReader {
public:
    BagReader(const PropertyBag& bag, PersistentControl::ReadFailure& failure) : m_bag(bag), m_failure(failure) {}
    bool failed() const { return m_failed; }

    void text(const char* name, QString& field)
    {
        if (const QVariant v = value(name, field); v.isValid())
            field = v.toString();
    }
    void flag(const char* name, bool& field)
    {
        if (const QVariant v = value(name, field); v.isValid())
            field = v.toBool();
    }
    template <typename T> void number(const char* name, T& field)
    {
        if (m_failed)
            return;
        qint64 low = 0;
        qint64 high = 0;
        IntegerValue::range(&Quillet::staticMetaObject, name, QMetaType::fromType<T>(), low, high);
        qint64 n = field;
        switch (m_bag.readInteger(QLatin1String(name), field, low, high, n)) {
        case IntegerValue::Result::Taken:
            field = T(n);
            return;
        case IntegerValue::Result::NotANumber:
            return fail(kTypeMismatch, QStringLiteral("Type mismatch: %1").arg(QLatin1String(name)));
        case IntegerValue::Result::Overflow:
            return fail(kOverflow, QStringLiteral("Overflow: %1").arg(QLatin1String(name)));
        }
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

QSharedPointer<cItems> Quillet::Attachments()
{
    if (!m_attachments)
        m_attachments = cItems::create();
    return m_attachments;
}

void Quillet::setAttachments(const QSharedPointer<cItems>& list)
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
    // Each value starts at its default, which a value that cannot be read leaves in place.
    m_values = defaults();
    Values& v = m_values;
    BagReader r(bag, failure);
    r.text("ServerSMTP", v.ServerSMTP);
    r.text("Username", v.Username);
    r.text("Password", v.Password);
    r.text("Email", v.Email);
    r.number("ServerPort", v.ServerPort);
    r.number("LocalPort", v.LocalPort);
    r.flag("Authentic", v.Authentic);
    r.text("FromEmail", v.FromEmail);
    r.text("FromName", v.FromName);
    r.text("MailToName", v.MailToName);
    r.text("MailToEmail", v.MailToEmail);
    r.text("Subject", v.Subject);
    r.number("Priority", v.Priority);
    r.text("ReplyTo", v.ReplyTo);
    r.number("Format", v.Format);
    r.text("BodyHTML", v.BodyHTML);
    r.text("BodyTXT", v.BodyTXT);
    r.number("TimeOut", v.TimeOut);
    r.number("Presentation", v.Presentation);
    r.text("XMailer", v.XMailer);
    r.flag("LogWrite", v.LogWrite);
    r.text("LogFile", v.LogFile);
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
    if (send.run()) {
        // The server has the message from its acceptance on: the host hears it at once,
        // before the goodbye, so that nothing after it (the goodbye's wait included) can
        // leave the host believing the message still unsent. Nothing more is raised.
        emit Progress(100.0f);
        emit Sent();
        send.quit();
        send.finish(true);
        m_sending = false;
        return;
    }
    send.finish(false);
    m_sending = false;
    m_errorFlag = true;
    emit Progress(100.0f);
    emit xError(send.errorNumber(), send.errorText());
}
