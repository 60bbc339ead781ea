#pragma once
#include "CommandBar.h"
#include "DockTool.h"

#include <QList>
#include <QString>
#include <QStringList>

// The designed layout of a docking frame, written as data: the tools, the bars
// that place them (tool keys in order, "/" a group separator), the dock panes
// and the popup windows. Later layouts loaded from a file move bars and panes,
// never their contents.
struct DockDesign {
    struct Bar {
        QString name = {};
        CommandBar::Kind kind = CommandBar::Kind::ToolBar;
        QStringList items = {};
        Qt::ToolBarArea area = Qt::TopToolBarArea;
        bool newLine = false; // tool bars: starts a new row of bars
        Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly;
    };
    struct Pane {
        QString key = {};
        QString caption = {};
        Qt::DockWidgetArea area = Qt::LeftDockWidgetArea;
    };

    QList<DockTool::Design> tools;
    QList<Bar> bars;
    QList<Pane> panes;
    QStringList popupWindows = {};
};
