#pragma once
#include <QPoint>

class QLabel;
class QWidget;

// What the splash and the about window share: the white ground and thin single
// border, and the controls banner, logo, product name, version and the two
// addresses, placed at the window's own positions (twips).
class BrandPanel {
public:
    struct Positions {
        QPoint picture, image, application, version, link, mailTo;
    };
    BrandPanel(QWidget* window, const Positions& twips);

    QLabel* Picture1;
    QLabel* Image1;
    QLabel* lblApplication;
    QLabel* lblVersion;
    QLabel* Link;
    QLabel* MailTo;

    // "Ver. 3.0.2130".
    static QString versionText();
};
