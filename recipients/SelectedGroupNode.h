#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

// The group selected in the group tree, shared by the commands, the recipient
// form, the imports and the sending window. It is kept as a group id, never as a
// node: it is reset when its group is deleted or another database is opened, and
// after the tree is rebuilt it stays only while its group is still in the tree.
class SelectedGroupNode {
public:
    static std::optional<qint64> id();
    // GroupNodeKey of the selected group, or empty when none is selected.
    static QString key();
    static bool isSet();
    static void set(qint64 groupId);
    static void reset();
};
