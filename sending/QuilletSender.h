#pragma once
#include "MailSender.h"

#include <QObject>
#include <QPointer>

// The sending window's SMTP control as the mailing's sender: every value goes to
// the control by name through the component layer, and its events Sent and xError
// set the flags that the send reads when the control's Send has returned.
class QuilletSender : public QObject, public MailSender {
    Q_OBJECT
public:
    explicit QuilletSender(QObject* control);

    bool send(const OutgoingMail& mail) override;
    void stopSends() override;

    bool messageSent() const { return m_messageSent; }
    bool sendFailed() const { return m_sendFailed; }

private slots:
    void onSent();
    void onError(int number, const QString& text);

private:
    QPointer<QObject> m_control;
    bool m_messageSent = false;
    bool m_sendFailed = false;
};
