#include "frmGruppi.h"

#include "DockingFrame.h"
#include "Guard.h"
#include "GroupNodeKey.h"
#include "RecipientStore.h"
#include "SelectedGroupNode.h"
#include "WindowRegistry.h"
#include "frmMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int LoadedRole = Qt::UserRole + 1;
constexpr int SavedTextRole = Qt::UserRole + 2;

QIcon groupIcon()
{
    const QStyle* style = QApplication::style();
    QIcon icon = style->standardIcon(QStyle::SP_DirClosedIcon);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

frmMain* mainWindow()
{
    return WindowRegistry::get<frmMain>();
}
}

frmGruppi::frmGruppi() : TREE(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("frmGruppi"));
    setWindowTitle(QStringLiteral("Gruppi mailing"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TREE);
    TREE->setObjectName(QStringLiteral("TREE"));
    TREE->setHeaderHidden(true);
    TREE->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREE->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TREE, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { Guard::handler([&] { nodeClick(item); }); });
    connect(TREE, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { Guard::handler([&] { afterLabelEdit(item); }); });
    connect(TREE, &QWidget::customContextMenuRequested, this, [this] { Guard::handler([&] { showPopup(); }); });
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

void frmGruppi::CaricaGruppiINI()
{
    TREE->clear();
    const QList<GroupRecord> groups = RecipientStore::childGroups(0);
    auto* root = new QTreeWidgetItem(TREE, {QStringLiteral("Database Mailing")});
    root->setData(0, KeyRole, GroupNodeKey::of(0));
    root->setData(0, LoadedRole, true);
    root->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon));
    for (const GroupRecord& group : groups)
        addNode(root, group.id, group.nome);
    root->setExpanded(true);
    if (const auto selected = SelectedGroupNode::id(); selected && !RecipientStore::groupExists(*selected))
        SelectedGroupNode::reset();
    if (QTreeWidgetItem* selected = node(SelectedGroupNode::key()))
        TREE->setCurrentItem(selected);
}

QTreeWidgetItem* frmGruppi::node(const QString& key) const
{
    if (key.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(TREE); *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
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
    delete node(key);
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
    item->parent()->removeChild(item);
    root->addChild(item);
}

void frmGruppi::StartLabelEdit()
{
    QTreeWidgetItem* item = node(SelectedGroupNode::key());
    if (item && item->data(0, KeyRole).toString() != GroupNodeKey::of(0))
        TREE->editItem(item);
}

void frmGruppi::nodeClick(QTreeWidgetItem* item)
{
    const QString key = item->data(0, KeyRole).toString();
    const auto id = GroupNodeKey::idOf(key);
    if (!id)
        return;
    CurrentNodeKey = key;
    SelectedGroupNode::set(*id);
    LoadChildGroups(key);
    mainWindow()->ReloadRecipientGrid();
}

void frmGruppi::afterLabelEdit(QTreeWidgetItem* item)
{
    const auto id = GroupNodeKey::idOf(item->data(0, KeyRole).toString());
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
