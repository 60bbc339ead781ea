/*
 * Draws the radio indicator with the style and then draws the caption itself, so the caption can
 * wrap or shrink to fit the button's box.
 */
#include "FittingOption.h"

#include <QStyleOptionButton>
#include <QStylePainter>

FittingOption::FittingOption(const QString& text, QWidget* parent) : QRadioButton(text, parent) {}

void FittingOption::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString text = option.text;
    // The indicator is drawn without text; the text is put back so that subElementRect measures
    // the contents area.
    option.text.clear();
    painter.drawControl(QStyle::CE_RadioButton, option);
    option.text = text;
    QRect area = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    // The caption may use the full height and reach the right edge of the widget.
    area.setTop(0);
    area.setBottom(height() - 1);
    area.setRight(width() - 1);

    QFont captionFont = font();
    QFontMetrics metrics(captionFont);
    // Mnemonic markers are removed before measuring, because they are not shown.
    const QString shown = QString(text).remove(u'&');
    // A box at least two lines tall lets the caption wrap instead. Otherwise the font shrinks in
    // steps of 0.25 pt until the caption fits or 6 pt is reached, so 8.25 pt can fall to 8.0, then
    // 7.75, and so on.
    if (area.height() < 2 * metrics.lineSpacing()) {
        while (metrics.horizontalAdvance(shown) > area.width() && captionFont.pointSizeF() > 6.0) {
            captionFont.setPointSizeF(captionFont.pointSizeF() - 0.25);
            metrics = QFontMetrics(captionFont);
        }
    }
    painter.setFont(captionFont);
    painter.drawItemText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                         palette(), isEnabled(), text, QPalette::WindowText);
}

bool FittingOption::hitButton(const QPoint& pos) const
{
    // The whole widget rectangle is clickable, not only the indicator and the text.
    return rect().contains(pos);
}
