#pragma once
#include <QDialog>
#include <QString>

// The about box of the control libraries: the product name and version, the legal
// notice and two links. A click anywhere but on a link closes it.
class frmInfo : public QDialog {
    Q_OBJECT
public:
    struct Identity {
        QString productName;
        int major = 0;
        int minor = 0;
        int revision = 0;
        QString legalNotice;
    };

    // Shows the box modally with the control as its owner; returns when it closed.
    // Failures are ignored.
    static void showModal(QWidget* owner, const Identity& identity);

private:
    explicit frmInfo(QWidget* owner);
};
