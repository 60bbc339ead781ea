#include "frmGruppi.h"

#include "DockingFrame.h"
#include "DragData.h"
#include "Failure.h"
#include "FileDialog.h"
#include "GroupNodeKey.h"
#include "GroupTree.h"
#include "Guard.h"
#include "MainCommand.h"
#include "MainWindowLog.h"
#include "MessageBox.h"
#include "Pointer.h"
#include "ProgramEnd.h"
#include "RecipientGridModel.h"
#include "RecipientStore.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "bGlobal.h"
#include "bImpostazioni.h"
#include "bVAR.h"
#include "frmMain.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int LoadedRole = Qt::UserRole + 1;
constexpr int SavedTextRole = Qt::UserRole + 2;
const QString kTitle = QStringLiteral("Attenzione");

// "Close", shown as "Open" while the node is selected.
QIcon groupIcon()
{
    const QStyle* style = QApplication::style();
    QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

// "Mailing", also while selected.
QIcon rootIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
}

// The main window that hosts the tree; never created from here.
frmMain* mainWindow()
{
    auto* main = qobject_cast<frmMain*>(WindowRegistry::existing(frmMain::staticMetaObject.className()));
    if (!main)
        throw Failure(91, QStringLiteral("La finestra principale non esiste."));
    return main;
}

QString keyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}
}

frmGruppi::frmGruppi() : TREE(new GroupTree(this))
{
    setObjectName(QStringLiteral("frmGruppi"));
    setWindowTitle(QStringLiteral("Gruppi mailing"));
    setFont(QFont(QStringLiteral("Tahoma")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TREE);
    TREE->setObjectName(QStringLiteral("TREE"));
    TREE->setHeaderHidden(true);
    // Labels are edited only through the rename command.
    TREE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREE->setSelectionMode(QAbstractItemView::SingleSelection);
    // What the tree highlights is its current node (GroupTree); and the current node
    // is SelectedGroupNode, the group the grid shows and the commands act on: a node
    // made current is read (currentChanged), and one that cannot be read gives the
    // current node back.
    TREE->viewport()->setMouseTracking(true);
    TREE->viewport()->setAcceptDrops(true);
    TREE->viewport()->installEventFilter(this);
    connect(TREE, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { MainCommand::run(this, [&] { currentChanged(current); }); });
    // A click on the group shown reads it again; a click that made its group
    // current read it already.
    connect(TREE, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        MainCommand::run(this, [&] {
            if (item == TREE->currentItem() && keyOf(item) == m_pressCurrentKey)
                nodeClick(item);
        });
    });
    // A collapsed node takes the selection of a group it hides.
    connect(TREE, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { Guard::handler([&] { collapsed(item); }); });
    connect(TREE, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { MainCommand::run(this, [&] { afterLabelEdit(item); }); });
}

