#include "PropertiesList.h"

#include "ColorRef.h"
#include "Failure.h"
#include "FileDialog.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int ItemRole = Qt::UserRole;
constexpr int kCaptionWidth = 130; // the designed width of the captions' column

PropertyItem* itemAt(const QModelIndex& index)
{
    return qobject_cast<PropertyItem*>(index.siblingAtColumn(0).data(ItemRole).value<QObject*>());
}

// Edits the value column: one line edit for every kind that has text, limited to
// the characters of its kind; a file item has a browse button in its box.
class ValueDelegate : public QStyledItemDelegate {
public:
    explicit ValueDelegate(PropertiesList* list) : QStyledItemDelegate(list), m_list(list) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        PropertyItem* item = itemAt(index);
        if (!item || index.column() != 1)
            return nullptr;
        auto* edit = new QLineEdit(parent);
        edit->setFont(m_list->editorFont());
        edit->setFrame(false);
        switch (item->kind()) {
        case PropertyItem::Kind::Header:
        case PropertyItem::Kind::Boolean:
            delete edit;
            return nullptr;
        case PropertyItem::Kind::Number:
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), edit));
            break;
        case PropertyItem::Kind::Colour:
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), edit));
            break;
        case PropertyItem::Kind::File: {
            QAction* browse =
                edit->addAction(m_list->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
            const QString caption = item->caption();
            QObject::connect(browse, &QAction::triggered, edit, [edit, caption] {
                const QString chosen = FileDialog::open(edit->window(), caption,
                                                        QStringLiteral("Tutti i file (*.*)|*.*|"), edit->text());
                if (!chosen.isEmpty())
                    edit->setText(chosen);
            });
            break;
        }
        case PropertyItem::Kind::Text:
            break;
        }
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (PropertyItem* item = itemAt(index))
            static_cast<QLineEdit*>(editor)->setText(item->valueText());
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        PropertyItem* item = itemAt(index);
        if (!item)
            return;
        const QString text = static_cast<QLineEdit*>(editor)->text();
        if (item->kind() != PropertyItem::Kind::Colour) {
            // An untouched empty box keeps "no value".
            if (!(text.isEmpty() && !item->value().isValid()))
                item->setValue(text);
            return;
        }
        if (text.isEmpty()) {
            item->setValue(QVariant());
            return;
        }
        const QString hex = text.startsWith(u'#') ? text.mid(1) : text;
        if (hex.size() == 6)
            item->setValue(ColorRef::fromQColor(QColor(u'#' + hex)));
    }

private:
    PropertiesList* m_list;
};

// The grid's rows as the keyboard meets them: an item's keys go to its value, so
// a key typed on the row opens the value's editor with that key (the whole value
// selected, so the typed text replaces it) and the space bar ticks a Boolean;
// Return opens the editor as F2 does (in the editor, it commits the value).
class ValueTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex value = currentIndex().siblingAtColumn(1);
        if (state() != EditingState && (value.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
            if (currentIndex().column() != 1)
                selectionModel()->setCurrentIndex(value, QItemSelectionModel::NoUpdate);
            if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                edit(value, EditKeyPressed, event))
                return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};
}

