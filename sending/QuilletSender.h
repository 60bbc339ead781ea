#pragma once
#include "MailSender.h"

#include <QObject>
#include <QPointer>

// The sending window's SMTP control as the mailing's sender: every value goes to
// the control by name through the component layer. The control raises Sent as soon as
// the server accepted the message, before its goodbye: the mailing hears of it then,
// and the send reads the same flag when the control's Send has returned.
class QuilletSender : public QObject, public MailSender {
    Q_OBJECT
public:
    explicit QuilletSender(QObject* control);

    bool send(const OutgoingMail& mail, const std::function<void()>& accepted) override;
    void stopSends() override;

private slots:
    void onSent();

private:
    QPointer<QObject> m_control;
    bool m_messageSent = false;
    std::function<void()> m_accepted; // of the send under way
};
