#pragma once
#include "RecipientRecord.h"

#include <QAbstractTableModel>
#include <QList>
#include <optional>

// The rows the main window's grid shows: the recipients of one group, read from
// the database in use, in the columns of tb_destinatari (id, id_grp, the 19 text
// fields, sel). It keeps the group of its last reload, so a refresh reads the
// same group again. Headers: "Send", "Email" and the field labels of the language.
class RecipientGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int IdColumn = 0;
    static constexpr int GroupColumn = 1;
    static constexpr int FirstTextColumn = 2;
    static constexpr int SelColumn = FirstTextColumn + RecipientRecord::TextCount;
    static constexpr int ColumnCount = SelColumn + 1;
    static constexpr int EmailColumn = FirstTextColumn + RecipientRecord::Email;

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the group's rows; throws Failure, leaving the rows and the group shown.
    void reload(qint64 groupId);
    // Reads the group of the last reload again; an empty grid stays empty.
    void refresh();
    // No rows and no group.
    void clear();
    std::optional<qint64> groupId() const { return m_group; }
    const RecipientRecord& recipient(int row) const { return m_rows.at(row); }
    void removeRecipientRow(int row);
    // Ticks or unticks the row's recipient: the database first, the row only when
    // the write succeeded (a Failure leaves the row as it was).
    void toggleSel(int row);
    // Shows new values in a row without reading the group again (the row keeps
    // its place).
    void rewriteRow(int row, const RecipientRecord& record);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The rows were read again (the grid lays its columns out after each).
    void refreshed();

private:
    std::optional<qint64> m_group;
    QList<RecipientRecord> m_rows;
};
