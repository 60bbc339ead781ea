#include "frmScelta.h"

#include "DesignedForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using DesignedForm::twips;

frmScelta::frmScelta()
    : ImportDialog(3315, 2265, QStringLiteral(" Nuovi destinatari")),
      lbl(new QLabel(QStringLiteral("Come vuoi inserire i nuovi destinatari?"), this)),
      cmdAnnulla(button(QStringLiteral("cmdAnnulla"), QStringLiteral("&Annulla"), twips(75, 1725, 1440, 465))),
      cmdOK(button(QStringLiteral("cmdOK"), QStringLiteral("&OK"), twips(1575, 1725, 1665, 465)))
{
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setGeometry(twips(75, 75, 3090, 420));
    lbl->setWordWrap(true);
    lbl->setTextFormat(Qt::PlainText);
    placeDestination(twips(75, 450, 3165, 390), twips(75, 900, 3165, 390), twips(345, 1350, 2880, 315));
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], cmdOK);
    setTabOrder(cmdOK, cmdAnnulla);
    setTabOrder(cmdAnnulla, txtCartella);

    connect(cmdOK, &QPushButton::clicked, this, [this] {
        AddToSelectedGroup = opt[0]->isChecked();
        Cancelled = false;
        hide();
    });
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] {
        Cancelled = true;
        hide();
    });
}
