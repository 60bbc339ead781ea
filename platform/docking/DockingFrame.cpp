/*
 * Builds a window's menu bar, tool bars, status bar, dock panes and popup windows from a design,
 * keeps every tool in the commands collection and forwards each tool's signals as the frame's own.
 * setImages must come before build, since icons are looked up while tools are made. Popup windows
 * are made first, then all tools, and only then are popup menus filled, so a menu may name a tool
 * defined after it. Lookups by key throw Failure 5 for an unknown key. A layout file holds a
 * marker, the SHA-256 digest of the state and the main window's saved state; floating bars and
 * panes of a loaded layout are shown again when the window is first activated.
 */
#include "DockingFrame.h"

#include "Failure.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <QCryptographicHash>
#include <QDockWidget>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {
// "Invalid procedure call or argument" for a key the frame does not hold.
constexpr int kNoSuchItem = 5;
// Marks a file as a layout of this frame; LoadLayout refuses any file that does not start with it.
const QByteArray kLayoutMagic = "CorvenaLayout\n";
// Given to saveState and restoreState; restoreState refuses a state saved with another number.
constexpr int kLayoutVersion = 1;
// The layout's state follows its SHA-256 digest: a damaged file is refused before Qt
// reads it (a damaged state can keep Qt's reader counting for minutes).
constexpr auto kLayoutDigest = QCryptographicHash::Sha256;

QByteArray layoutDigest(QByteArrayView state)
{
    // SHA-256 gives 32 bytes, so a layout file is the marker, then 32 digest bytes, then the
    // state.
    return QCryptographicHash::hash(state, kLayoutDigest);
}
}

DockingFrame::DockingFrame(QMainWindow* window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("Dks"));
    // The window's activation is watched so that a restored layout's floating parts can be shown
    // again.
    window->installEventFilter(this);
}

DockTool* DockingFrame::tool(const QString& key) const
{
    // find gives null for an unknown key; the throw turns that into Failure 5 naming the key.
    DockTool* found = m_commands.find(key);
    if (!found)
        throw Failure(kNoSuchItem, QStringLiteral("Strumento inesistente: '%1'.").arg(key));
    return found;
}

void DockingFrame::fillMenu(QMenu* menu, const QStringList& items)
{
    for (const QString& key : items) {
        // "/" is a separator; any other entry must be a tool key, or tool() throws and the menu
        // stays partly filled.
        if (key == u"/") {
            menu->addSeparator();
            continue;
        }
        DockTool* item = tool(key);
        // A list tool has no single action: it places its own entries in the menu, at this
        // position.
        if (item->kind() == DockTool::Kind::List)
            item->placeIn(menu);
        else
            menu->addAction(item->action());
    }
}

