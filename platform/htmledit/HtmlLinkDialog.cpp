#include "HtmlLinkDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

HtmlLinkDialog::HtmlLinkDialog(QWidget* parent)
    : QDialog(parent)
    , m_address(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Collegamento"));
    m_address->setObjectName(QStringLiteral("address"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Indirizzo:"), m_address);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(420, sizeHint().height());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void HtmlLinkDialog::setAddress(const QString& address)
{
    m_address->setText(address.isEmpty() ? QStringLiteral("http://") : address);
}

QString HtmlLinkDialog::address() const
{
    return m_address->text().trimmed();
}
