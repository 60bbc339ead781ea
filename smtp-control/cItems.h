#pragma once
#include "cItem.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

// The attachment list of the control: items at positions 1 to Count, in the order added.
// Item and Remove take a position from 1 to Count; any other position is refused and
// leaves the list unchanged (Item gives no item, Remove returns false).
//
// Lists and items are shared: each lives as long as a reference to it exists (a control's
// or a list's, or one a caller got and keeps). A reference is a QSharedPointer, and so is
// the value that a call through the component layer returns for them: a caller that keeps
// that value keeps the object alive.
class cItems : public QObject {
    Q_OBJECT
    Q_CLASSINFO("dispid:Item", "0")
    Q_CLASSINFO("dispid:Count", "1745027072")
    Q_CLASSINFO("dispid:Add", "1610809347")
    Q_CLASSINFO("dispid:Remove", "1610809348")
    Q_CLASSINFO("dispid:Clear", "1610809349")
    Q_PROPERTY(int Count READ Count)
public:
    // A new list, shared from the start.
    static QSharedPointer<cItems> create();

    Q_INVOKABLE void Add(const QString& xPathFile, const QString& xNameFile);
    // The stored item itself: changing it changes the list's entry.
    Q_INVOKABLE QSharedPointer<cItem> Item(int Index) const;
    Q_INVOKABLE bool Remove(int Index);
    Q_INVOKABLE void Clear();
    int Count() const { return int(m_items.size()); }

private:
    cItems();

    QList<QSharedPointer<cItem>> m_items;
};
