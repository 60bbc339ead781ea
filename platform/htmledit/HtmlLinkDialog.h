#pragma once
#include "HtmlFormDialog.h"

class QLineEdit;

// The link dialog of the design view: the address a link leads to.
class HtmlLinkDialog : public HtmlFormDialog {
    Q_OBJECT
public:
    explicit HtmlLinkDialog(QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const;

private:
    QLineEdit* m_address;
};
