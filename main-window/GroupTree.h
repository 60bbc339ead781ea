#pragma once
#include <QTreeWidget>

// The view of the group tree: the node it highlights is its current node, and
// nothing else ever is. The mouse and the keys move the current node and never
// touch the highlight themselves: a sweep over the nodes, a press on the blank area
// or Ctrl+Space change nothing, and the highlight follows each move of the current
// node, whoever made it. The window follows the current node alone
// (currentItemChanged), so the node highlighted is the group it shows.
//
// A node becomes current at the left press on it, or at the left release on it
// when the press was on the blank area or on the current node (not its arrow).
class GroupTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_releaseSelects = false; // the left press under way made no node current
};
