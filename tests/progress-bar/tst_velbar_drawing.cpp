// The drawing routines of the progress bar on their own: lines that draw their start
// pixel and never their end pixel, polygons filled at the pixels whose centres lie
// inside, gradients that start exactly at their first colour, and coordinates far
// outside the image.
#include "bPaint.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <cmath>

namespace {
constexpr qint32 kWhite = 0xFFFFFF;

// Black RGB32 canvas, 30 by 30 unless given, so that any pixel a routine draws differs from the
// background and `lit` can find it.
QImage blank(int w = 30, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

bool lit(const QImage& image, int x, int y)
{
    // Coordinates outside the image count as unlit, so callers can ask about a line's end or start
    // even when it lies off the canvas. The top byte is masked off because RGB32 pixels read back
    // with an alpha of 0xFF.
    return image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0;
}

// Whether the point lies inside the polygon (even-odd), and whether it lies on an edge.
bool inside(const bPaint::Points& points, double px, double py, bool* onEdge)
{
    // Even-odd ray cast towards +x: an edge toggles `in` when its y-span straddles py and it
    // crosses the ray to the right of px. The half-open test `a.y() > py` counts a vertex shared
    // by two edges once, and a horizontal edge never straddles, so its zero height is never
    // divided by.
    bool in = false;
    *onEdge = false;
    for (size_t k = 0; k < points.size(); ++k) {
        const QPointF a = points[k], b = points[(k + 1) % points.size()];
        const double cross = (b.x() - a.x()) * (py - a.y()) - (b.y() - a.y()) * (px - a.x());
        // A zero cross product puts the point on the edge's infinite line; the bounding-box test
        // keeps only points on the segment itself.
        if (cross == 0 && px >= qMin(a.x(), b.x()) && px <= qMax(a.x(), b.x()) && py >= qMin(a.y(), b.y()) &&
            py <= qMax(a.y(), b.y()))
            *onEdge = true;
        if ((a.y() > py) != (b.y() > py) && px < a.x() + (py - a.y()) * (b.x() - a.x()) / (b.y() - a.y()))
            in = !in;
    }
    return in;
}
}

class VelbarDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void polygonFill_data();
    void polygonFill();
    void outline();
    void gradientStartsAtFirstColour();
    void channels();
};

// Rows cover the four axis directions both ways, diagonals, shallow and steep slopes, lines of
// length one and zero, and clipped lines. The last two rows have ends near the int limits, where a
// difference taken in int would overflow: 2000000000 - (-2000000000) exceeds 2147483647.
void VelbarDrawingTest::lines_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("right") << QPoint(2, 5) << QPoint(20, 5);
    QTest::newRow("left") << QPoint(20, 5) << QPoint(2, 5);
    QTest::newRow("down") << QPoint(4, 1) << QPoint(4, 28);
    QTest::newRow("up") << QPoint(4, 28) << QPoint(4, 1);
    QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(21, 21);
    QTest::newRow("diagonal up-left") << QPoint(21, 21) << QPoint(1, 1);
    QTest::newRow("shallow up") << QPoint(1, 6) << QPoint(13, 1);
    QTest::newRow("shallow with ties") << QPoint(1, 1) << QPoint(11, 4);
    QTest::newRow("steep") << QPoint(3, 2) << QPoint(8, 27);
    QTest::newRow("steep back") << QPoint(8, 27) << QPoint(3, 2);
    QTest::newRow("one pixel") << QPoint(7, 7) << QPoint(8, 7);
    QTest::newRow("no length") << QPoint(7, 7) << QPoint(7, 7);
    QTest::newRow("from outside") << QPoint(-40, 12) << QPoint(10, 12);
    QTest::newRow("through, slanted") << QPoint(-50, -10) << QPoint(60, 40);
    QTest::newRow("far outside") << QPoint(-2000000000, 3) << QPoint(2000000000, 27);
    QTest::newRow("far outside, steep") << QPoint(9, 2147483647) << QPoint(11, -2147483647);
}

