#include "SelectedGroupNode.h"

#include "GroupNodeKey.h"

namespace {
std::optional<qint64> g_selected;
}

std::optional<qint64> SelectedGroupNode::id()
{
    return g_selected;
}

QString SelectedGroupNode::key()
{
    return g_selected ? GroupNodeKey::of(*g_selected) : QString();
}

bool SelectedGroupNode::isSet()
{
    return g_selected.has_value();
}

void SelectedGroupNode::set(qint64 groupId)
{
    g_selected = groupId;
}

void SelectedGroupNode::reset()
{
    g_selected.reset();
}
