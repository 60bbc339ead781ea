#pragma once
#include <QColor>
#include <QList>
#include <QTabBar>

// A tab strip that holds the pages of its tabs: the headers run along its top and
// each tab's page is a child widget that the owner places below them. Each tab is
// painted with its own vertical gradient. The strip raises Switched with the
// previous and the new index when the selection changes, and HeaderHovered when
// the pointer moves over a tab's header.
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // The gradient of a tab's header, from top to bottom.
    void setTabGradient(int index, const QColor& top, const QColor& bottom);
    QString TabCaption(int index) const { return tabText(index); }
    // The picture of the selected tab.
    void setSelectedPicture(const QIcon& picture) { setTabIcon(currentIndex(), picture); }

signals:
    void Switched(int previous, int current);
    void HeaderHovered(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    QSize minimumSizeHint() const override;

private:
    struct Gradient {
        QColor top;
        QColor bottom;
    };
    QList<Gradient> m_gradients;
    int m_previous = -1;
};
