#pragma once
#include <QRect>
#include <QtGlobal>

class QWidget;

// A window laid out from its stored design: places and sizes in twips, background
// colours as 0x00BBGGRR values.
namespace DesignedForm {
// A place of the design, in twips, in pixels.
QRect twips(int left, int top, int width, int height);
// Fills the widget's background with the colour.
void fillBackground(QWidget* widget, qint32 colour);
}
