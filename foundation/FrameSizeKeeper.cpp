#include "FrameSizeKeeper.h"

#include <QEvent>
#include <QWidget>

FrameSizeKeeper::FrameSizeKeeper(QWidget* window, QSize outer) : QObject(window), m_outer(outer)
{
    window->installEventFilter(this);
}

QSize FrameSizeKeeper::frameExtra(const QWidget* window)
{
    return window->frameGeometry().size() - window->size();
}

void FrameSizeKeeper::resizeOuter(QWidget* window, QSize outer)
{
    for (auto* keeper : window->findChildren<FrameSizeKeeper*>(Qt::FindDirectChildrenOnly))
        delete keeper;
    const QSize extra = frameExtra(window);
    window->resize(outer - extra);
    if (extra.isNull() && !window->isVisible())
        new FrameSizeKeeper(window, outer);
}

bool FrameSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show)
        return false;
    auto* window = static_cast<QWidget*>(watched);
    const QSize extra = frameExtra(window);
    if (!window->isVisible() || extra.isNull())
        return false;
    if (window->windowState() == Qt::WindowNoState)
        window->resize(m_outer - extra);
    deleteLater();
    window->removeEventFilter(this);
    return false;
}