// One pixel for each step along the longer axis, from the start up to but not
// including the end, each the nearest to the ideal line.
void VelbarDrawingTest::lines()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage image = blank();
    QElapsedTimer timer;
    timer.start();
    // The one-second bound fails a routine that steps through billions of off-image pixels on the
    // far-outside rows instead of clipping.
    bPaint::DrawLine(image, from.x(), from.y(), to.x(), to.y(), kWhite);
    QVERIFY(timer.elapsed() < 1000);

    // Differences are taken in double so that the far-outside rows cannot overflow.
    const double dx = double(to.x()) - from.x();
    const double dy = double(to.y()) - from.y();
    // On a tie, as in the diagonal rows, x is the major axis.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!lit(image, x, y))
                continue;
            ++count;
            // Fraction of the way along the major axis; requiring [0, 1) rejects the end pixel. In
            // "shallow with ties" (1,1) to (11,4), dx is 10 and dy is 3: at x = 6 the fraction is
            // 0.5 and the ideal y is 2.5, so y 2 and y 3 both pass.
            const double major = xMajor ? (x - double(from.x())) / dx : (y - double(from.y())) / dy;
            QVERIFY2(major >= 0 && major < 1, qPrintable(QStringLiteral("(%1, %2) off the line").arg(x).arg(y)));
            const double ideal = xMajor ? from.y() + major * dy : from.x() + major * dx;
            QVERIFY(std::abs((xMajor ? y : x) - ideal) <= 0.5);
        }
    }
    // Every step whose pixel falls inside the image is drawn.
    int expected = 0;
    // Only the "no length" row has zero steps; skipping on it also avoids the infinite or NaN t
    // that comes from dividing by a zero dx or dy.
    const long long steps = static_cast<long long>(std::max(std::abs(dx), std::abs(dy)));
    for (int m = 0; m < (xMajor ? image.width() : image.height()); ++m) {
        const double t = xMajor ? (m - double(from.x())) / dx : (m - double(from.y())) / dy;
        if (steps == 0 || !(t >= 0 && t < 1))
            continue;
        const double minor = xMajor ? from.y() + t * dy : from.x() + t * dx;
        // A step counts when its minor coordinate rounds into the image. In "from outside"
        // (-40,12) to (10,12), x 0 to 9 give t 0.8 to 0.98 and y 12, so 10 pixels are expected; x
        // 10 gives t = 1 and is excluded.
        if (minor > -0.5 && minor < (xMajor ? image.height() : image.width()) - 0.5)
            ++expected;
    }
    QCOMPARE(count, expected);
    QCOMPARE(lit(image, to.x(), to.y()), false);
    if (from != to && image.rect().contains(from))
        QVERIFY(lit(image, from.x(), from.y()));
}

// Four-corner shapes: a rectangle, slanted faces, a crossed shape whose edges intersect so
// even-odd fills two triangles, a zero-width shape that must fill nothing, and shapes partly or
// far off the image.
void VelbarDrawingTest::polygonFill_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<QPoint>("c");
    QTest::addColumn<QPoint>("d");
    QTest::newRow("rectangle") << QPoint(2, 3) << QPoint(12, 3) << QPoint(12, 9) << QPoint(2, 9);
    QTest::newRow("slanted top face") << QPoint(1, 4) << QPoint(10, 1) << QPoint(25, 1) << QPoint(16, 4);
    QTest::newRow("end face") << QPoint(16, 18) << QPoint(16, 4) << QPoint(25, 1) << QPoint(25, 15);
    QTest::newRow("crossed") << QPoint(2, 2) << QPoint(20, 20) << QPoint(20, 2) << QPoint(2, 20);
    QTest::newRow("no width") << QPoint(5, 2) << QPoint(5, 2) << QPoint(5, 20) << QPoint(5, 20);
    QTest::newRow("half outside") << QPoint(-10, -5) << QPoint(15, -5) << QPoint(15, 12) << QPoint(-10, 12);
    QTest::newRow("far outside") << QPoint(-2000000000, 4) << QPoint(2000000000, 1) << QPoint(2000000000, 26)
                                 << QPoint(-2000000000, 29);
}

