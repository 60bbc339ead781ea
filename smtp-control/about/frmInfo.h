#pragma once
#include <QDialog>
#include <QString>

class QLabel;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmInfo(QWidget* owner);
    void load(const Identity& identity);
    void highlight(QLabel* link);

    QLabel* Image1;
    QLabel* lblWeb[2];
    QLabel* lbl[2];
    QLabel* logo;
};
