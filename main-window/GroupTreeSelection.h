#pragma once
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

class QTreeWidget;

// The selection of the group tree: the row it highlights is its current row, and
// nothing else ever is. Whatever the view asks for, at a press, a release, a move
// or a key, comes down to the current row: a request to highlight another row asks
// for that row to become current, and a request to highlight none, to clear, or to
// take the highlight off the current row leaves it where it is. So the group the
// window shows follows one thing, the current row (currentChanged), and a window
// that cannot show a group (a read that fails) sets the current row back through
// this same model. A press or a key makes a row current and then asks to
// highlight it: when the row was set back, that second half of the same request is
// not taken for a new one.
class GroupTreeSelection : public QItemSelectionModel {
    Q_OBJECT
public:
    // Takes the place of the tree's selection model. The tree still tells of the
    // moves of its current row (currentItemChanged) and keeps its items' selected
    // state, as with the model it was made with, the only one it wires itself.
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
