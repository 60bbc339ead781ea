#pragma once
#include "MailSender.h"

#include <QObject>
#include <QPointer>

// The sending window's SMTP control as the mailing's sender: every value goes to
// the control by name through the component layer, and its event Sent sets the flag
// that the send reads when the control's Send has returned.
class QuilletSender : public QObject, public MailSender {
    Q_OBJECT
public:
    explicit QuilletSender(QObject* control);

    bool send(const OutgoingMail& mail) override;
    void stopSends() override;

private slots:
    void onSent();

private:
    QPointer<QObject> m_control;
    bool m_messageSent = false;
};
