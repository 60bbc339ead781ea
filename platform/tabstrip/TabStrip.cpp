#include "TabStrip.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    setExpanding(false);
    setDrawBase(false);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QTabBar::currentChanged, this, [this](int current) {
        const int previous = m_previous;
        m_previous = current;
        if (previous >= 0 && current >= 0)
            emit Switched(previous, current);
    });
}

void TabStrip::setTabGradient(int index, const QColor& top, const QColor& bottom)
{
    if (index < 0)
        return;
    if (m_gradients.size() <= index)
        m_gradients.resize(index + 1);
    m_gradients[index] = {top, bottom};
    update();
}

QSize TabStrip::minimumSizeHint() const
{
    return {0, 0};
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QColor line = palette().color(QPalette::Mid);
    for (int i = 0; i < count(); ++i) {
        QRect header = tabRect(i);
        const bool selected = i == currentIndex();
        if (!selected)
            header.adjust(0, 2, 0, 0);
        const Gradient g = i < m_gradients.size() ? m_gradients.at(i) : Gradient{};
        QLinearGradient fill(header.topLeft(), header.bottomLeft());
        fill.setColorAt(0, g.top.isValid() ? g.top : palette().color(QPalette::Button));
        fill.setColorAt(1, g.bottom.isValid() ? g.bottom : palette().color(QPalette::Button));
        painter.fillRect(header.adjusted(0, 0, -1, 0), fill);
        painter.setPen(selected ? palette().color(QPalette::Dark) : line);
        painter.drawRect(header.adjusted(0, 0, -1, selected ? 0 : -1));

        QStyleOptionTab option;
        initStyleOption(&option, i);
        QRect content = header.adjusted(6, 0, -6, 0);
        if (!option.icon.isNull()) {
            const QSize size = iconSize();
            const QRect place(content.left(), header.center().y() - size.height() / 2, size.width(), size.height());
            option.icon.paint(&painter, place);
            content.setLeft(place.right() + 5);
        }
        painter.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic, tabText(i));
    }
}

void TabStrip::mouseMoveEvent(QMouseEvent* event)
{
    QTabBar::mouseMoveEvent(event);
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        emit HeaderHovered(index);
}
