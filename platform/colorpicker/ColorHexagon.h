#pragma once
#include <QList>
#include <QPolygonF>
#include <QWidget>

// A colour chooser: a honeycomb of colour cells (white in the middle, the hues
// around it, darker towards the edge), a row of greys beneath and a swatch of the
// current colour. Colours are 0x00BBGGRR values, red in the low byte. A click on
// a cell makes its colour the current one and raises Change, also when it is the
// colour already current; setting Color from code never raises it.
class ColorHexagon : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 Color READ color WRITE setColor)
    Q_PROPERTY(qint32 BackColor READ backColor WRITE setBackColor)
public:
    explicit ColorHexagon(QWidget* parent = nullptr);

    qint32 color() const { return m_color; }
    void setColor(qint32 color);
    qint32 backColor() const { return m_backColor; }
    void setBackColor(qint32 color);

    // The number of cells and the centre and colour of one, counted from 0 (for
    // the code that drives the chooser as a user would).
    int cellCount() const;
    QPoint cellCenter(int index) const;
    qint32 cellColor(int index) const;

signals:
    void Change(qint32 color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Cell {
        QPolygonF shape;
        QPointF center;
        qint32 color;
    };
    // The cells for the current size, laid out anew when the size changed.
    const QList<Cell>& cells() const;
    int cellAt(const QPointF& point) const;
    QRectF swatchRect() const;

    mutable QList<Cell> m_cells;
    mutable QSize m_layoutSize;
    qint32 m_color = 0;
    qint32 m_backColor = 0xFFFFFF;
    int m_pressed = -1;
    int m_hovered = -1;
};
