// The drawing of the progress bar, checked pixel by pixel on small surfaces: the
// background gradient, the seven frames, the three faces of the bar and the outline
// of the remainder, with coordinates rounded halves to even.
#include "ColorRef.h"
#include "Dispatch.h"
#include "VelbarHost.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using namespace VelbarHost;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The "Classic" frame colours P and Q, and each blended with black at 200.
const qint32 P = ColorRef::fromRgb(166, 166, 166);
const qint32 Q = ColorRef::fromRgb(255, 255, 255);
const qint32 DP = ColorRef::fromRgb(130, 130, 130);
const qint32 DQ = ColorRef::fromRgb(200, 200, 200);
// Background, bar and remainder colours of the bar tests, and the shades the bar
// takes from them: blue blended with white at 180, with black at 230 and at 200;
// red blended with black at 200.
const qint32 G = ColorRef::fromRgb(0, 128, 0);
const qint32 B = ColorRef::fromRgb(0, 0, 255);
const qint32 R = ColorRef::fromRgb(255, 0, 0);
const qint32 L = ColorRef::fromRgb(75, 75, 255);
const qint32 D230 = ColorRef::fromRgb(0, 0, 230);
const qint32 D200 = ColorRef::fromRgb(0, 0, 200);
const qint32 O = ColorRef::fromRgb(200, 0, 0);

QString text(QRgb rgb)
{
    return QStringLiteral("%1,%2,%3").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

QString text(qint32 colour)
{
    const QColor c = ColorRef::toQColor(colour);
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString at(const QImage& image, int x, int y)
{
    return text(image.pixel(x, y));
}

// A bar on a plain green background, blue with a red remainder.
std::unique_ptr<QWidget> bar(QSize size)
{
    auto control = create();
    control->resize(size);
    set(control.get(), "BackColor1", G);
    set(control.get(), "BackColor2", G);
    set(control.get(), "BarColor", B);
    set(control.get(), "BarOutColor", R);
    return control;
}

struct Line {
    int x1, y1, x2, y2;
    qint32 colour;
};

// The frame of each style by its table, on a surface of w x h.
QList<Line> frameLines(int style, int w, int h)
{
    const QList<Line> deep = {{0, 0, w, 0, 0},         {0, 1, w, 1, 0},         {0, h - 1, 0, 0, 0},
                              {1, h - 1, 1, 1, 0},     {w - 1, 0, w - 1, h - 1, 0}, {w - 2, 1, w - 2, h - 1, 0},
                              {w - 1, h - 1, -1, h - 1, 0}, {w - 2, h - 2, 0, h - 2, 0}};
    const QList<Line> shallowInset = {{0, 0, w, 0, 0}, {0, h - 1, 0, 0, 0}, {w - 1, 0, w - 1, h - 1, 0},
                                      {w - 1, h - 1, -1, h - 1, 0}};
    const QList<Line> shallowRaised = {{0, 0, w, 0, 0}, {0, h - 1, 0, 0, 0}, {w - 1, 0, w - 1, h - 1, 0},
                                       {w - 1, h - 1, 0, h - 1, 0}};
    const auto coloured = [](QList<Line> lines, const QList<qint32>& colours) {
        for (int i = 0; i < lines.size(); ++i)
            lines[i].colour = colours[i];
        return lines;
    };
    switch (style) {
    case 1: return coloured(deep, {P, DP, P, DP, Q, DQ, Q, DQ});
    case 2: return coloured(deep, {DQ, Q, DQ, Q, DP, P, DP, P});
    case 3: return coloured(shallowInset, {P, P, Q, Q});
    case 4: return coloured(shallowRaised, {Q, Q, P, P});
    case 5: return coloured(shallowRaised, {P, P, P, P});
    case 6: return coloured(shallowRaised, {Q, Q, Q, Q});
    default: return {};
    }
}

// Level and upright lines as the frame draws them: start pixel drawn, end pixel not.
QImage expectedFrame(int style, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(ColorRef::toQColor(G));
    for (const Line& line : frameLines(style, size.width(), size.height())) {
        const int dx = (line.x2 > line.x1) - (line.x2 < line.x1);
        const int dy = (line.y2 > line.y1) - (line.y2 < line.y1);
        for (int x = line.x1, y = line.y1; x != line.x2 || y != line.y2; x += dx, y += dy)
            if (image.rect().contains(x, y))
                image.setPixelColor(x, y, ColorRef::toQColor(line.colour));
    }
    return image;
}
}

class VelbarPaintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void shallowInsetCorners();
    void backgroundGradient_data();
    void backgroundGradient();
    void systemColourBackground();
    void barPixels_data();
    void barPixels();
    void faceGradients();
    void emptyBar_data();
    void emptyBar();
    void storedValuesOutsideRange_data();
    void storedValuesOutsideRange();
    void otherBarStyles();
    void paletteReloadedAtRepaint();
    void renderCommand();
};

