#include "DockCommands.h"

#include "Failure.h"

namespace {
// "Invalid procedure call or argument".
constexpr int kNoSuchTool = 5;
}

void DockCommands::add(DockTool* tool)
{
    m_tools.insert(tool->key(), tool);
    m_order << tool;
}

DockTool* DockCommands::get(const QString& key, DockTool::Kind kind) const
{
    DockTool* tool = m_tools.value(key);
    if (!tool || tool->kind() != kind)
        throw Failure(kNoSuchTool, QStringLiteral("Strumento inesistente: '%1'.").arg(key));
    return tool;
}

DockTool* DockCommands::GetToolButton(const QString& key) const
{
    return get(key, DockTool::Kind::Button);
}

DockTool* DockCommands::GetPopupMenu(const QString& key) const
{
    return get(key, DockTool::Kind::PopupMenu);
}

DockTool* DockCommands::GetComboBox(const QString& key) const
{
    return get(key, DockTool::Kind::ComboBox);
}

DockTool* DockCommands::GetEdit(const QString& key) const
{
    return get(key, DockTool::Kind::Edit);
}

DockTool* DockCommands::GetStatic(const QString& key) const
{
    return get(key, DockTool::Kind::Static);
}

DockTool* DockCommands::GetCustomPopup(const QString& key) const
{
    return get(key, DockTool::Kind::CustomPopup);
}

DockTool* DockCommands::GetList(const QString& key) const
{
    return get(key, DockTool::Kind::List);
}

DockTool* DockCommands::Item(const QString& key) const
{
    DockTool* tool = m_tools.value(key);
    if (!tool)
        throw Failure(kNoSuchTool, QStringLiteral("Strumento inesistente: '%1'.").arg(key));
    return tool;
}
