#include "DesignedForm.h"

#include "ColorRef.h"

#include <QWidget>

QRect DesignedForm::twips(int left, int top, int width, int height)
{
    constexpr int kTwipsPerPixel = 15;
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

void DesignedForm::fillBackground(QWidget* widget, qint32 colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), ColorRef::toQColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}