QTreeWidgetItem* frmGruppi::addNode(QTreeWidgetItem* parent, qint64 id, const QString& nome)
{
    const QSignalBlocker quiet(TREE);
    auto* item = new QTreeWidgetItem(parent, {nome});
    item->setData(0, KeyRole, GroupNodeKey::of(id));
    item->setData(0, SavedTextRole, nome);
    item->setIcon(0, groupIcon());
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

void frmGruppi::readRootGroups()
{
    const QSignalBlocker quiet(TREE);
    TREE->clear();
    m_dropHighlight = nullptr;
    const QList<GroupRecord> groups = RecipientStore::childGroups(0);
    auto* root = new QTreeWidgetItem(TREE, {QStringLiteral("Database Mailing")});
    root->setData(0, KeyRole, GroupNodeKey::of(0));
    root->setData(0, LoadedRole, true);
    root->setIcon(0, rootIcon());
    for (const GroupRecord& group : groups)
        addNode(root, group.id, group.nome);
    root->setExpanded(true);
}

void frmGruppi::CaricaGruppiINI()
{
    // Each pass either reads the groups or switches to a file the user chose; a
    // file that still cannot be read asks again.
    for (;;) {
        try {
            readRootGroups();
            break;
        } catch (const Failure& failure) {
            qCWarning(CORVENA_MAINWINDOW) << "The groups cannot be read:" << failure.number() << failure.description();
            recover(failure.description());
        }
    }
    // The selected group is found again by its key. A group the rebuilt tree does
    // not show (deleted, or a subgroup collapsed away) is no longer selected: the
    // commands must not act on a group the user cannot see.
    if (!node(SelectedGroupNode::key()))
        SelectedGroupNode::reset();
    showSelection();
}

void frmGruppi::showSelection()
{
    const QSignalBlocker quiet(TREE);
    QTreeWidgetItem* selected = node(SelectedGroupNode::key());
    for (QTreeWidgetItem* up = selected ? selected->parent() : nullptr; up; up = up->parent())
        up->setExpanded(true);
    TREE->setCurrentItem(selected);
}

void frmGruppi::recover(const QString& reason)
{
    frmMain* main = mainWindow();
    // The questions stand where the splash would cover them: it steps aside
    // while they are asked.
    const QPointer<QWidget> splash = WindowRegistry::existing(QStringLiteral("frmSplash"));
    if (splash)
        splash->hide();
    // A file that is there but cannot be read (locked by another program, damaged,
    // not a database) is not called missing: its reason is told.
    const QString problem = QFileInfo(bGlobal::DatabasePath).isFile()
                                ? QStringLiteral("Impossibile leggere il database: %1").arg(reason)
                                : QStringLiteral("Impossibile trovare il database.");
    MessageBox::show(main, problem + QStringLiteral("\nCaricare un'altro database prima di continuare."), kTitle,
                     MessageBox::Icon::Critical);
    QString path;
    Guard::discardFailure(CORVENA_MAINWINDOW, "asking for another database file", [&] {
        path = FileDialog::open(main, bVAR::MailingOpen, frmMain::DatabaseFilter, bImpostazioni::DataPath());
    });
    if (path.isEmpty()) {
        MessageBox::show(main,
                         QStringLiteral("Si è scelto di non continuare.\nImpossibile utilizzare il programma senza "
                                        "un Database valido."),
                         kTitle, MessageBox::Icon::Critical);
        throw ProgramEnd();
    }
    Pointer::setBusy(true);
    const bool switched = main->UseMailingList(path);
    Pointer::setBusy(false);
    if (!switched) {
        MessageBox::show(main, QStringLiteral("Formato file errato"), kTitle);
        throw ProgramEnd();
    }
    if (splash)
        splash->show();
}

QTreeWidgetItem* frmGruppi::node(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(TREE); *it; ++it) {
        if (keyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

void frmGruppi::LoadChildGroups(const QString& key)
{
    QTreeWidgetItem* item = node(key);
    const auto id = GroupNodeKey::idOf(key);
    if (!item || !id || item->data(0, LoadedRole).toBool())
        return;
    const QList<GroupRecord> groups = RecipientStore::childGroups(*id);
    for (const GroupRecord& group : groups) {
        if (!node(GroupNodeKey::of(group.id)))
            addNode(item, group.id, group.nome);
    }
    const QSignalBlocker quiet(TREE);
    item->setData(0, LoadedRole, true);
}

void frmGruppi::addGroupNode(const QString& parentKey, qint64 id, const QString& nome)
{
    QTreeWidgetItem* parent = node(parentKey);
    if (parent && !node(GroupNodeKey::of(id)))
        addNode(parent, id, nome);
}

void frmGruppi::removeNode(const QString& key)
{
    QTreeWidgetItem* item = node(key);
    for (QTreeWidgetItem* step = m_dropHighlight; step && item; step = step->parent()) {
        if (step == item)
            m_dropHighlight = nullptr;
    }
    {
        // The selection does not move to a neighbour on its own.
        const QSignalBlocker quiet(TREE);
        delete item;
    }
    showSelection();
}

void frmGruppi::moveNodeToRoot(const QString& key, const QString& nome)
{
    QTreeWidgetItem* item = node(key);
    QTreeWidgetItem* root = node(GroupNodeKey::of(0));
    const auto id = GroupNodeKey::idOf(key);
    if (!root || !id || *id == 0 || item == root)
        return;
    if (!item) {
        addNode(root, *id, nome);
        return;
    }
    if (item->parent() == root)
        return;
    {
        const QSignalBlocker quiet(TREE);
        item->parent()->removeChild(item);
        root->addChild(item);
    }
    showSelection();
}

void frmGruppi::StartLabelEdit()
{
    QTreeWidgetItem* item = node(SelectedGroupNode::key());
    if (item && keyOf(item) != GroupNodeKey::of(0))
        TREE->editItem(item);
}

void frmGruppi::nodeClick(QTreeWidgetItem* item)
{
    const QString key = keyOf(item);
    const auto id = GroupNodeKey::idOf(key);
    if (!id)
        return;
    setDropHighlight(nullptr);
    try {
        LoadChildGroups(key);
        showGroup(*id);
    } catch (const Failure&) {
        // The current row goes back to the group whose rows the grid shows.
        showSelection();
        throw;
    }
    CurrentNodeKey = key;
}

void frmGruppi::currentChanged(QTreeWidgetItem* current)
{
    if (current) {
        nodeClick(current);
        return;
    }
    SelectedGroupNode::reset();
    mainWindow()->ClearRecipientGrid();
}

void frmGruppi::collapsed(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* up = TREE->currentItem(); up; up = up->parent()) {
        if (up->parent() == item) {
            TREE->setCurrentItem(item);
            return;
        }
    }
}

void frmGruppi::showGroup(qint64 id)
{
    mainWindow()->Adodc->reload(id);
    SelectedGroupNode::set(id);
    showSelection();
}

void frmGruppi::afterLabelEdit(QTreeWidgetItem* item)
{
    // The node edited is the node whose text changed; the root is never editable.
    const auto id = GroupNodeKey::idOf(keyOf(item));
    const QString saved = item->data(0, SavedTextRole).toString();
    const QString text = item->text(0);
    if (!id || *id == 0 || text == saved)
        return;
    const QSignalBlocker quiet(TREE);
    if (text.isEmpty()) {
        item->setText(0, saved);
        return;
    }
    try {
        RecipientStore::renameGroup(*id, text);
    } catch (...) {
        item->setText(0, saved);
        throw;
    }
    item->setData(0, SavedTextRole, text);
}

void frmGruppi::showPopup()
{
    if (!SelectedGroupNode::isSet() || TREE->topLevelItemCount() == 0)
        return;
    const DockCommands& tools = mainWindow()->Dks->Commands();
    const bool root = SelectedGroupNode::id() == 0;
    tools.GetPopupMenu(root ? QStringLiteral("popMailingHead") : QStringLiteral("popMailing"))->ShowPopup();
}

void frmGruppi::dropRecipient(qint64 recipientId, QTreeWidgetItem* target)
{
    const auto group = GroupNodeKey::idOf(keyOf(target));
    if (!group)
        return;
    // The row is written first: a failed write leaves grid and selection as they were.
    RecipientStore::moveRecipient(recipientId, *group);
    showGroup(*group);
}

void frmGruppi::dropGroup(const QString& key, QTreeWidgetItem* target)
{
    const QString targetKey = keyOf(target);
    const auto parentId = GroupNodeKey::idOf(targetKey);
    if (!parentId)
        return;
    // The target's subgroups are read before the moved node joins them, so a later
    // click on the target does not show the moved group twice.
    LoadChildGroups(targetKey);
    DropTargetKey = targetKey;
    QTreeWidgetItem* item = node(key);
    const auto id = GroupNodeKey::idOf(key);
    if (!item || !id || *id == 0 || key == targetKey)
        return;
    for (const QTreeWidgetItem* step = target; step; step = step->parent()) {
        if (step == item)
            return; // a group cannot go inside itself
    }
    // The database first: the tree follows only what was written.
    RecipientStore::setGroupParent(*id, *parentId);
    {
        const QSignalBlocker quiet(TREE);
        item->parent()->removeChild(item);
        target->addChild(item);
        target->setExpanded(true);
    }
    // The moved group stays the one selected, and shown so.
    showSelection();
}

void frmGruppi::endPress()
{
    m_pressKey.clear();
    m_leftPress = false;
}

void frmGruppi::setDropHighlight(QTreeWidgetItem* item)
{
    if (item == m_dropHighlight)
        return;
    const QSignalBlocker quiet(TREE);
    if (m_dropHighlight)
        m_dropHighlight->setBackground(0, QBrush());
    m_dropHighlight = item;
    if (item) {
        QColor colour = TREE->palette().color(QPalette::Highlight);
        colour.setAlpha(90);
        item->setBackground(0, colour);
    }
}

bool frmGruppi::dragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (!DragData::recipientOf(move->mimeData()) && !DragData::groupOf(move->mimeData())) {
            move->ignore();
            return true;
        }
        setDropHighlight(TREE->itemAt(move->position().toPoint()));
        move->setDropAction(Qt::MoveAction);
        move->accept();
        return true;
    }
    case QEvent::DragLeave:
        setDropHighlight(nullptr);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setDropHighlight(nullptr);
        const auto recipient = DragData::recipientOf(drop->mimeData());
        const auto group = DragData::groupOf(drop->mimeData());
        if (!recipient && !group) {
            drop->ignore();
            return true;
        }
        QTreeWidgetItem* target = TREE->itemAt(drop->position().toPoint());
        MainCommand::run(this, [&] {
            if (recipient)
                dropRecipient(*recipient, target);
            else
                dropGroup(*group, target);
        });
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
        return true;
    }
    default:
        return false;
    }
}

