#pragma once
#include <QPoint>
#include <QtGlobal>
#include <array>

class QImage;

// The drawing routines of the progress bar. They draw on an image with the rules of
// the classic Windows drawing calls, which Qt's painter does not follow: a line
// draws its start pixel and not its end pixel, a line of no length draws nothing,
// a polygon is filled at the pixels whose centres lie inside it (even-odd rule), and
// a gradient starts exactly at its first colour. Colours are 0x00BBGGRR values.
// Coordinates may lie anywhere in the int range; only the image's pixels are drawn.
namespace bPaint {
using Points = std::array<QPoint, 4>;

// Fills the polygon with a linear two-colour gradient over its bounding box, from
// colour1 at the top (vertical) or at the left (horizontal) to colour2.
void FillGradientPolygon(QImage& dc, const Points& points, qint32 colour1, qint32 colour2, bool vertical);
// The closed outline through the four points, one pixel wide.
void DrawPolygonOutline(QImage& dc, const Points& points, qint32 colour);
// A one-pixel line from (x1, y1) to (x2, y2), the end pixel left undrawn.
void DrawLine(QImage& dc, int x1, int y1, int x2, int y2, qint32 colour);

// A colour's channel as a 16-bit gradient intensity: the byte times 256.
int RedToColor16(qint32 colour);
int GreenToColor16(qint32 colour);
int BlueToColor16(qint32 colour);
}