void DockingFrame::build(const DockDesign& design)
{
    // Popup windows come first so that tools below can attach to the ones they name.
    for (const QString& key : design.popupWindows)
        m_popupWindows.insert(key, new PopupWindow(key, this));

    QHash<QString, QString> paneImages;
    for (const DockTool::Design& toolDesign : design.tools) {
        // Static panes' images are kept by key: the status bar shows each one as a separate
        // picture before its pane.
        if (toolDesign.kind == DockTool::Kind::Static)
            paneImages.insert(toolDesign.key, toolDesign.image);
        auto* item = new DockTool(toolDesign, m_window, this);
        m_commands.add(item);
        // A name missing from the images set with setImages gives an empty icon.
        if (!toolDesign.image.isEmpty())
            item->setIcon(m_images.value(toolDesign.image));
        if (!toolDesign.shortcut.isEmpty())
            m_window->addAction(item->action()); // reachable also when placed nowhere
        connect(item, &DockTool::executed, this, &DockingFrame::Execute);
        connect(item, &DockTool::hovered, this, &DockingFrame::Hover);
        connect(item, &DockTool::textEdited, this, &DockingFrame::EditChanged);
        connect(item, &DockTool::choiceEnded, this, &DockingFrame::ChoiceEnded);
        // value() gives null for an empty or unknown key, so only a tool naming one of the
        // design's popup windows attaches one.
        if (PopupWindow* popup = m_popupWindows.value(toolDesign.popupWindow)) {
            item->attachPopupWindow(popup);
            connect(popup, &PopupWindow::aboutToShow, this, [this, popup] { emit PopupWindowShowing(popup); });
        }
    }
    // Second pass: every tool exists now, so a popup menu can name tools listed after it.
    for (const DockTool::Design& toolDesign : design.tools) {
        if (toolDesign.kind == DockTool::Kind::PopupMenu)
            fillMenu(tool(toolDesign.key)->menu(), toolDesign.items);
    }

    for (const DockDesign::Bar& bar : design.bars) {
        QWidget* widget = nullptr;
        switch (bar.kind) {
        case CommandBar::Kind::MenuBar: {
            QMenuBar* menuBar = m_window->menuBar();
            for (const QString& key : bar.items) {
                if (key != u"/")
                    menuBar->addAction(tool(key)->action());
            }
            // The tool is found by the hovered action's object name; an action whose name the
            // frame does not hold raises no Hover.
            connect(menuBar, &QMenuBar::hovered, this, [this](QAction* action) {
                if (DockTool* hovered = m_commands.find(action->objectName()))
                    emit Hover(hovered);
            });
            widget = menuBar;
            break;
        }
        case CommandBar::Kind::ToolBar: {
            // A break before the bar starts a new row of bars in its area.
            if (bar.newLine)
                m_window->addToolBarBreak(bar.area);
            auto* toolBar = new QToolBar(bar.name, m_window);
            toolBar->setObjectName(bar.name);
            toolBar->setToolButtonStyle(bar.style);
            m_window->addToolBar(bar.area, toolBar);
            for (const QString& key : bar.items) {
                if (key == u"/") {
                    toolBar->addSeparator();
                    continue;
                }
                DockTool* item = tool(key);
                toolBar->addAction(item->action());
                // A tool with a menu opens it with one click on its button instead of through the
                // button's arrow.
                if (item->menu()) {
                    if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(item->action())))
                        button->setPopupMode(QToolButton::InstantPopup);
                }
            }
            widget = toolBar;
            break;
        }
        case CommandBar::Kind::StatusBar: {
            QStatusBar* statusBar = m_window->statusBar();
            // The first pane gets stretch 1 and takes the spare width; the others get 0 and keep
            // their own size.
            bool first = true;
            for (const QString& key : bar.items) {
                if (key == u"/")
                    continue;
                // A pane's image stands before it.
                if (const QString image = paneImages.value(key); !image.isEmpty()) {
                    auto* picture = new QLabel(statusBar);
                    picture->setObjectName(key + QStringLiteral("Image"));
                    const int side = m_window->style()->pixelMetric(QStyle::PM_SmallIconSize);
                    picture->setPixmap(m_images.value(image).pixmap(side, side));
                    statusBar->addWidget(picture);
                }
                QWidget* pane = tool(key)->widget();
                statusBar->addWidget(pane, first ? 1 : 0);
                pane->show();
                first = false;
            }
            widget = statusBar;
            break;
        }
        }
        // Bars are found by name; a second bar of the same name replaces the first's entry.
        m_bars.insert(bar.name, new CommandBar(bar.name, bar.kind, widget, this));
    }

    for (const DockDesign::Pane& pane : design.panes) {
        auto* dock = new QDockWidget(pane.caption, m_window);
        dock->setObjectName(pane.key);
        // Without DockWidgetClosable, panes can be moved and floated but show no close button.
        dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        m_window->addDockWidget(pane.area, dock);
        // The key is also the dock's object name, which saveState and restoreState use to match
        // docks.
        m_panes.insert(pane.key, new DockPane(pane.key, dock, this));
    }
}

