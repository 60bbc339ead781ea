#pragma once
#include "PropertyItem.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QTreeWidget;

// A keyed property grid: captions on the left, values on the right, items grouped
// under group headers in the order they were added, and the description of the
// current item shown beneath. Text, number, colour and file values are edited in
// place: a click on the value, Return or F2 opens its editor, and typing on a
// row opens it with the typed text in place of the value. A Boolean value is a
// check box, ticked by a click or the space bar. Keys are matched ignoring case.
class PropertiesList : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesList(QWidget* parent = nullptr);

    // A group header; the items added after it stand under it.
    PropertyItem* addHeader(const QString& key, const QString& caption, const QString& description);
    PropertyItem* addItem(const QString& key, const QString& caption, PropertyItem::Kind kind,
                          const QString& description);

    // The item of a key; throws Failure 5 when the grid holds none.
    Q_INVOKABLE PropertyItem* Item(const QString& key) const;
    // The item of a key, or nullptr.
    PropertyItem* find(const QString& key) const;
    const QList<PropertyItem*>& items() const { return m_items; }

    // Shows every item's value again (after a batch of values was written).
    Q_INVOKABLE void Refresh(bool values = true, bool layout = true);

    // The font of the value editors (the list's own font is the widget's).
    void setEditorFont(const QFont& font) { m_editorFont = font; }
    const QFont& editorFont() const { return m_editorFont; }

    QTreeWidget* tree() const { return m_tree; }
    // Starts editing the value of an item (not of a header or a Boolean item).
    void edit(PropertyItem* item);

private:
    PropertyItem* itemOf(const QTreeWidgetItem* row) const;
    void showDescription(const QTreeWidgetItem* row);
    // The captions' column as wide as its longest caption, never below its design.
    void fitCaptions();

    QTreeWidget* m_tree;
    QLabel* m_help;
    QList<PropertyItem*> m_items;
    QTreeWidgetItem* m_group = nullptr;
    QFont m_editorFont;
};
