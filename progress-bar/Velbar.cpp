#include "Velbar.h"

#include "PropertyBag.h"
#include "bPaint.h"
#include "bTheme.h"
#include "frmInfo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <cmath>
#include <optional>

namespace {
// Designed size 3000 x 300 twips and least size 600 x 300 twips, in pixels.
constexpr int kDesignedWidth = 200;
constexpr int kDesignedHeight = 20;
constexpr int kLeastWidth = 40;
constexpr int kLeastHeight = 20;
constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;

constexpr int kSchemeBackColor1 = 9;
constexpr int kSchemeBackColor2 = 10;
constexpr int kSchemeForeColor = 20;
constexpr int kSchemeFrameP = 22;
constexpr int kSchemeFrameQ = 23;
constexpr int kSystemHighlight = 15;

constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kBlack = 0;
// The library's legal notice, shown by the about box.
const char16_t kLegalNotice[] = u"Copyright © Corvena. Tutti i diritti riservati.";

// The gap kept between MinValue and MaxValue when one is set onto the other.
constexpr double kLeastRange = 0.00001;

// A drawing coordinate: the single rounded to the nearest whole number, halves to
// even. A value beyond the int range is no coordinate, and the step that needs it
// is left out.
std::optional<int> coordinate(float value)
{
    const float rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f))
        return std::nullopt;
    return int(rounded);
}

std::optional<bPaint::Points> pointsOf(const std::array<float, 8>& xy)
{
    bPaint::Points points;
    for (size_t k = 0; k < points.size(); ++k) {
        const auto x = coordinate(xy[2 * k]);
        const auto y = coordinate(xy[2 * k + 1]);
        if (!x || !y)
            return std::nullopt;
        points[k] = QPoint(*x, *y);
    }
    return points;
}

void fillPolygon(QImage& dc, const std::array<float, 8>& xy, qint32 colour1, qint32 colour2, bool vertical)
{
    if (const auto points = pointsOf(xy))
        bPaint::FillGradientPolygon(dc, *points, colour1, colour2, vertical);
}

void outlinePolygon(QImage& dc, const std::array<float, 8>& xy, qint32 colour)
{
    if (const auto points = pointsOf(xy))
        bPaint::DrawPolygonOutline(dc, *points, colour);
}

void drawLine(QImage& dc, float x1, float y1, float x2, float y2, qint32 colour)
{
    const auto a = coordinate(x1), b = coordinate(y1), c = coordinate(x2), d = coordinate(y2);
    if (a && b && c && d)
        bPaint::DrawLine(dc, *a, *b, *c, *d, colour);
}

short buttonCode(Qt::MouseButtons buttons)
{
    short code = 0;
    if (buttons & Qt::LeftButton)
        code |= 1;
    if (buttons & Qt::RightButton)
        code |= 2;
    if (buttons & Qt::MiddleButton)
        code |= 4;
    return code;
}

short shiftCode(Qt::KeyboardModifiers modifiers)
{
    short code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}
}

Velbar::Velbar(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(kLeastWidth, kLeastHeight);
    resize(kDesignedWidth, kDesignedHeight);
    // Creation repaints, which loads the palette and the theme defaults.
    repaintControl();
    InitProperties();
}

void Velbar::takeThemeDefaults()
{
    m_defaultBackColor1 = bTheme::SchemeColors()[kSchemeBackColor1];
    m_defaultBackColor2 = bTheme::SchemeColors()[kSchemeBackColor2];
    m_defaultForeColor = bTheme::SchemeColors()[kSchemeForeColor];
    m_defaultBarColor = bTheme::SystemColors()[kSystemHighlight];
    m_defaultBarOutColor = bTheme::SystemColors()[kSystemHighlight];
}

void Velbar::InitProperties()
{
    takeThemeDefaults();
    m_borderStyle = 0;
    m_backColorOriented = 1;
    m_useSystemColor = true;
    setUseSystemColor(true);
    setFont(ambientFont());
    m_barColor = m_defaultBarColor;
    m_barOutColor = m_defaultBarOutColor;
    m_minValue = 0;
    m_maxValue = 100;
    m_value = 50;
    m_borderBar = true;
    m_borderBarOut = true;
}

