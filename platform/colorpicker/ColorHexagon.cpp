/*
 * Draws a hexagonal colour chooser and turns clicks on its cells into colour choices. cells() lays
 * out 127 honeycomb cells and 13 grey cells for the current widget size and caches them until the
 * size changes. Painting, hit testing and the test accessors all read that one list, so a cell's
 * index is its place in it: honeycomb row by row from the top, then the greys from white to black.
 * Hover and press state are kept as indexes into the list, and a click counts only when press and
 * release land on the same cell.
 */
#include "ColorHexagon.h"

#include "ColorRef.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kRings = 6;        // rings around the white middle cell
constexpr int kGreys = 13;       // cells of the grey row, white to black
constexpr qreal kMargin = 4;
constexpr qreal kGap = 6;
constexpr qreal kSwatchHeight = 22;
const qreal kRoot3 = std::sqrt(3.0);

// The corners lie at -30°, 30°, 90° and so on from the centre, so two vertical edges sit at x =
// ±side·√3/2. A cell is therefore √3·side wide, the cellWidth used by the layout, and 2·side high.
QPolygonF hexagon(const QPointF& center, qreal side)
{
    // Pointed top and bottom: the cells of a row touch along vertical edges.
    QPolygonF shape;
    for (int corner = 0; corner < 6; ++corner) {
        const qreal angle = M_PI / 180.0 * (60.0 * corner - 30.0);
        shape << center + QPointF(side * std::cos(angle), side * std::sin(angle));
    }
    return shape;
}

// A hue (degrees) at full saturation and a lightness from 0 to 1, rounded per channel.
QColor fromHueLightness(qreal hue, qreal lightness)
{
    // This is HSL to RGB with saturation 1: chroma is the strongest channel, second the middle
    // one, and base is added to all three. For hue 0 and lightness 0.875, chroma is 0.25, second
    // is 0 and base is 0.75, which gives (255, 191, 191).
    const qreal chroma = 1.0 - std::abs(2.0 * lightness - 1.0);
    // fmod puts 360 itself into sector 0, and sector 5 falls to the default case.
    const qreal sector = std::fmod(hue, 360.0) / 60.0;
    const qreal second = chroma * (1.0 - std::abs(std::fmod(sector, 2.0) - 1.0));
    const qreal base = lightness - chroma / 2.0;
    qreal r = 0, g = 0, b = 0;
    switch (int(sector)) {
    case 0: r = chroma, g = second; break;
    case 1: r = second, g = chroma; break;
    case 2: g = chroma, b = second; break;
    case 3: g = second, b = chroma; break;
    case 4: r = second, b = chroma; break;
    default: r = chroma, b = second; break;
    }
    const auto channel = [base](qreal value) { return int(std::lround(255.0 * (value + base))); };
    return QColor(channel(r), channel(g), channel(b));
}
}

ColorHexagon::ColorHexagon(QWidget* parent) : QWidget(parent)
{
    // Mouse tracking delivers moves made without a pressed button, which the hover outline needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    // Pushes the default back colour into the palette, which autoFillBackground paints behind the
    // cells.
    setBackColor(m_backColor);
    setMinimumSize(120, 130);
}

void ColorHexagon::setColor(qint32 color)
{
    // Only the low 24 bits, the three colour bytes, are kept; paintEvent compares this value with
    // the cell colours.
    m_color = color & 0xFFFFFF;
    update();
}

void ColorHexagon::setBackColor(qint32 color)
{
    m_backColor = color & 0xFFFFFF;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorRef::toQColor(m_backColor));
    setPalette(palette);
}

int ColorHexagon::cellCount() const
{
    return int(cells().size());
}

QPoint ColorHexagon::cellCenter(int index) const
{
    // Calling cellCount first makes sure the layout exists for the current size before m_cells is
    // read. An index outside 0..cellCount()-1 gives the null point.
    return index >= 0 && index < cellCount() ? m_cells.at(index).center.toPoint() : QPoint();
}

qint32 ColorHexagon::cellColor(int index) const
{
    return index >= 0 && index < cellCount() ? m_cells.at(index).color : 0;
}

