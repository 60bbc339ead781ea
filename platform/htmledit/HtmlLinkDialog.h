#pragma once
#include <QDialog>

class QLineEdit;

// The link dialog of the design view: the address a link leads to.
class HtmlLinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit HtmlLinkDialog(QWidget* parent = nullptr);

    void setAddress(const QString& address);
    QString address() const;

private:
    QLineEdit* m_address;
};