void VelbarPaintTest::initTestCase()
{
    qputenv("CORVENA_COLOR_SCHEME", "Classic");
}

void VelbarPaintTest::frames_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QSize>("size");
    for (int style = 0; style <= 7; ++style) {
        QTest::addRow("style %d, 40x20", style) << style << QSize(40, 20);
        QTest::addRow("style %d, 53x27", style) << style << QSize(53, 27);
    }
    QTest::addRow("style -1") << -1 << QSize(40, 20);
}

void VelbarPaintTest::frames()
{
    QFETCH(int, style);
    QFETCH(QSize, size);
    auto control = bar(size);
    set(control.get(), "BarStyle", 1);
    set(control.get(), "BorderStyle", style);
    const QImage drawn = surface(control.get());
    const QImage expected = expectedFrame(style, size);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QVERIFY2(drawn.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2): %3, expected %4")
                                    .arg(x).arg(y).arg(at(drawn, x, y), at(expected, x, y))));
}

void VelbarPaintTest::shallowInsetCorners()
{
    auto control = bar(QSize(40, 20));
    set(control.get(), "BarStyle", 1);
    set(control.get(), "BorderStyle", 3);
    const QImage image = surface(control.get());
    for (int x = 0; x < 39; ++x)
        QCOMPARE(at(image, x, 0), text(P));
    for (int y = 0; y < 19; ++y)
        QCOMPARE(at(image, 0, y), text(P));
    for (int y = 0; y < 20; ++y)
        QCOMPARE(at(image, 39, y), text(Q));
    for (int x = 0; x < 40; ++x)
        QCOMPARE(at(image, x, 19), text(Q));
    QCOMPARE(at(image, 1, 1), text(G));
}

void VelbarPaintTest::backgroundGradient_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("horizontal") << 0 << false;
    QTest::newRow("vertical") << 1 << true;
    QTest::newRow("any other value is vertical") << 5 << true;
    QTest::newRow("negative is vertical") << -1 << true;
}

// Red at the first row (or column) exactly, shading evenly to blue at the other end.
void VelbarPaintTest::backgroundGradient()
{
    QFETCH(int, orientation);
    QFETCH(bool, vertical);
    auto control = create();
    control->resize(60, 24);
    set(control.get(), "BarStyle", 1);
    set(control.get(), "BackColorOriented", orientation);
    set(control.get(), "BackColor1", R);
    set(control.get(), "BackColor2", B);
    const QImage image = surface(control.get());
    const int steps = vertical ? image.height() : image.width();
    const int across = vertical ? image.width() : image.height();
    const auto pixel = [&](int along, int side) {
        return vertical ? image.pixel(side, along) : image.pixel(along, side);
    };
    QCOMPARE(text(pixel(0, 0)), text(R));
    int previousRed = 256;
    for (int i = 0; i < steps; ++i) {
        const QRgb first = pixel(i, 0);
        for (int j = 1; j < across; ++j)
            QCOMPARE(text(pixel(i, j)), text(first));
        QVERIFY(qRed(first) < previousRed);
        QVERIFY(qRed(first) + qBlue(first) == 255 || qRed(first) + qBlue(first) == 254);
        QCOMPARE(qGreen(first), 0);
        // The ideal line from red to blue, within the 8-bit step.
        QVERIFY(qAbs(qBlue(first) - 255.0 * i / steps) < 1.0);
        previousRed = qRed(first);
    }
    QVERIFY(qBlue(pixel(steps - 1, 0)) >= 255 - 255 / steps - 1);
}

