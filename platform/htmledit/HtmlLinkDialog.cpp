#include "HtmlLinkDialog.h"

#include <QFormLayout>
#include <QLineEdit>

namespace {
// What the address field offers for a new link.
const QString kScheme = QStringLiteral("http://");
}

HtmlLinkDialog::HtmlLinkDialog(QWidget* parent)
    : HtmlFormDialog(QStringLiteral("Collegamento"), parent)
    , m_address(new QLineEdit(this))
{
    m_address->setObjectName(QStringLiteral("address"));
    form()->addRow(QStringLiteral("Indirizzo:"), m_address);
}

void HtmlLinkDialog::setAddress(const QString& address)
{
    m_address->setText(address.isEmpty() ? kScheme : address);
    // The dialog opens on the address, so what is typed goes there.
    m_address->setFocus(Qt::OtherFocusReason);
}

void HtmlLinkDialog::setVisible(bool visible)
{
    HtmlFormDialog::setVisible(visible);
    // Showing selects the field; a new link keeps its scheme and the typing follows it.
    if (visible && m_address->text() == kScheme)
        m_address->end(false);
}

QString HtmlLinkDialog::address() const
{
    const QString typed = m_address->text().trimmed();
    // The offered scheme alone leads nowhere.
    return typed.compare(kScheme, Qt::CaseInsensitive) == 0 ? QString() : typed;
}
