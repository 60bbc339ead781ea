#pragma once
#include "CommandBar.h"
#include "DockCommands.h"
#include "DockDesign.h"
#include "DockPane.h"
#include "PopupWindow.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMainWindow;

// The docking and command-bar frame of a window: menu bar, tool bars, status bar,
// dock panes and popup windows built over a QMainWindow from a design. Every tool
// raises the one command event, Execute, with itself; the pointer resting on a
// tool raises Hover. The layout (positions of bars and panes) is saved to and
// loaded from a layout file.
class DockingFrame : public QObject {
    Q_OBJECT
public:
    explicit DockingFrame(QMainWindow* window);

    // Pictures by name, looked up by the tools' image names; give them before build.
    void setImages(const QHash<QString, QIcon>& images) { m_images = images; }
    void build(const DockDesign& design);

    DockCommands& Commands() { return m_commands; }
    const DockCommands& Commands() const { return m_commands; }
    // The pane of a key; Failure 5 for a key the frame does not hold.
    DockPane* DockWindows(const QString& key) const;
    PopupWindow* PopupWindows(const QString& key) const;
    CommandBar* CommandBars(const QString& name) const;

    // The widget that fills the client area (the space the bars and panes leave).
    void setClientWidget(QWidget* widget);
    QRect ClientArea() const;

    // Writes the layout; throws Failure when the file cannot be written.
    void SaveLayout(const QString& path) const;
    // Reads a layout written by SaveLayout. A missing, unreadable, foreign or damaged
    // file leaves the layout as it is; returns whether a layout was applied.
    bool LoadLayout(const QString& path);

signals:
    void Execute(DockTool* tool);
    void Hover(DockTool* tool);
    // An edit tool's text was changed by the user.
    void EditChanged(DockTool* tool);
    // The user ended a choice in a combo tool (DockTool::choiceEnded).
    void ChoiceEnded(DockTool* tool);
    // A popup window is about to show.
    void PopupWindowShowing(PopupWindow* window);
    void ClientAreaChanged(const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remapFloating();
    DockTool* tool(const QString& key) const;
    void fillMenu(QMenu* menu, const QStringList& items);

    QMainWindow* m_window;
    QPointer<QWidget> m_client;
    bool m_remapFloating = false; // a layout was applied; its floating parts wait for the window
    DockCommands m_commands;
    QHash<QString, DockPane*> m_panes;
    QHash<QString, PopupWindow*> m_popupWindows;
    QHash<QString, CommandBar*> m_bars;
    QHash<QString, QIcon> m_images;
};
