#include "RecipientGridModel.h"

#include "RecipientFieldLabels.h"
#include "RecipientStore.h"

void RecipientGridModel::reload(qint64 groupId)
{
    // The rows are read before the shown ones go: a group that cannot be read
    // leaves the grid with the rows, and the group, it showed.
    QList<RecipientRecord> rows = RecipientStore::groupRecipients(groupId);
    beginResetModel();
    m_group = groupId;
    m_rows = std::move(rows);
    endResetModel();
    emit refreshed();
}

void RecipientGridModel::refresh()
{
    if (m_group)
        reload(*m_group);
    else
        clear();
}

void RecipientGridModel::clear()
{
    beginResetModel();
    m_group.reset();
    m_rows.clear();
    endResetModel();
}

void RecipientGridModel::removeRecipientRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void RecipientGridModel::toggleSel(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    RecipientRecord& record = m_rows[row];
    RecipientStore::setRecipientSel(record.id, !record.sel);
    record.sel = !record.sel;
    const QModelIndex cell = index(row, SelColumn);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void RecipientGridModel::rewriteRow(int row, const RecipientRecord& record)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = record;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int RecipientGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecipientGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecipientGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecipientRecord& row = m_rows.at(index.row());
    const int column = index.column();
    if (column == SelColumn) {
        if (role == Qt::CheckStateRole)
            return row.sel ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    if (column == IdColumn)
        return row.id;
    if (column == GroupColumn)
        return row.idGrp;
    return row.text.at(size_t(column - FirstTextColumn));
}

QVariant RecipientGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == IdColumn)
        return QStringLiteral("id");
    if (section == GroupColumn)
        return QStringLiteral("id_grp");
    if (section == SelColumn)
        return QStringLiteral("Send");
    return RecipientFieldLabels::of(section - FirstTextColumn);
}
