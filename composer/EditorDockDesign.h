#pragma once
#include "DockDesign.h"

#include <QHash>
#include <QIcon>

// The designed layout of the message editor's docking frame: its tools, bars,
// popup menus, status panes, the attachment pane and the colour popup window, and
// the pictures behind its image names.
namespace EditorDockDesign {
DockDesign design();
QHash<QString, QIcon> images();
}
