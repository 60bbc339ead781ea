#include "cItems.h"

void cItems::Add(const QString& xPathFile, const QString& xNameFile)
{
    auto* item = new cItem(this);
    item->setNameFile(xNameFile);
    item->setPathFile(xPathFile);
    m_items.append(item);
}

cItem* cItems::Item(int Index) const
{
    if (Index < 1 || Index > Count())
        return nullptr;
    return m_items.at(Index - 1);
}

bool cItems::Remove(int Index)
{
    if (Index < 1 || Index > Count())
        return false;
    // A caller may still hold the item it got from Item: it goes when the event loop next runs.
    m_items.takeAt(Index - 1)->deleteLater();
    return true;
}

void cItems::Clear()
{
    for (int i = Count(); i >= 1; --i)
        Remove(i);
}
