#pragma once
#include "GroupNodeKey.h"
#include "frmGruppi.h"

#include <QTest>
#include <QTreeWidget>

// A click on the node of a group in the group tree, as the mouse gives it: its
// press makes the node current (the tree reads the group then), its release
// clicks it. The node's parents are opened first and the node is scrolled into
// view, so that the mouse can reach it.
namespace GroupClick {
inline void click(frmGruppi* tree, qint64 group)
{
    QTreeWidgetItem* node = tree->node(GroupNodeKey::of(group));
    QVERIFY(node);
    for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->TREE->scrollToItem(node);
    QTest::mouseClick(tree->TREE->viewport(), Qt::LeftButton, {}, tree->TREE->visualItemRect(node).center());
}
}