void VelbarPaintTest::systemColourBackground()
{
    auto control = create();
    set(control.get(), "BarStyle", 1);
    set(control.get(), "BackColor1", qint32(0x8000000F));
    set(control.get(), "BackColor2", qint32(0x8000000F));
    const QImage image = surface(control.get());
    const QString face = text(ColorRef::fromQColor(QApplication::palette().color(QPalette::Active, QPalette::Button)));
    QCOMPARE(at(image, 0, 0), face);
    QCOMPARE(at(image, 100, 10), face);
    QCOMPARE(at(image, 199, 19), face);
}

// Each row: the surface, the range and value, and pixels with what they show: a
// colour name, "fill" for a shade of a face (neither background nor an outline).
void VelbarPaintTest::barPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("borders");
    QTest::addColumn<QStringList>("pixels");

    // yA 15, yB 4, xR 190, dx 10, xV 95, xV2 104.
    QTest::newRow("200x20 at 50") << QSize(200, 20) << 100.0 << 50.0 << true
        << QStringList{"0 0 G", "199 19 G", "0 19 G", "199 0 G",
                       // front face and its outline
                       "1 18 D200", "1 10 D200", "1 4 D200", "50 4 D200", "50 18 D200", "94 18 D200", "50 10 fill",
                       "2 5 fill", "94 17 fill",
                       // top face: its slanted left edge, its far edge and inside
                       "3 3 D200", "6 2 D200", "9 1 D200", "10 1 D200", "103 1 D200", "50 2 fill", "50 3 fill",
                       // end face
                       "95 10 D200", "96 10 fill", "103 10 fill", "104 10 D200", "104 14 D200",
                       // the remainder's lines start at the bar's end
                       "95 18 O", "95 4 O", "104 1 O", "104 15 O", "150 18 O", "150 4 O", "150 1 O", "150 15 O",
                       "189 18 O", "197 1 O",
                       // the remainder's outline
                       "190 18 O", "190 10 O", "190 4 O", "198 1 O", "198 8 O", "198 15 O", "194 10 G", "150 10 G",
                       "199 10 G", "96 2 fill", "98 2 fill", "99 2 fill", "104 2 D200", "105 2 G"};
    // xR 336.5 and xV 100.5 round down to the even 336 and 100, dx 12.5 to 12;
    // yA 19.4 to 19, yB 5.6 to 6; xV2 112.
    QTest::newRow("350x26 halves") << QSize(350, 26) << 671.0 << 199.0 << true
        << QStringList{"100 15 D200", "101 15 fill", "99 15 fill", "336 15 O", "335 15 G", "337 15 G", "12 1 D200",
                       "50 6 D200", "50 5 fill", "50 24 D200", "112 10 D200", "111 10 fill", "113 10 G",
                       "112 19 O", "200 19 O", "348 1 O", "348 19 O", "347 19 O", "349 10 G", "200 1 O", "200 6 O",
                       "200 24 O", "200 25 G"};
    // xV 1, xV2 10: a front face of no width, the end face at the left.
    QTest::newRow("200x20 at minimum") << QSize(200, 20) << 100.0 << 0.0 << true
        << QStringList{"1 10 D200", "1 18 O", "1 4 O", "2 10 fill", "5 10 fill", "9 10 fill", "10 8 D200",
                       "10 1 O", "11 10 G", "50 10 G", "50 18 O", "50 4 O", "190 10 O"};
    // xV 190 (189.5 to even), xV2 198: the end face is the remainder's outline.
    QTest::newRow("200x20 at maximum") << QSize(200, 20) << 100.0 << 100.0 << true
        << QStringList{"100 10 fill", "189 10 fill", "190 10 O", "191 10 fill", "194 8 fill", "198 8 O",
                       "150 1 D200", "196 1 D200", "197 1 O", "198 1 O", "150 4 D200", "189 4 D200", "190 4 O", "189 18 D200",
                       "190 18 O", "199 8 G"};
    // Without outlines each face starts exactly at its first colour.
    QTest::newRow("200x20 no outlines") << QSize(200, 20) << 100.0 << 50.0 << false
        << QStringList{"50 4 L", "1 4 L", "94 4 L", "50 1 D200", "95 10 L", "95 4 L", "96 10 fill", "50 10 fill",
                       "50 18 G", "150 10 G", "150 18 G", "190 10 G", "150 1 G", "198 8 G", "0 0 G"};
}

