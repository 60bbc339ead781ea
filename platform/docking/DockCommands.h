#pragma once
#include "DockTool.h"

#include <QHash>
#include <QList>
#include <QString>

// The tools of a docking frame, each found by its key with the getter of its kind.
// A getter fails (Failure 5) when the frame holds no tool of that key and kind.
class DockCommands {
public:
    DockTool* GetToolButton(const QString& key) const;
    DockTool* GetPopupMenu(const QString& key) const;
    DockTool* GetComboBox(const QString& key) const;
    DockTool* GetEdit(const QString& key) const;
    // Status panes: text panes, the date pane and progress panes.
    DockTool* GetStatic(const QString& key) const;
    DockTool* GetCustomPopup(const QString& key) const;
    DockTool* GetList(const QString& key) const;
    // Any tool by its key (for its enabled state).
    DockTool* Item(const QString& key) const;
    // The tool of a key, or nullptr.
    DockTool* find(const QString& key) const { return m_tools.value(key); }
    const QList<DockTool*>& all() const { return m_order; }

    void add(DockTool* tool);

private:
    DockTool* get(const QString& key, DockTool::Kind kind) const;

    QHash<QString, DockTool*> m_tools;
    QList<DockTool*> m_order;
};
