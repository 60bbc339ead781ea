#pragma once
#include <QString>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

// The group tree docked in the main window's pane "dckGruppi": the root
// "Database Mailing" (K0) and the groups, keyed by GroupNodeKey, subgroups read
// when their parent is clicked.
class frmGruppi : public QWidget {
    Q_OBJECT
public:
    frmGruppi();

    // Clears the tree and reads the root's groups again. SelectedGroupNode stays
    // while its group is still in the database, else it is reset.
    void CaricaGruppiINI();
    // Reads the subgroups of the node once.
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

    QTreeWidget* TREE;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, qint64 id, const QString& nome);
    void nodeClick(QTreeWidgetItem* item);
    void afterLabelEdit(QTreeWidgetItem* item);
    void showPopup();

    QString CurrentNodeKey;
};