QFont Velbar::ambientFont() const
{
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

void Velbar::changed(const char* name)
{
    emit propertyChanged(QString::fromLatin1(name));
}

void Velbar::repaintControl()
{
    PaintControl();
    update();
}

void Velbar::setControlFont(const QFont& font)
{
    setFont(font);
    changed("Font");
    repaintControl();
}

void Velbar::setBackColorOriented(int orientation)
{
    m_backColorOriented = orientation;
    changed("BackColorOriented");
    repaintControl();
}

void Velbar::setBorderStyle(int style)
{
    m_borderStyle = style;
    changed("BorderStyle");
    repaintControl();
}

void Velbar::setBorderBar(bool on)
{
    m_borderBar = on;
    changed("BorderBar");
    repaintControl();
}

void Velbar::setBorderBarOut(bool on)
{
    m_borderBarOut = on;
    changed("BorderBarOut");
    repaintControl();
}

void Velbar::setBarStyle(int style)
{
    m_barStyle = style;
    changed("BarStyle");
    repaintControl();
}

void Velbar::setBackColor1(int colour)
{
    m_backColor1 = colour;
    changed("BackColor1");
    setUseSystemColor(false);
    repaintControl();
}

void Velbar::setBackColor2(int colour)
{
    m_backColor2 = colour;
    changed("BackColor2");
    setUseSystemColor(false);
    repaintControl();
}

void Velbar::setForeColor(int colour)
{
    m_foreColor = colour;
    changed("ForeColor");
    setUseSystemColor(false);
    repaintControl();
}

void Velbar::setBarColor(int colour)
{
    m_barColor = colour;
    changed("BarColor");
    setUseSystemColor(false);
    repaintControl();
}

void Velbar::setBarOutColor(int colour)
{
    m_barOutColor = colour;
    changed("BarOutColor");
    setUseSystemColor(false);
    repaintControl();
}

void Velbar::setUseSystemColor(bool on)
{
    if (on) {
        // The colours of the visual style as the last repaint loaded them.
        setBackColor1(m_defaultBackColor1);
        setBackColor2(m_defaultBackColor2);
        setForeColor(m_defaultForeColor);
        setBarColor(m_defaultBarColor);
        setBarOutColor(m_defaultBarOutColor);
    }
    m_useSystemColor = on;
    changed("UseSystemColor");
    repaintControl();
}

// The comparisons are written so that a value that is no number (NaN) never passes.
void Velbar::setValue(double value)
{
    if (value > m_maxValue)
        value = m_maxValue;
    if (!(value >= m_minValue))
        value = m_minValue;
    m_value = value;
    changed("Value");
    repaintControl();
}

void Velbar::setMinValue(double minimum)
{
    if (!(minimum < m_maxValue))
        minimum = m_maxValue - kLeastRange;
    if (m_value < minimum)
        setValue(minimum);
    m_minValue = minimum;
    changed("MinValue");
    repaintControl();
}

void Velbar::setMaxValue(double maximum)
{
    if (!(maximum > m_minValue))
        maximum = m_minValue + kLeastRange;
    if (m_value > maximum)
        setValue(maximum);
    m_maxValue = maximum;
    changed("MaxValue");
    repaintControl();
}

void Velbar::Redraw()
{
    repaintControl();
}

void Velbar::Information()
{
    frmInfo::Identity identity;
    identity.productName = QStringLiteral("Velbar");
    identity.major = VELBAR_VERSION_MAJOR;
    identity.minor = VELBAR_VERSION_MINOR;
    identity.revision = VELBAR_VERSION_REVISION;
    identity.legalNotice = QString::fromUtf16(kLegalNotice);
    frmInfo::showModal(this, identity);
}

void Velbar::WriteProperties(PropertyBag& bag) const
{
    bag.write(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.write(QStringLiteral("BackColor1"), m_backColor1, m_defaultBackColor1);
    bag.write(QStringLiteral("BackColor2"), m_backColor2, m_defaultBackColor2);
    bag.write(QStringLiteral("BackColorOriented"), m_backColorOriented, 1);
    bag.write(QStringLiteral("ForeColor"), m_foreColor, m_defaultForeColor);
    bag.write(QStringLiteral("UseSystemColor"), m_useSystemColor, true);
    bag.write(QStringLiteral("Font"), font().toString(), ambientFont().toString());
    bag.write(QStringLiteral("MinValue"), m_minValue, 0.0);
    bag.write(QStringLiteral("MaxValue"), m_maxValue, 100.0);
    bag.write(QStringLiteral("Value"), m_value, 50.0);
    bag.write(QStringLiteral("BarColor"), m_barColor, m_defaultBarColor);
    bag.write(QStringLiteral("BarOutColor"), m_barOutColor, m_defaultBarOutColor);
    bag.write(QStringLiteral("BorderBar"), m_borderBar, true);
    bag.write(QStringLiteral("BorderBarOut"), m_borderBarOut, true);
}

bool Velbar::ReadProperties(const PropertyBag& bag, ReadFailure& failure)
{
    bool ok = true;
    QString entry;
    int failureNumber = kTypeMismatch;
    // A 32-bit entry takes only a whole number that fits: anything else is refused, never wrapped.
    const auto readInt = [&](const char* name, int fallback, int* into) {
        entry = QString::fromLatin1(name);
        qint64 n = fallback;
        const IntegerValue::Result result = bag.readInteger(entry, fallback, INT32_MIN, INT32_MAX, n);
        ok = result == IntegerValue::Result::Taken;
        if (ok)
            *into = int(n);
        else
            failureNumber = result == IntegerValue::Result::Overflow ? kOverflow : kTypeMismatch;
        return ok;
    };
    const auto readBool = [&](const char* name, bool fallback, bool* into) {
        entry = QString::fromLatin1(name);
        const QVariant v = bag.read(entry, fallback, &ok);
        if (ok)
            *into = v.toBool();
        return ok;
    };
    const auto readDouble = [&](const char* name, double fallback, double* into) {
        entry = QString::fromLatin1(name);
        const QVariant v = bag.read(entry, fallback, &ok);
        if (ok)
            *into = v.toDouble();
        return ok;
    };
    const auto readFont = [&]() {
        entry = QStringLiteral("Font");
        const QString text = bag.read(QStringLiteral("Font"), ambientFont().toString(), &ok).toString();
        QFont font;
        ok = ok && font.fromString(text);
        if (ok)
            setFont(font);
        return ok;
    };

    const bool read = readInt("BorderStyle", 0, &m_borderStyle) &&
                      readInt("BackColor1", m_defaultBackColor1, &m_backColor1) &&
                      readInt("BackColor2", m_defaultBackColor2, &m_backColor2) &&
                      readInt("BackColorOriented", 1, &m_backColorOriented) &&
                      readInt("ForeColor", m_defaultForeColor, &m_foreColor) &&
                      readBool("UseSystemColor", true, &m_useSystemColor) && readFont() &&
                      readDouble("MinValue", 0.0, &m_minValue) && readDouble("MaxValue", 100.0, &m_maxValue) &&
                      readDouble("Value", 50.0, &m_value) && readInt("BarColor", m_defaultBarColor, &m_barColor) &&
                      readInt("BarOutColor", m_defaultBarOutColor, &m_barOutColor) &&
                      readBool("BorderBar", true, &m_borderBar) && readBool("BorderBarOut", true, &m_borderBarOut);
    if (!read)
        failure = {failureNumber, failureNumber == kOverflow ? QStringLiteral("Overflow: %1").arg(entry)
                                                             : QStringLiteral("Type mismatch: %1").arg(entry)};
    update();
    return read;
}

void Velbar::PaintControl()
{
    if (m_surface.size() != size())
        m_surface = QImage(size(), QImage::Format_RGB32);
    const float width = float(m_surface.width());
    const float height = float(m_surface.height());

    bTheme::DetectTheme(nullptr);
    takeThemeDefaults();

    fillPolygon(m_surface, {0, 0, width, 0, width, height, 0, height}, bTheme::TranslateColor(m_backColor1),
                bTheme::TranslateColor(m_backColor2), m_backColorOriented != int(OrientConstant::Horizontal));
    drawFrame(width, height);
    if (m_barStyle == int(BarStyleConstant::Parallelepipedo))
        drawBar(width, height);
}

void Velbar::drawFrame(float sw, float sh)
{
    struct Line {
        float x1, y1, x2, y2;
    };
    const qint32 p = bTheme::SchemeColors()[kSchemeFrameP];
    const qint32 q = bTheme::SchemeColors()[kSchemeFrameQ];
    const qint32 dp = bTheme::BlendColors(p, kBlack, 200);
    const qint32 dq = bTheme::BlendColors(q, kBlack, 200);

    const std::array<Line, 8> deep = {{{0, 0, sw, 0},
                                       {0, 1, sw, 1},
                                       {0, sh - 1, 0, 0},
                                       {1, sh - 1, 1, 1},
                                       {sw - 1, 0, sw - 1, sh - 1},
                                       {sw - 2, 1, sw - 2, sh - 1},
                                       {sw - 1, sh - 1, -1, sh - 1},
                                       {sw - 2, sh - 2, 0, sh - 2}}};
    const std::array<Line, 4> shallowInset = {{{0, 0, sw, 0},
                                               {0, sh - 1, 0, 0},
                                               {sw - 1, 0, sw - 1, sh - 1},
                                               {sw - 1, sh - 1, -1, sh - 1}}};
    const std::array<Line, 4> shallowRaised = {{{0, 0, sw, 0},
                                                {0, sh - 1, 0, 0},
                                                {sw - 1, 0, sw - 1, sh - 1},
                                                {sw - 1, sh - 1, 0, sh - 1}}};

    const auto draw = [this](const auto& lines, const auto& colours) {
        for (size_t k = 0; k < lines.size(); ++k)
            drawLine(m_surface, lines[k].x1, lines[k].y1, lines[k].x2, lines[k].y2, colours[k]);
    };
    switch (BordiConstant(m_borderStyle)) {
    case BordiConstant::DeepInset:
        draw(deep, std::array<qint32, 8>{p, dp, p, dp, q, dq, q, dq});
        break;
    case BordiConstant::DeepRaised:
        draw(deep, std::array<qint32, 8>{dq, q, dq, q, dp, p, dp, p});
        break;
    case BordiConstant::ShallowInset:
        draw(shallowInset, std::array<qint32, 4>{p, p, q, q});
        break;
    case BordiConstant::ShallowRaised:
        draw(shallowRaised, std::array<qint32, 4>{q, q, p, p});
        break;
    case BordiConstant::Flat1:
        draw(shallowRaised, std::array<qint32, 4>{p, p, p, p});
        break;
    case BordiConstant::Flat2:
        draw(shallowRaised, std::array<qint32, 4>{q, q, q, q});
        break;
    default:
        break;
    }
}

// The bar's geometry is worked out in single precision as the drawing has always
// been: each result is a single, each quotient is formed before it is multiplied.
void Velbar::drawBar(float sw, float sh)
{
    const float x0 = 1;
    const float y0 = 1;
    const float h = sh - 2;
    const float w = sw - 2;
    const float yA = float(double(y0) + double(h - y0) * 0.8);
    const float yB = float(double(y0) + double(h - y0) * 0.2);
    const float xR = (w - x0) - (h - y0) / 2 + x0;
    const float dx = (h - y0) / 2 + x0;
    float xV = float(double(x0) + double(xR - x0) / (m_maxValue - m_minValue) * (m_value - m_minValue));
    float xV2 = float(double(dx) + double(w - dx) / (m_maxValue - m_minValue) * (m_value - m_minValue));
    // An empty range (only a stored bag can hold one) or a value or range that is no
    // finite number shows the empty bar.
    if (m_maxValue == m_minValue || !std::isfinite(xV) || !std::isfinite(xV2)) {
        xV = x0;
        xV2 = dx;
    }

    const qint32 light = bTheme::BlendColors(m_barColor, kWhite, 180);
    const qint32 dark230 = bTheme::BlendColors(m_barColor, kBlack, 230);
    const qint32 dark200 = bTheme::BlendColors(m_barColor, kBlack, 200);
    const qint32 out = bTheme::BlendColors(m_barOutColor, kBlack, 200);

    const std::array<float, 8> front = {x0, h, x0, yB, xV, yB, xV, h};
    fillPolygon(m_surface, front, light, dark230, true);
    if (m_borderBar)
        outlinePolygon(m_surface, front, dark200);

    const std::array<float, 8> top = {x0, yB, dx, y0, xV2, y0, xV, yB};
    fillPolygon(m_surface, top, dark200, light, true);
    if (m_borderBar)
        outlinePolygon(m_surface, top, dark200);

    const std::array<float, 8> end = {xV, h, xV, yB, xV2, y0, xV2, yA};
    fillPolygon(m_surface, end, light, dark200, false);
    if (m_borderBar)
        outlinePolygon(m_surface, end, dark200);

    if (m_borderBarOut) {
        outlinePolygon(m_surface, {xR, h, xR, yB, w, y0, w, yA}, out);
        drawLine(m_surface, xV, h, xR, h, out);
        drawLine(m_surface, xV, yB, xR, yB, out);
        drawLine(m_surface, xV2, y0, w, y0, out);
        drawLine(m_surface, xV2, yA, w, yA, out);
    }
}

void Velbar::paintEvent(QPaintEvent*)
{
    PaintControl();
    QPainter painter(this);
    painter.drawImage(0, 0, m_surface);
}

void Velbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    repaintControl();
}

void Velbar::resizeEvent(QResizeEvent* event)
{
    // The least size is kept by the widget's minimum size.
    QWidget::resizeEvent(event);
    repaintControl();
}

void Velbar::mousePressEvent(QMouseEvent* event)
{
    m_doubleClicked = false;
    emit MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(event->position().x()),
                   float(event->position().y()));
}

void Velbar::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove(buttonCode(event->buttons()), shiftCode(event->modifiers()), float(event->position().x()),
                   float(event->position().y()));
}

void Velbar::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), float(event->position().x()),
                 float(event->position().y()));
    if (!m_doubleClicked && rect().contains(event->position().toPoint()))
        emit Click();
    m_doubleClicked = false;
}

void Velbar::mouseDoubleClickEvent(QMouseEvent*)
{
    m_doubleClicked = true;
    emit DblClick();
}
