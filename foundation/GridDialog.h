#pragma once
#include <QDialog>

class PropertiesList;
class QFrame;
class QLabel;
class QPushButton;

// The program's property-grid dialogs (the recipient form, the body properties):
// a header strip "pic" holding the picture "img", the heading "lbl" and the line
// "ln" along its lower edge, the grid "prp" and the buttons "cdmSalva" (save) and
// "cmdAnnulla" (cancel, which hides the dialog), at their
// designed places on a fixed 4545 x 5820 twip client area in Tahoma 8.25. Shown
// modally over an owner; Escape and the close box do not close it.
class GridDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally, centred over its owner, until it hides itself.
    void showOver(QWidget* owner);

    QFrame* pic;
    QLabel* img;
    QLabel* lbl;
    QFrame* ln;
    PropertiesList* prp;
    QPushButton* cmdAnnulla;
    QPushButton* cdmSalva;

public slots:
    void reject() override;

protected:
    // The picture and the heading at their places inside the strip, in twips.
    GridDialog(const QPixmap& picture, const QRect& pictureTwips, const QRect& headingTwips);
    // Colours the dialog from the palette: the window with scheme colour 0, the
    // strip with 9, the line with 10.
    void applyScheme();
    void closeEvent(QCloseEvent* event) override;
};
