#include "GroupTreeSelection.h"

#include <QTreeWidget>

#include <utility>

GroupTreeSelection::GroupTreeSelection(QTreeWidget* tree) : QItemSelectionModel(tree->model(), tree) {}

void GroupTreeSelection::install(QTreeWidget* tree)
{
    auto* selection = new GroupTreeSelection(tree);
    QItemSelectionModel* before = tree->selectionModel();
    tree->setSelectionModel(selection);
    delete before;
    // The two connections the tree makes to the model it was made with: its
    // currentItemChanged, and the selected state of its items with
    // itemSelectionChanged.
    connect(selection, SIGNAL(currentChanged(QModelIndex,QModelIndex)), tree,
            SLOT(_q_emitCurrentItemChanged(QModelIndex,QModelIndex)));
    connect(selection, SIGNAL(selectionChanged(QItemSelection,QItemSelection)), tree,
            SLOT(_q_selectionChanged(QItemSelection,QItemSelection)));
}

void GroupTreeSelection::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags)
{
    m_refused = QPersistentModelIndex();
    // The highlight moves with the current row, whatever the view asked for it;
    // those who follow the current row hear of the move once it is highlighted.
    QItemSelectionModel::setCurrentIndex(index, ClearAndSelect | Rows);
    if (currentIndex() != index)
        m_refused = index;
}

void GroupTreeSelection::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    const QPersistentModelIndex refused = std::exchange(m_refused, QPersistentModelIndex());
    QModelIndexList rows;
    for (const QModelIndex& index : selection.indexes()) {
        if (!rows.contains(index.siblingAtColumn(0)))
            rows << index.siblingAtColumn(0);
    }
    if ((command & (Select | Toggle)) && rows.size() == 1 && rows[0] != currentIndex() && rows[0] != refused) {
        setCurrentIndex(rows[0], ClearAndSelect);
        return;
    }
    highlightCurrent();
}

void GroupTreeSelection::clear()
{
    highlightCurrent();
}

void GroupTreeSelection::highlightCurrent()
{
    const QModelIndex current = currentIndex();
    QItemSelectionModel::select(current.isValid() ? QItemSelection(current, current) : QItemSelection(),
                                ClearAndSelect | Rows);
}
