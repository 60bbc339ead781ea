#include "HtmlLinkDialog.h"

#include <QFormLayout>
#include <QLineEdit>

HtmlLinkDialog::HtmlLinkDialog(QWidget* parent)
    : HtmlFormDialog(QStringLiteral("Collegamento"), parent)
    , m_address(new QLineEdit(this))
{
    m_address->setObjectName(QStringLiteral("address"));
    form()->addRow(QStringLiteral("Indirizzo:"), m_address);
}

void HtmlLinkDialog::setAddress(const QString& address)
{
    m_address->setText(address.isEmpty() ? QStringLiteral("http://") : address);
}

QString HtmlLinkDialog::address() const
{
    return m_address->text().trimmed();
}
