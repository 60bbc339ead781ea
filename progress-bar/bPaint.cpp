#include "bPaint.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {
// Wide enough for the products of two coordinate differences of the int range.
using Wide = __int128;

Wide floorDiv(Wide a, Wide b) // b > 0
{
    Wide q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

Wide ceilDiv(Wide a, Wide b) // b > 0
{
    return -floorDiv(-a, b);
}

QRgb rgbOf(qint32 colour)
{
    return qRgb(bPaint::RedToColor16(colour) >> 8, bPaint::GreenToColor16(colour) >> 8,
                bPaint::BlueToColor16(colour) >> 8);
}

void plot(QImage& dc, qint64 x, qint64 y, QRgb rgb)
{
    if (x >= 0 && y >= 0 && x < dc.width() && y < dc.height())
        reinterpret_cast<QRgb*>(dc.scanLine(int(y)))[x] = rgb;
}

// The colour at step i of n from one end of a gradient to the other: each 16-bit
// channel moves linearly, step 0 being exactly the first colour.
class Gradient {
public:
    Gradient(qint32 from, qint32 to, qint64 steps)
        : m_from{bPaint::RedToColor16(from), bPaint::GreenToColor16(from), bPaint::BlueToColor16(from)},
          m_to{bPaint::RedToColor16(to), bPaint::GreenToColor16(to), bPaint::BlueToColor16(to)}, m_steps(steps)
    {
    }

    QRgb at(qint64 i) const
    {
        int channel[3];
        for (int k = 0; k < 3; ++k) {
            const Wide value = (Wide(m_from[k]) * m_steps + Wide(m_to[k] - m_from[k]) * i) / m_steps;
            channel[k] = int(value) >> 8;
        }
        return qRgb(channel[0], channel[1], channel[2]);
    }

private:
    int m_from[3];
    int m_to[3];
    qint64 m_steps;
};
}

int bPaint::RedToColor16(qint32 colour)
{
    return (colour & 0xFF) * 256;
}

int bPaint::GreenToColor16(qint32 colour)
{
    return ((colour >> 8) & 0xFF) * 256;
}

int bPaint::BlueToColor16(qint32 colour)
{
    return ((colour >> 16) & 0xFF) * 256;
}

void bPaint::DrawLine(QImage& dc, int x1, int y1, int x2, int y2, qint32 colour)
{
    const qint64 dx = qint64(x2) - x1;
    const qint64 dy = qint64(y2) - y1;
    if (dx == 0 && dy == 0)
        return;
    const QRgb rgb = rgbOf(colour);
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const qint64 steps = xMajor ? std::llabs(dx) : std::llabs(dy);
    const qint64 majorStart = xMajor ? x1 : y1;
    const qint64 minorStart = xMajor ? y1 : x1;
    const qint64 minorDelta = xMajor ? dy : dx;
    const int direction = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const qint64 limit = xMajor ? dc.width() : dc.height();

    // Only the steps whose major coordinate falls inside the image; the last step,
    // the end pixel, is never drawn.
    qint64 first = 0;
    qint64 last = steps - 1;
    if (direction > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, limit - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (limit - 1));
        last = std::min(last, majorStart);
    }
    for (qint64 i = first; i <= last; ++i) {
        // The pixel nearest to the ideal line; a tie goes to the smaller coordinate.
        const qint64 minor = minorStart + qint64(ceilDiv(2 * Wide(i) * minorDelta - steps, 2 * Wide(steps)));
        const qint64 major = majorStart + direction * i;
        if (xMajor)
            plot(dc, major, minor, rgb);
        else
            plot(dc, minor, major, rgb);
    }
}

void bPaint::DrawPolygonOutline(QImage& dc, const Points& points, qint32 colour)
{
    for (size_t k = 0; k < points.size(); ++k) {
        const QPoint& from = points[k];
        const QPoint& to = points[(k + 1) % points.size()];
        DrawLine(dc, from.x(), from.y(), to.x(), to.y(), colour);
    }
}

void bPaint::FillGradientPolygon(QImage& dc, const Points& points, qint32 colour1, qint32 colour2, bool vertical)
{
    qint64 left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPoint& p : points) {
        left = std::min<qint64>(left, p.x());
        right = std::max<qint64>(right, p.x());
        top = std::min<qint64>(top, p.y());
        bottom = std::max<qint64>(bottom, p.y());
    }
    // A polygon of no width or no height holds no pixel centre.
    if (right <= left || bottom <= top)
        return;
    const Gradient gradient(colour1, colour2, vertical ? bottom - top : right - left);

    std::vector<qint64> crossings;
    const qint64 firstRow = std::max<qint64>(top, 0);
    const qint64 endRow = std::min<qint64>(bottom, dc.height());
    for (qint64 y = firstRow; y < endRow; ++y) {
        // Where the edges cross the line through the centres of row y: for each, the
        // first pixel whose centre lies at or to the right of the crossing.
        crossings.clear();
        for (size_t k = 0; k < points.size(); ++k) {
            QPoint a = points[k];
            QPoint b = points[(k + 1) % points.size()];
            if (a.y() == b.y())
                continue;
            if (a.y() > b.y())
                std::swap(a, b);
            if (!(a.y() <= y && y < b.y()))
                continue;
            const Wide height = Wide(b.y()) - a.y();
            const Wide numerator = (2 * Wide(a.x()) - 1) * height + (2 * Wide(y) + 1 - 2 * Wide(a.y())) * (Wide(b.x()) - a.x());
            crossings.push_back(qint64(ceilDiv(numerator, 2 * height)));
        }
        std::sort(crossings.begin(), crossings.end());
        QRgb* line = reinterpret_cast<QRgb*>(dc.scanLine(int(y)));
        const QRgb rowColour = vertical ? gradient.at(y - top) : 0;
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const qint64 from = std::max<qint64>(crossings[k], 0);
            const qint64 to = std::min<qint64>(crossings[k + 1], dc.width());
            for (qint64 x = from; x < to; ++x)
                line[x] = vertical ? rowColour : gradient.at(x - left);
        }
    }
}
