#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

class QTreeWidgetItem;

// One item of a property grid, found by its key: a caption, a description shown as
// its help text, a kind and a value. The value is a text for text, number and file
// items, a bool for Boolean items, a 0x00BBGGRR colour value for colour items, and
// an invalid QVariant when the item holds no value. Group headers hold none.
class PropertyItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Description READ description WRITE setDescription)
    Q_PROPERTY(QVariant Value READ value WRITE setValue)
public:
    enum class Kind { Header, Text, Number, Colour, File, Boolean };

    PropertyItem(const QString& key, Kind kind, QTreeWidgetItem* row, QObject* parent);

    const QString& key() const { return m_key; }
    Kind kind() const { return m_kind; }
    QTreeWidgetItem* row() const { return m_row; }

    QString caption() const;
    void setCaption(const QString& caption);
    QString description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }

    QVariant value() const { return m_value; }
    // Takes the value in the item's own type: a Boolean item takes a bool or the
    // texts "True"/"False", a colour item a number, the others a text; an invalid
    // value empties the item. Throws Failure 13 for a value the kind cannot hold.
    void setValue(const QVariant& value);
    // The value as text: "True"/"False" for a Boolean item, "#RRGGBB" for a colour,
    // empty for no value.
    QString valueText() const;

    // Shows the value in the item's row again.
    void refresh();

private:
    QString m_key;
    Kind m_kind;
    QTreeWidgetItem* m_row;
    QString m_description;
    QVariant m_value;
};