bool frmGruppi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != TREE->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The right button opens the popup of the selected group; it moves no highlight.
        if (mouse->button() == Qt::RightButton)
            return true;
        if (mouse->button() == Qt::LeftButton) {
            m_pressPos = mouse->position().toPoint();
            m_pressKey = keyOf(TREE->itemAt(m_pressPos));
            m_pressCurrentKey = keyOf(TREE->currentItem());
            m_leftPress = true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            Guard::handler([this] { showPopup(); });
            return true;
        }
        // Another button let go during a left press leaves that press under way.
        if (mouse->button() == Qt::LeftButton)
            endPress();
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Guard::handler([] {
            DockTool* help = mainWindow()->Dks->Commands().GetStatic(QStringLiteral("stcHelp"));
            if (help->text() != u"Mailing List")
                help->setText(QStringLiteral("Mailing List"));
        });
        if (!(mouse->buttons() & Qt::LeftButton)) {
            // The button is up: a press whose release went elsewhere (a message
            // shown meanwhile took it) is over.
            endPress();
            return false;
        }
        // The moves of a left press are the tree's own: the press is a click or
        // the start of a group's drag. The view never sees them, so it never sweeps
        // the selection over the nodes passed, nor is it left sweeping once a drag
        // has taken the release: the next click is a plain click.
        if (!m_leftPress)
            return false;
        if (m_pressKey.isEmpty() || m_pressKey == GroupNodeKey::of(0) ||
            (mouse->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return true;
        QMimeData* data = DragData::group(std::exchange(m_pressKey, QString()));
        auto* drag = new QDrag(TREE);
        drag->setMimeData(data);
        // The release that ends the drag ends it inside exec and never reaches the
        // tree: the press ends here, however the drag ended.
        drag->exec(Qt::MoveAction);
        endPress();
        return true;
    }
    default:
        return dragEvent(event);
    }
}