const QList<ColorHexagon::Cell>& ColorHexagon::cells() const
{
    // m_layoutSize starts as an invalid QSize, which no widget size equals, so the first call
    // always lays out; later calls rebuild only after a resize.
    if (m_layoutSize == size())
        return m_cells;
    m_layoutSize = size();
    m_cells.clear();
    // across is 13, the cell count of the middle row.
    const int across = 2 * kRings + 1;
    // The honeycomb is across cells wide and (3 * rings + 2) sides high; the grey
    // row adds two sides, the gaps and the swatch the rest.
    const qreal byWidth = (width() - 2 * kMargin) / (across * kRoot3);
    // The honeycomb is 20 sides high: the row centres span 1.5·side·12, plus one side above and
    // one below. The grey row adds 2 more. At 200×200, byWidth is 192/(13·√3) ≈ 8.53 and byHeight
    // is (200−8−12−22)/22 ≈ 7.18, so side ≈ 7.18.
    const qreal byHeight = (height() - 2 * kMargin - 2 * kGap - kSwatchHeight) / (3.0 * kRings + 2 + 2);
    // A side of at least 2 keeps the cells drawable in a tiny widget, even when they then overflow
    // it.
    const qreal side = std::max<qreal>(2.0, std::min(byWidth, byHeight));
    const qreal cellWidth = kRoot3 * side;
    // The centre cell sits 10 sides below the top margin, half the honeycomb's height.
    const QPointF middle(width() / 2.0, kMargin + side * (1.5 * kRings + 1));

    // These are axial coordinates: r is the row, and q is limited so that |q|, |r| and |q+r| stay
    // within kRings. That gives 1 + 3·6·7 = 127 cells.
    for (int r = -kRings; r <= kRings; ++r) {
        for (int q = std::max(-kRings, -kRings - r); q <= std::min(kRings, kRings - r); ++q) {
            // Each row step shifts by half a cell and rows are 1.5 sides apart, so neighbouring
            // rows interlock.
            const QPointF offset(cellWidth * (q + r / 2.0), 1.5 * side * r);
            // This is the hexagonal distance from the middle cell: 0 for the white centre, 6 on
            // the outer edge.
            const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
            QColor colour = Qt::white;
            if (ring > 0) {
                // y is negated because screen y grows downward, so hue 0 (red) lies to the right
                // and hues rise counter-clockwise.
                qreal hue = std::atan2(-offset.y(), offset.x()) * 180.0 / M_PI;
                if (hue < 0)
                    hue += 360.0;
                // Pure hues on the fourth ring, lighter inside, darker outside.
                colour = fromHueLightness(hue, 1.0 - ring / 8.0);
            }
            const QPointF center = middle + offset;
            m_cells.append({hexagon(center, side), center, ColorRef::fromQColor(colour)});
        }
    }
    // The grey row's centre lies below the honeycomb's bottom corner (10 sides under the middle),
    // then the gap, then one side down.
    const qreal greyY = middle.y() + side * (1.5 * kRings + 1) + kGap + side;
    for (int i = 0; i < kGreys; ++i) {
        // Levels fall from 255 at i = 0 to 0 at i = 12 in rounded steps of 255/12: 255, 234, 213,
        // and so on.
        const int level = int(std::lround(255.0 * (kGreys - 1 - i) / (kGreys - 1)));
        // The greys are centred on the middle cell's x, so i = 6 lies directly beneath it.
        const QPointF center(middle.x() + cellWidth * (i - (kGreys - 1) / 2.0), greyY);
        m_cells.append({hexagon(center, side), center, ColorRef::fromRgb(level, level, level)});
    }
    return m_cells;
}

QRectF ColorHexagon::swatchRect() const
{
    return {kMargin, height() - kMargin - kSwatchHeight, width() - 2 * kMargin, kSwatchHeight};
}

// A linear search over all cells that returns the first polygon containing the point, or -1. Going
// through cells() means a resize is laid out before testing.
int ColorHexagon::cellAt(const QPointF& point) const
{
    const QList<Cell>& all = cells();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).shape.containsPoint(point, Qt::OddEvenFill))
            return i;
    }
    return -1;
}

void ColorHexagon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen edge(QColor(0, 0, 0, 60), 1);
    const QList<Cell>& all = cells();
    for (const Cell& cell : all) {
        painter.setPen(edge);
        painter.setBrush(ColorRef::toQColor(cell.color));
        painter.drawPolygon(cell.shape);
    }
    painter.setBrush(Qt::NoBrush);
    // The hover outline is drawn after all the fills, so no neighbouring cell can paint over it.
    if (m_hovered >= 0) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPolygon(all.at(m_hovered).shape);
    }
    // Every cell of the current colour is ringed, black outside and white inside.
    for (const Cell& cell : all) {
        if (cell.color != m_color)
            continue;
        // The black 3-pixel pen goes first and the white 1-pixel pen on top, leaving white with
        // black on both sides.
        painter.setPen(QPen(Qt::black, 3));
        painter.drawPolygon(cell.shape);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawPolygon(cell.shape);
    }

    const QRectF swatch = swatchRect();
    const QColor current = ColorRef::toQColor(m_color);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter.setBrush(current);
    painter.drawRect(swatch);
    // The text colour contrasts with the swatch by HSL lightness on a 0–255 scale.
    painter.setPen(current.lightness() > 128 ? Qt::black : Qt::white);
    painter.drawText(swatch, Qt::AlignCenter, current.name().toUpper());
}

void ColorHexagon::mousePressEvent(QMouseEvent* event)
{
    // Only the left button arms a click; any other button clears a pending one.
    m_pressed = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
    event->accept();
}

void ColorHexagon::mouseReleaseEvent(QMouseEvent* event)
{
    const int released = event->button() == Qt::LeftButton ? cellAt(event->position()) : -1;
    // m_pressed is cleared before the check, so each press completes at most one click. A release
    // off every cell, or over a different cell than the press, does nothing.
    const int pressed = m_pressed;
    m_pressed = -1;
    event->accept();
    if (released < 0 || released != pressed)
        return;
    // Change fires even when the clicked colour is already current, and it carries the masked
    // value that setColor stored.
    setColor(cells().at(released).color);
    emit Change(m_color);
}

void ColorHexagon::mouseMoveEvent(QMouseEvent* event)
{
    const int over = cellAt(event->position());
    // Repaints only when the hovered cell changes, not on every move.
    if (over != m_hovered) {
        m_hovered = over;
        update();
    }
}

void ColorHexagon::leaveEvent(QEvent* event)
{
    // Clears the hover outline once the pointer leaves the widget.
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}
