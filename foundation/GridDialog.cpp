/*
 * Builds a fixed-size dialog whose layout is given in twips: a coloured header strip carrying a
 * picture, a heading and a rule, then a property grid and two buttons. Subclasses pass the picture
 * and the heading's place to the protected constructor, call applyScheme for the colours and show
 * the dialog with showOver, which runs it modally over its owner. Annulla hides the dialog, while
 * reject and closeEvent swallow Escape and the close box, so hiding is the only way out.
 */
#include "GridDialog.h"

#include "DesignedForm.h"
#include "ModalDialog.h"
#include "PropertiesList.h"
#include "bTheme.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// The heading: drawn smaller where the fonts at hand would not fit its text into
// the designed width (the designed font may be missing), never cut.
class Heading : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Shrinks a copy of the label's font by half a point at a time until the text fits the label's
    // width or the size reaches 8 points; for example, an 18-point heading that is slightly too
    // wide is drawn at 17.5 or 17. The label's own font stays unchanged.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont shown = font();
        while (shown.pointSizeF() > 8 && QFontMetricsF(shown).horizontalAdvance(text()) > width())
            shown.setPointSizeF(shown.pointSizeF() - 0.5);
        painter.setFont(shown);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};
}

using DesignedForm::twips;

GridDialog::GridDialog(const QPixmap& picture, const QRect& pictureTwips, const QRect& headingTwips)
    : pic(new QFrame(this)), img(new QLabel(pic)), lbl(new Heading(pic)), ln(new QFrame(pic)),
      prp(new PropertiesList(this)), cmdAnnulla(new QPushButton(QStringLiteral("Annulla"), this)),
      cdmSalva(new QPushButton(QStringLiteral("Salva"), this))
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The client area cannot be resized, so the twip geometry below never has to follow a resize.
    setFixedSize(twips(0, 0, 4545, 5820).size());

    pic->setObjectName(QStringLiteral("pic"));
    // The strip starts at negative twips, so it reaches past the dialog's left and top edges and
    // none of its border shows there.
    pic->setGeometry(twips(-525, -225, 5490, 990));
    img->setObjectName(QStringLiteral("img"));
    img->setGeometry(twips(pictureTwips.x(), pictureTwips.y(), pictureTwips.width(), pictureTwips.height()));
    img->setPixmap(picture);
    lbl->setObjectName(QStringLiteral("lbl"));
    lbl->setGeometry(twips(headingTwips.x(), headingTwips.y(), headingTwips.width(), headingTwips.height()));
    QFont title(QStringLiteral("Tahoma"), 18);
    title.setBold(true);
    lbl->setFont(title);
    lbl->setTextFormat(Qt::PlainText);
    ln->setObjectName(QStringLiteral("ln"));
    ln->setGeometry(twips(-375, 975, 6225, 15));
    // Puts the strip beneath its sibling widgets, so it never covers the grid or the buttons.
    pic->lower();

    prp->setObjectName(QStringLiteral("prp"));
    prp->setGeometry(twips(75, 900, 4350, 4350));
    cmdAnnulla->setObjectName(QStringLiteral("cmdAnnulla"));
    cmdAnnulla->setGeometry(twips(75, 5325, 1965, 390));
    cdmSalva->setObjectName(QStringLiteral("cdmSalva"));
    cdmSalva->setGeometry(twips(2475, 5325, 1965, 390));
    // No default button: Enter belongs to the field being edited, and the dialog
    // closes only by a click of Salva or Annulla.
    for (QPushButton* button : {cmdAnnulla, cdmSalva}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(cmdAnnulla, &QPushButton::clicked, this, [this] { hide(); });
}

void GridDialog::applyScheme()
{
    // Theme detection runs before the colours are taken from the scheme.
    bTheme::DetectTheme(nullptr);
    const auto& scheme = bTheme::SchemeColors();
    DesignedForm::fillBackground(this, scheme[0]);
    DesignedForm::fillBackground(pic, scheme[9]);
    DesignedForm::fillBackground(ln, scheme[10]);
}

void GridDialog::showOver(QWidget* owner)
{
    ModalDialog::showOver(this, owner);
}

// Left empty on purpose: the base reject would hide the dialog on Escape, and overriding it
// without calling the base keeps the dialog open.
void GridDialog::reject()
{
    // Escape does not close the dialog; Annulla does.
}

void GridDialog::closeEvent(QCloseEvent* event)
{
    // Ignoring the event leaves the window open when the close box or any close request arrives;
    // only hide() takes the dialog away.
    event->ignore();
}
