#pragma once
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

class QTreeWidget;

// The selection of the group tree: the row it highlights is its current row, and
// nothing else ever is. Whatever the view asks for, a press, a release, a move or
// a key, comes down to the current row: a request to highlight another row asks
// for that row to become current, and a request to highlight none, to clear, or
// to take the highlight off the current row leaves it where it is. So the group
// the window shows follows one thing, the current row (currentChanged), and a
// window that cannot show the group (a read that fails) sets the current row back
// through this same model. The view then still highlights the row of its own
// request (a press makes a row current, then selects it): that rest of a refused
// request does not ask for the row again.
class GroupTreeSelection : public QItemSelectionModel {
    Q_OBJECT
public:
    // Takes the place of the tree's selection model. The tree tells of the moves of
    // its current row by currentItemChanged, as with its own model (which it wires
    // only to the model it was made with).
    static void install(QTreeWidget* tree);

    using QItemSelectionModel::select;
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    // The view cannot clear the current row (a press on the blank area, a move over
    // it); only the rows going take it away.
    void clear() override;

private:
    explicit GroupTreeSelection(QTreeWidget* tree);
    void highlightCurrent();

    QPersistentModelIndex m_refused; // the row the last request made current, set back
};
