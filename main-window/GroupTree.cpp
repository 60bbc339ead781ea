#include "GroupTree.h"

#include <QMouseEvent>

#include <utility>

QItemSelectionModel::SelectionFlags GroupTree::selectionCommand(const QModelIndex&, const QEvent*) const
{
    // The keys still move the current node: the style lets a view move it without
    // a selection (SH_ItemView_MovementWithoutUpdatingSelection, as Fusion does).
    return QItemSelectionModel::NoUpdate;
}

void GroupTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeWidget::currentChanged(current, previous);
    // The current node of this moment: a handler of an earlier move may have set
    // another one already.
    const QModelIndex now = currentIndex();
    selectionModel()->select(now.isValid() ? QItemSelection(now, now) : QItemSelection(),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void GroupTree::mousePressEvent(QMouseEvent* event)
{
    // Asked before the press: a node that the press makes current may be set back
    // at once (its group could not be read), and its release must not ask again. A
    // press on the branches left of a node (its expand arrow) opens or closes it.
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        const QModelIndex pressed = indexAt(at);
        m_releaseSelects = !pressed.isValid() || (pressed == currentIndex() && at.x() >= visualRect(pressed).left());
    }
    QTreeWidget::mousePressEvent(event);
}

void GroupTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !std::exchange(m_releaseSelects, false))
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
    if (released.isValid() && released != currentIndex())
        setCurrentIndex(released);
}