void VelbarPaintTest::barPixels()
{
    QFETCH(QSize, size);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(bool, borders);
    QFETCH(QStringList, pixels);
    auto control = bar(size);
    set(control.get(), "MaxValue", maxValue);
    set(control.get(), "Value", value);
    set(control.get(), "BorderBar", borders);
    set(control.get(), "BorderBarOut", borders);
    const QImage image = surface(control.get());
    const QHash<QString, qint32> colours{{"G", G}, {"L", L}, {"D200", D200}, {"D230", D230}, {"O", O}};
    for (const QString& check : pixels) {
        const QStringList parts = check.split(u' ');
        const int x = parts[0].toInt();
        const int y = parts[1].toInt();
        const QString drawn = at(image, x, y);
        if (parts[2] == u"fill") {
            QVERIFY2(drawn != text(G) && drawn != text(D200) && drawn != text(O),
                     qPrintable(QStringLiteral("(%1, %2): %3, expected a face's shade").arg(x).arg(y).arg(drawn)));
        } else {
            QVERIFY2(drawn == text(colours.value(parts[2])),
                     qPrintable(QStringLiteral("(%1, %2): %3, expected %4").arg(x).arg(y).arg(drawn, parts[2])));
        }
    }
}

// The front face shades from light at its top to D230, the top face from D200 to
// light, the end face from light at its left to D200.
void VelbarPaintTest::faceGradients()
{
    auto control = bar(QSize(200, 20));
    set(control.get(), "BorderBar", false);
    set(control.get(), "BorderBarOut", false);
    const QImage image = surface(control.get());
    const auto between = [](QRgb c, qint32 from, qint32 to) {
        const QColor a = ColorRef::toQColor(from), b = ColorRef::toQColor(to);
        return qRed(c) >= qMin(a.red(), b.red()) && qRed(c) <= qMax(a.red(), b.red()) &&
               qGreen(c) >= qMin(a.green(), b.green()) && qGreen(c) <= qMax(a.green(), b.green()) &&
               qBlue(c) >= qMin(a.blue(), b.blue()) && qBlue(c) <= qMax(a.blue(), b.blue());
    };
    int previous = 256;
    for (int y = 4; y < 18; ++y) { // front face: rows 4 to 17
        const QRgb c = image.pixel(50, y);
        QVERIFY2(between(c, L, D230), qPrintable(text(c)));
        QVERIFY(qRed(c) <= previous);
        previous = qRed(c);
    }
    QVERIFY(qRed(image.pixel(50, 17)) < 10);
    previous = -1;
    for (int y = 1; y < 4; ++y) { // top face: rows 1 to 3
        const QRgb c = image.pixel(50, y);
        QVERIFY2(between(c, D200, L), qPrintable(text(c)));
        QVERIFY(qRed(c) > previous);
        previous = qRed(c);
    }
    previous = 256;
    for (int x = 95; x < 104; ++x) { // end face: columns 95 to 103
        const QRgb c = image.pixel(x, 10);
        QVERIFY2(between(c, L, D200), qPrintable(text(c)));
        QVERIFY(qRed(c) < previous);
        previous = qRed(c);
    }
}

// A range of no width, or a value or range that is no finite number, shows the bar
// as at its minimum.
void VelbarPaintTest::emptyBar_data()
{
    QTest::addColumn<QVariantMap>("bag");
    QTest::newRow("equal bounds") << QVariantMap{{"MinValue", 5.0}, {"MaxValue", 5.0}, {"Value", 5.0}};
    QTest::newRow("equal bounds, value beside") << QVariantMap{{"MinValue", 5.0}, {"MaxValue", 5.0}, {"Value", 9.0}};
    QTest::newRow("infinite maximum") << QVariantMap{{"MaxValue", kInf}};
    QTest::newRow("infinite minimum") << QVariantMap{{"MinValue", -kInf}};
    QTest::newRow("value NaN") << QVariantMap{{"Value", kNaN}};
    QTest::newRow("maximum NaN") << QVariantMap{{"MaxValue", kNaN}};
    QTest::newRow("infinite value") << QVariantMap{{"Value", kInf}};
    QTest::newRow("range overflows") << QVariantMap{{"MinValue", -1e308}, {"MaxValue", 1e308}, {"Value", 1e308}};
}

