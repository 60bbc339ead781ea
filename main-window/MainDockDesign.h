#pragma once
#include "DockDesign.h"

#include <QHash>
#include <QIcon>

// The designed layout of the main window's docking frame: its tools, menus, bars,
// popups, status panes and the group pane, and the pictures behind its image names.
namespace MainDockDesign {
DockDesign design();
QHash<QString, QIcon> images();
}