// Filled exactly at the pixel centres inside the polygon; centres on an edge may go
// either way.
void VelbarDrawingTest::polygonFill()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(QPoint, c);
    QFETCH(QPoint, d);
    const bPaint::Points points{a, b, c, d};
    QImage image = blank();
    QElapsedTimer timer;
    timer.start();
    // The same colour is given twice, so only coverage is checked here, not the gradient.
    bPaint::FillGradientPolygon(image, points, kWhite, kWhite, true);
    QVERIFY(timer.elapsed() < 1000);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            bool onEdge = false;
            // Pixel centres sit at half-pixel offsets, and a centre that falls exactly on an edge
            // is not checked either way.
            const bool in = inside(points, x + 0.5, y + 0.5, &onEdge);
            if (!onEdge)
                QVERIFY2(lit(image, x, y) == in, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
        }
    }
}

void VelbarDrawingTest::outline()
{
    QImage image = blank();
    bPaint::DrawPolygonOutline(image, {QPoint(3, 3), QPoint(9, 3), QPoint(9, 7), QPoint(3, 7)}, kWhite);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The expected outline has both corners of every side. Each edge lights its start
            // pixel but not its end pixel, so (3,3) to (9,3) gives x 3 to 8 and the next edge
            // supplies (9,3). The closing edge from the last vertex back to the first completes
            // the left side.
            const bool onBorder = (x >= 3 && x <= 9 && (y == 3 || y == 7)) || (y >= 3 && y <= 7 && (x == 3 || x == 9));
            QCOMPARE(lit(image, x, y), onBorder);
        }
}

void VelbarDrawingTest::gradientStartsAtFirstColour()
{
    // Colours are given with red in the low byte, while QImage::pixel returns 0xRRGGBB, so this
    // colour reads back as 0xF05020.
    const qint32 from = 0x2050F0; // red F0, green 50, blue 20
    const qint32 to = 0xF01030;
    for (bool vertical : {true, false}) {
        QImage image = blank(40, 40);
        bPaint::FillGradientPolygon(image, {QPoint(5, 7), QPoint(33, 7), QPoint(33, 29), QPoint(5, 29)}, from, to,
                                    vertical);
        QCOMPARE(image.pixel(5, 7) & 0xFFFFFF, 0xF05020u);
        // A vertical gradient changes along y, so the end of the top row (32,7) still has the
        // first colour; a horizontal one changes along x, so the bottom of the left column (5,28)
        // does.
        QCOMPARE(image.pixel(vertical ? 32 : 5, vertical ? 7 : 28) & 0xFFFFFF, 0xF05020u);
        // The filled centres span x 5 to 32 and y 7 to 22 rows deep, so the tolerance is one
        // vertical step plus one: red (0xF0-0x30)/22 + 1 = 9, blue (0xF0-0x20)/22 + 1 = 10. The
        // horizontal case has 28 columns and smaller steps, so it is within the same bound.
        const QRgb last = image.pixel(32, 28);
        // One step short of the second colour.
        QVERIFY(qAbs(qRed(last) - 0x30) <= (0xF0 - 0x30) / 22 + 1);
        QVERIFY(qAbs(qBlue(last) - 0xF0) <= (0xF0 - 0x20) / 22 + 1);
    }
}

void VelbarDrawingTest::channels()
{
    // Each channel is one byte of the colour scaled by 256: the low byte 0xFF gives 65280, the
    // middle byte 0xB0 is green and the third byte 0xA0 is blue. For -1 the result is still 65280,
    // so the set top byte plays no part.
    QCOMPARE(bPaint::RedToColor16(0x00A0B0FF), 65280);
    QCOMPARE(bPaint::GreenToColor16(0x00A0B0FF), 0xB0 * 256);
    QCOMPARE(bPaint::BlueToColor16(0x00A0B0FF), 0xA0 * 256);
    QCOMPARE(bPaint::RedToColor16(-1), 65280);
}

QTEST_MAIN(VelbarDrawingTest)
#include "tst_velbar_drawing.moc"
