/*
 * Sets a window's outer size by subtracting the frame size that Qt reports. When a hidden window
 * has no frame yet, a keeper object is left as the window's child: it watches the window's events
 * and sets the size once more when a framed normal state appears. The keeper then deletes itself.
 * Each new call removes any keeper that is still waiting, so the latest requested size wins.
 */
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
    // Example: an outer size of 800 x 600 with a frame of 2 x 30 gives a client size of 798 x 570;
    // with no frame known yet, the client takes the whole 800 x 600.
    window->resize(outer - extra);
    if (extra.isNull() && !window->isVisible())
        new FrameSizeKeeper(window, outer);
}

bool FrameSizeKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show &&
        type != QEvent::WindowStateChange)
        return false;
    auto* window = static_cast<QWidget*>(watched);
    // The frame that counts is the normal state's: a window shown maximised gets
    // its outer size when it is first restored.
    const QSize extra = frameExtra(window);
    // Filtering returns false in every case, so the window still gets each event after the
    // correction.
    if (!window->isVisible() || extra.isNull() || window->windowState() != Qt::WindowNoState)
        return false;
    window->resize(m_outer - extra);
    deleteLater();
    window->removeEventFilter(this);
    return false;
}
