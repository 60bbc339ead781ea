#pragma once
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

// The group tree docked in the main window's pane "dckGruppi": the root
// "Database Mailing" (K0) and the groups, keyed by GroupNodeKey, subgroups read
// when their parent is clicked. A click fills the grid with the group's rows and
// then selects the group: a click whose reading fails leaves the selection on the
// group the grid shows. The right button opens the group popups; a recipient row
// dragged from the grid moves the recipient to the group dropped on; a group node
// dragged onto another node moves the group there. Drags of another program are
// refused (DragData).
class frmGruppi : public QWidget {
    Q_OBJECT
public:
    frmGruppi();

    // Clears the tree and reads the root's groups again. When the database cannot
    // be read, says why (not found, or the database's reason when the file is
    // there) and asks for another one: a valid file becomes the database in use and
    // is read; a cancel or a file that is no recipient database ends the program
    // (ProgramEnd). SelectedGroupNode stays while the rebuilt tree shows its
    // group, else it is reset.
    void CaricaGruppiINI();
    // Reads the subgroups of the node once; keys already in the tree are skipped.
    void LoadChildGroups(const QString& key);

    QTreeWidgetItem* node(const QString& key) const;
    // Adds the node of a group under the node parentKey; nothing when that node is
    // not in the tree (the group shows when its parent's subgroups are read).
    void addGroupNode(const QString& parentKey, qint64 id, const QString& nome);
    void removeNode(const QString& key);
    // Moves the node of a group, with its subtree, directly under the root; a group
    // whose node is not in the tree gets a node there.
    void moveNodeToRoot(const QString& key, const QString& nome);
    // Starts editing the text of the selected group's node (never the root's).
    void StartLabelEdit();

    // A recipient row dropped on the node: the recipient moves to that group, which
    // becomes SelectedGroupNode once the grid shows it. Nothing without a node.
    void dropRecipient(qint64 recipientId, QTreeWidgetItem* target);
    // A group node dropped on a node: the group moves under it, the database first.
    // Refused (nothing changes) for the root, the node itself and its descendants.
    void dropGroup(const QString& key, QTreeWidgetItem* target);

    const QString& currentNodeKey() const { return CurrentNodeKey; }
    const QString& dropTargetKey() const { return DropTargetKey; }

    QTreeWidget* TREE;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readRootGroups();
    // Asks for another database after the groups could not be read for reason.
    void recover(const QString& reason);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, qint64 id, const QString& nome);
    void nodeClick(QTreeWidgetItem* item);
    // Where the selected group follows the tree: the node made current is read and
    // becomes SelectedGroupNode, or, when it cannot be read, the current node goes
    // back to SelectedGroupNode (GroupTree keeps the highlight on it). The
    // window's own moves of the current node (showSelection) are silent.
    void currentChanged(QTreeWidgetItem* current);
    void collapsed(QTreeWidgetItem* item);
    // Shows SelectedGroupNode as the tree's selection (nothing when none), its
    // parents expanded.
    void showSelection();
    // Reads the group's rows into the grid, then makes it SelectedGroupNode and
    // shows it selected; a read that fails (Failure) changes neither.
    void showGroup(qint64 id);
    void afterLabelEdit(QTreeWidgetItem* item);
    void showPopup();
    void setDropHighlight(QTreeWidgetItem* item);
    bool dragEvent(QEvent* event);
    // Ends a press whose release the tree will not see: a drag took it, or the
    // button is up (a message shown meanwhile took it).
    void endPress();

    QString CurrentNodeKey;
    QString DropTargetKey;
    QTreeWidgetItem* m_dropHighlight = nullptr;
    QPoint m_pressPos;
    QString m_pressKey;
    QString m_pressCurrentKey; // the key of the current node when the left button went down
    bool m_leftPress = false;  // a left press, or a double-click's second one, is under way
};