void VelbarPaintTest::emptyBar()
{
    QFETCH(QVariantMap, bag);
    auto reference = bar(QSize(120, 22));
    set(reference.get(), "Value", 0.0);

    auto control = bar(QSize(120, 22));
    QVariantMap values = VelbarHost::written(control.get());
    values.insert(bag);
    QVERIFY(VelbarHost::read(control.get(), values));
    QCOMPARE(surface(control.get()), surface(reference.get()));
}

void VelbarPaintTest::storedValuesOutsideRange_data()
{
    QTest::addColumn<QVariantMap>("bag");
    QTest::addColumn<QString>("middle");
    QTest::newRow("far beyond the surface") << QVariantMap{{"Value", 1e9}} << "fill";
    QTest::newRow("beyond any coordinate") << QVariantMap{{"Value", 1e30}} << "G";
    QTest::newRow("far before the surface") << QVariantMap{{"Value", -1e30}} << "G";
    QTest::newRow("reversed range") << QVariantMap{{"MinValue", 10.0}, {"MaxValue", 5.0}, {"Value", 7.0}} << "fill";
}

void VelbarPaintTest::storedValuesOutsideRange()
{
    QFETCH(QVariantMap, bag);
    QFETCH(QString, middle);
    auto control = bar(QSize(200, 20));
    QVariantMap values = VelbarHost::written(control.get());
    values.insert(bag);
    QVERIFY(VelbarHost::read(control.get(), values));
    QElapsedTimer timer;
    timer.start();
    const QImage image = surface(control.get());
    QVERIFY(timer.elapsed() < 2000);
    QCOMPARE(at(image, 0, 0), text(G));
    QCOMPARE(at(image, 190, 10), text(O)); // the remainder's outline does not depend on the value
    if (middle == u"G")
        QCOMPARE(at(image, 100, 10), text(G));
    else
        QVERIFY(at(image, 100, 10) != text(G));
}

void VelbarPaintTest::otherBarStyles()
{
    for (int style : {1, 2, -1}) {
        auto control = bar(QSize(80, 20));
        set(control.get(), "BarStyle", style);
        set(control.get(), "BorderStyle", 5);
        QCOMPARE(surface(control.get()), expectedFrame(5, QSize(80, 20)));
    }
}

void VelbarPaintTest::paletteReloadedAtRepaint()
{
    auto control = bar(QSize(60, 20));
    set(control.get(), "BorderStyle", 3);
    QCOMPARE(at(surface(control.get()), 0, 0), text(P));
    qputenv("CORVENA_COLOR_SCHEME", "NormalColor");
    const QImage blue = surface(control.get());
    qputenv("CORVENA_COLOR_SCHEME", "Classic");
    QCOMPARE(at(blue, 0, 0), text(ColorRef::fromRgb(106, 140, 203)));
    QCOMPARE(at(blue, 59, 10), text(ColorRef::fromRgb(241, 249, 255)));
    QCOMPARE(at(surface(control.get()), 0, 0), text(P));
}

// The render command draws what a host sees.
void VelbarPaintTest::renderCommand()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("bar.png"));
    QProcess render;
    render.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    render.start(qEnvironmentVariable("CORVENA_BUILD_DIR") + QStringLiteral("/velbar_render"),
                 {QStringLiteral("--size"), QStringLiteral("350x26"), QStringLiteral("BackColor1=#008000"),
                  QStringLiteral("BackColor2=#008000"), QStringLiteral("BarColor=#0000FF"),
                  QStringLiteral("BarOutColor=#FF0000"), QStringLiteral("BorderStyle=2"),
                  QStringLiteral("MaxValue=671"), QStringLiteral("Value=199"), png});
    QVERIFY(render.waitForFinished(30000));
    QCOMPARE(render.exitStatus(), QProcess::NormalExit);
    QCOMPARE(render.exitCode(), 0);

    auto control = bar(QSize(350, 26));
    set(control.get(), "BorderStyle", 2);
    set(control.get(), "MaxValue", 671.0);
    set(control.get(), "Value", 199.0);
    QCOMPARE(QImage(png).convertToFormat(QImage::Format_RGB32), surface(control.get()));
    QCOMPARE(at(QImage(png), 336, 15), text(O));
}

QTEST_MAIN(VelbarPaintTest)
#include "tst_velbar_paint.moc"
