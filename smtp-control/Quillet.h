#pragma once
#include "IntegerValue.h"
#include "PersistentControl.h"
#include "cItems.h"

#include <QWidget>

// The SMTP sending control: a host sets its properties, fills its attachment list and
// calls Send, which delivers one message to one recipient and reports the outcome by
// Sent or xError. Invisible at run time; a fixed 39 x 39 pixel surface.
class Quillet : public QWidget, public PersistentControl {
    Q_OBJECT
    Q_INTERFACES(PersistentControl)
    Q_CLASSINFO("dispid:Attachments", "1073938526")
    Q_CLASSINFO("dispid:ServerSMTP", "1745027165")
    Q_CLASSINFO("dispid:Username", "1745027164")
    Q_CLASSINFO("dispid:Password", "1745027163")
    Q_CLASSINFO("dispid:Email", "1745027162")
    Q_CLASSINFO("dispid:ServerPort", "1745027161")
    Q_CLASSINFO("dispid:LocalPort", "1745027160")
    Q_CLASSINFO("dispid:Authentic", "1745027159")
    Q_CLASSINFO("dispid:FromEmail", "1745027158")
    Q_CLASSINFO("dispid:FromName", "1745027157")
    Q_CLASSINFO("dispid:MailToName", "1745027156")
    Q_CLASSINFO("dispid:MailToEmail", "1745027155")
    Q_CLASSINFO("dispid:Subject", "1745027154")
    Q_CLASSINFO("dispid:Priority", "1745027153")
    Q_CLASSINFO("dispid:ReplyTo", "1745027152")
    Q_CLASSINFO("dispid:Format", "1745027151")
    Q_CLASSINFO("dispid:BodyHTML", "1745027150")
    Q_CLASSINFO("dispid:BodyTXT", "1745027149")
    Q_CLASSINFO("dispid:TimeOut", "1745027148")
    Q_CLASSINFO("dispid:Presentation", "1745027147")
    Q_CLASSINFO("dispid:XMailer", "1745027146")
    Q_CLASSINFO("dispid:LogWrite", "1745027145")
    Q_CLASSINFO("dispid:LogFile", "1745027144")
    Q_CLASSINFO("dispid:Send", "1610809444")
    Q_CLASSINFO("dispid:StopSends", "1610809448")
    Q_CLASSINFO("dispid:Information", "-552")
    Q_CLASSINFO("dispid:DataArrival", "1")
    Q_CLASSINFO("dispid:xError", "2")
    Q_CLASSINFO("dispid:Progress", "3")
    Q_CLASSINFO("dispid:Sent", "4")
    // The TCP ports: what the setters, the stored definition and the component layer accept.
    Q_CLASSINFO("range:ServerPort", "0 65535")
    Q_CLASSINFO("range:LocalPort", "0 65535")
    Q_PROPERTY(QSharedPointer<cItems> Attachments READ Attachments WRITE setAttachments)
    Q_PROPERTY(QString ServerSMTP READ ServerSMTP WRITE setServerSMTP)
    Q_PROPERTY(QString Username READ Username WRITE setUsername)
    Q_PROPERTY(QString Password READ Password WRITE setPassword)
    Q_PROPERTY(QString Email READ Email WRITE setEmail)
    Q_PROPERTY(int ServerPort READ ServerPort WRITE setServerPort)
    Q_PROPERTY(int LocalPort READ LocalPort WRITE setLocalPort)
    Q_PROPERTY(bool Authentic READ Authentic WRITE setAuthentic)
    Q_PROPERTY(QString FromEmail READ FromEmail WRITE setFromEmail)
    Q_PROPERTY(QString FromName READ FromName WRITE setFromName)
    Q_PROPERTY(QString MailToName READ MailToName WRITE setMailToName)
    Q_PROPERTY(QString MailToEmail READ MailToEmail WRITE setMailToEmail)
    Q_PROPERTY(QString Subject READ Subject WRITE setSubject)
    Q_PROPERTY(int Priority READ Priority WRITE setPriority)
    Q_PROPERTY(QString ReplyTo READ ReplyTo WRITE setReplyTo)
    Q_PROPERTY(int Format READ Format WRITE setFormat)
    Q_PROPERTY(QString BodyHTML READ BodyHTML WRITE setBodyHTML)
    Q_PROPERTY(QString BodyTXT READ BodyTXT WRITE setBodyTXT)
    Q_PROPERTY(short TimeOut READ TimeOut WRITE setTimeOut)
    Q_PROPERTY(int Presentation READ Presentation WRITE setPresentation)
    Q_PROPERTY(QString XMailer READ XMailer WRITE setXMailer)
    Q_PROPERTY(bool LogWrite READ LogWrite WRITE setLogWrite)
    Q_PROPERTY(QString LogFile READ LogFile WRITE setLogFile)
public:
    enum HelloCostant { EHLO = 0, HELO = 1 };
    enum PriorityCostant { pHigh = 1, pNormal = 3, pLow = 5 };
    enum FormatCostant { TXT = 0, HTML = 1 };
    Q_ENUM(HelloCostant)
    Q_ENUM(PriorityCostant)
    Q_ENUM(FormatCostant)