// Like tool(), unknown keys throw Failure 5 instead of giving null; PopupWindows and CommandBars
// below keep the same rule.
DockPane* DockingFrame::DockWindows(const QString& key) const
{
    DockPane* pane = m_panes.value(key);
    if (!pane)
        throw Failure(kNoSuchItem, QStringLiteral("Riquadro inesistente: '%1'.").arg(key));
    return pane;
}

PopupWindow* DockingFrame::PopupWindows(const QString& key) const
{
    PopupWindow* popup = m_popupWindows.value(key);
    if (!popup)
        throw Failure(kNoSuchItem, QStringLiteral("Finestra inesistente: '%1'.").arg(key));
    return popup;
}

CommandBar* DockingFrame::CommandBars(const QString& name) const
{
    CommandBar* bar = m_bars.value(name);
    if (!bar)
        throw Failure(kNoSuchItem, QStringLiteral("Barra inesistente: '%1'.").arg(name));
    return bar;
}

void DockingFrame::setClientWidget(QWidget* widget)
{
    m_window->setCentralWidget(widget);
    m_client = widget;
    // Resizes and moves of this widget raise ClientAreaChanged through eventFilter.
    widget->installEventFilter(this);
}

QRect DockingFrame::ClientArea() const
{
    QWidget* client = m_window->centralWidget();
    // An empty rectangle while no central widget is set.
    return client ? client->geometry() : QRect();
}

bool DockingFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The client widget is compared as it was set: while the window is destroyed
    // its children still get events, and the window can no longer be asked.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) && watched == m_client)
        emit ClientAreaChanged(ClientArea());
    // The flag is cleared before remapping, so only the first activation after a layout is applied
    // remaps.
    if (event->type() == QEvent::WindowActivate && watched == m_window && m_remapFloating) {
        m_remapFloating = false;
        remapFloating();
    }
    return QObject::eventFilter(watched, event);
}

void DockingFrame::remapFloating()
{
    // A bar or pane that a layout left floating was shown before its window: a window
    // manager that met it then takes it for a window of its own and lets the main
    // window cover it. Shown again once the window is active, it is taken as the
    // window's tool window.
    for (QWidget* floating : m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* bar = qobject_cast<QToolBar*>(floating);
        auto* dock = qobject_cast<QDockWidget*>(floating);
        // Only direct children that are floating and visible are shown again; docked bars and
        // hidden panes are left alone.
        if (((bar && bar->isFloating()) || (dock && dock->isFloating())) && floating->isVisible()) {
            floating->hide();
            floating->show();
        }
    }
}

void DockingFrame::SaveLayout(const QString& path) const
{
    // The digest of exactly these bytes is written before them; writeBytes throws Failure when the
    // file cannot be written.
    const QByteArray state = m_window->saveState(kLayoutVersion);
    TextFile::writeBytes(path, kLayoutMagic + layoutDigest(state) + state);
}

bool DockingFrame::LoadLayout(const QString& path)
{
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly))
        return false;
    constexpr qint64 kLargestLayout = 1 << 20;
    // One byte past the limit is read so that a larger file is seen as too large rather than cut:
    // a 2 MiB file yields 1,048,577 bytes and is refused.
    const QByteArray bytes = file.read(kLargestLayout + 1);
    const qsizetype digestSize = QCryptographicHash::hashLength(kLayoutDigest);
    // A file longer than the limit, shorter than marker plus digest, or with another marker is
    // refused before any hashing.
    if (bytes.size() > kLargestLayout || bytes.size() < kLayoutMagic.size() + digestSize ||
        !bytes.startsWith(kLayoutMagic))
        return false;
    const QByteArray state = bytes.mid(kLayoutMagic.size() + digestSize);
    // The stored digest follows the marker; a state whose digest differs is refused before Qt
    // reads it.
    if (layoutDigest(state) != QByteArrayView(bytes).sliced(kLayoutMagic.size(), digestSize))
        return false;
    // restoreState gives false for a state of another version or one it cannot read; only an
    // applied layout waits for the window to remap its floating parts.
    m_remapFloating = m_window->restoreState(state, kLayoutVersion);
    return m_remapFloating;
}
