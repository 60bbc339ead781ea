#pragma once
#include "HtmlFormDialog.h"

class QLineEdit;

// The link dialog of the design view: the address a link leads to.
class HtmlLinkDialog : public HtmlFormDialog {
    Q_OBJECT
public:
    explicit HtmlLinkDialog(QWidget* parent = nullptr);

    // Prepares the dialog for an address, "http://" for a new link.
    void setAddress(const QString& address);
    // The typed address; empty when nothing more than "http://" was given.
    QString address() const;

    void setVisible(bool visible) override;

private:
    QLineEdit* m_address;
};