    // The stored values of the control, in the order of its stored definition.
    struct Values {
        QString ServerSMTP, Username, Password, Email;
        int ServerPort = 0, LocalPort = 0;
        bool Authentic = false;
        QString FromEmail, FromName, MailToName, MailToEmail, Subject;
        int Priority = 0;
        QString ReplyTo;
        int Format = 0;
        QString BodyHTML, BodyTXT;
        short TimeOut = 0;
        int Presentation = 0;
        QString XMailer;
        bool LogWrite = false;
        QString LogFile;
    };

    explicit Quillet(QWidget* parent = nullptr);
    ~Quillet() override;

    // The list is shared: a host that sets it on a second control, or keeps the value it
    // read, keeps it alive whatever happens to this control.
    QSharedPointer<cItems> Attachments();
    void setAttachments(const QSharedPointer<cItems>& list);
#define QUILLET_PROPERTY(Type, Name)                                                                                   \
    Type Name() const { return m_values.Name; }                                                                        \
    void set##Name(Type value) { assign(m_values.Name, value, #Name); }
    QUILLET_PROPERTY(QString, ServerSMTP)
    QUILLET_PROPERTY(QString, Username)
    QUILLET_PROPERTY(QString, Password)
    QUILLET_PROPERTY(QString, Email)
    int ServerPort() const { return m_values.ServerPort; }
    void setServerPort(int value) { assignInRange(m_values.ServerPort, value, "ServerPort"); }
    int LocalPort() const { return m_values.LocalPort; }
    void setLocalPort(int value) { assignInRange(m_values.LocalPort, value, "LocalPort"); }
    QUILLET_PROPERTY(bool, Authentic)
    QUILLET_PROPERTY(QString, FromEmail)
    QUILLET_PROPERTY(QString, FromName)
    QUILLET_PROPERTY(QString, MailToName)
    QUILLET_PROPERTY(QString, MailToEmail)
    QUILLET_PROPERTY(QString, Subject)
    QUILLET_PROPERTY(int, Priority)
    QUILLET_PROPERTY(QString, ReplyTo)
    QUILLET_PROPERTY(int, Format)
    QUILLET_PROPERTY(QString, BodyHTML)
    QUILLET_PROPERTY(QString, BodyTXT)
    QUILLET_PROPERTY(short, TimeOut)
    QUILLET_PROPERTY(int, Presentation)
    QUILLET_PROPERTY(QString, XMailer)
    QUILLET_PROPERTY(bool, LogWrite)
    QUILLET_PROPERTY(QString, LogFile)
#undef QUILLET_PROPERTY

    // Delivers one message; returns after Sent or xError was raised. Sent comes as soon
    // as the server accepted the message, before the goodbye that ends the dialogue.
    Q_INVOKABLE void Send();
    // Only notes the request: a send in progress runs to its end.
    Q_INVOKABLE void StopSends();
    Q_INVOKABLE void Information();

    void InitProperties() override;
    bool ReadProperties(const PropertyBag& bag, ReadFailure& failure) override;
    void WriteProperties(PropertyBag& bag) const override;

    bool errorFlag() const { return m_errorFlag; }
    bool stopFlag() const { return m_stopFlag; }

    // The computer's name in lower case, asked anew at every use.
    static QString LocalHostName();

    // The control has no run-time surface: it stays hidden whatever the host asks.
    void setVisible(bool visible) override;

signals:
    void DataArrival(const QString& strData);
    void xError(int numErr, const QString& strErr);
    void Progress(float sProg);
    void Sent();
    void propertyChanged(const QString& name);

private:
    template <typename T> void assign(T& field, const T& value, const char* name)
    {
        field = value;
        emit propertyChanged(QLatin1String(name));
    }
    // A value outside the property's declared range is refused: the property keeps its value.
    template <typename T> void assignInRange(T& field, const T& value, const char* name)
    {
        qint64 low = 0;
        qint64 high = 0;
        if (IntegerValue::range(&staticMetaObject, name, QMetaType::fromType<T>(), low, high) &&
            (value < low || value > high))
            return;
        assign(field, value, name);
    }

    QSharedPointer<cItems> m_attachments;
    QString m_greetingVerb;
    bool m_sending = false;
    bool m_errorFlag = false;
    bool m_stopFlag = false;
    Values m_values;

    friend class MailSend;
};