PropertiesList::PropertiesList(QWidget* parent)
    : QWidget(parent), m_tree(new ValueTree(this)), m_help(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_help);
    m_tree->setObjectName(QStringLiteral("properties"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->header()->setStretchLastSection(true);
    m_tree->header()->setMinimumSectionSize(0);
    m_tree->setColumnWidth(0, kCaptionWidth);
    m_tree->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    m_tree->setItemDelegate(new ValueDelegate(this)); // the captions have no editor
    m_tree->setAlternatingRowColors(false);
    m_tree->setUniformRowHeights(true);
    m_help->setObjectName(QStringLiteral("description"));
    m_help->setWordWrap(true);
    m_help->setTextFormat(Qt::RichText);
    m_help->setFrameShape(QFrame::StyledPanel);
    m_help->setMinimumHeight(fontMetrics().height() * 3 + 6);
    m_help->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_editorFont = font();

    connect(m_tree->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first) {
                if (first.column() == 0)
                    fitCaptions();
            });
    connect(m_tree->model(), &QAbstractItemModel::rowsInserted, this, [this] { fitCaptions(); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { showDescription(row); });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == 1)
            edit(itemOf(row));
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* row) { edit(itemOf(row)); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int column) {
        PropertyItem* item = itemOf(row);
        if (!item || column != 1 || item->kind() != PropertyItem::Kind::Boolean)
            return;
        const bool ticked = row->checkState(1) == Qt::Checked;
        if (!item->value().isValid() || item->value().toBool() != ticked)
            item->setValue(ticked);
    });
}

PropertyItem* PropertiesList::addHeader(const QString& key, const QString& caption, const QString& description)
{
    auto* row = new QTreeWidgetItem(m_tree, {caption});
    row->setFirstColumnSpanned(true);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QFont bold = row->font(0);
    bold.setBold(true);
    row->setFont(0, bold);
    row->setBackground(0, palette().button());
    row->setExpanded(true);
    auto* item = new PropertyItem(key, PropertyItem::Kind::Header, row, this);
    item->setDescription(description);
    row->setData(0, ItemRole, QVariant::fromValue<QObject*>(item));
    m_items << item;
    m_group = row;
    return item;
}

PropertyItem* PropertiesList::addItem(const QString& key, const QString& caption, PropertyItem::Kind kind,
                                      const QString& description)
{
    auto* row = m_group ? new QTreeWidgetItem(m_group, {caption}) : new QTreeWidgetItem(m_tree, {caption});
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    flags |= kind == PropertyItem::Kind::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    row->setFlags(flags);
    auto* item = new PropertyItem(key, kind, row, this);
    item->setDescription(description);
    row->setData(0, ItemRole, QVariant::fromValue<QObject*>(item));
    {
        const QSignalBlocker quiet(m_tree);
        item->refresh();
    }
    m_items << item;
    return item;
}

PropertyItem* PropertiesList::find(const QString& key) const
{
    for (PropertyItem* item : m_items) {
        if (item->key().compare(key, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

PropertyItem* PropertiesList::Item(const QString& key) const
{
    PropertyItem* item = find(key);
    if (!item)
        throw Failure(5, QStringLiteral("Elemento '%1' non trovato.").arg(key));
    return item;
}

void PropertiesList::Refresh(bool, bool)
{
    const QSignalBlocker quiet(m_tree);
    for (PropertyItem* item : m_items)
        item->refresh();
    showDescription(m_tree->currentItem());
    m_tree->viewport()->update();
}

void PropertiesList::edit(PropertyItem* item)
{
    if (!item || item->kind() == PropertyItem::Kind::Header || item->kind() == PropertyItem::Kind::Boolean)
        return;
    m_tree->setCurrentItem(item->row(), 1);
    m_tree->editItem(item->row(), 1);
}

PropertyItem* PropertiesList::itemOf(const QTreeWidgetItem* row) const
{
    return row ? qobject_cast<PropertyItem*>(row->data(0, ItemRole).value<QObject*>()) : nullptr;
}

void PropertiesList::fitCaptions()
{
    const QAbstractItemView* view = m_tree; // the tree's own measure, with its indentation
    m_tree->setColumnWidth(0, std::max(kCaptionWidth, view->sizeHintForColumn(0)));
}

void PropertiesList::showDescription(const QTreeWidgetItem* row)
{
    const PropertyItem* item = itemOf(row);
    if (!item) {
        m_help->clear();
        return;
    }
    m_help->setText(QStringLiteral("<b>%1</b><br>%2")
                        .arg(item->caption().toHtmlEscaped(), item->description().toHtmlEscaped()));
}
