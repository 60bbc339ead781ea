#include "cItems.h"

namespace {
// A reference read through the component layer also reads as the plain object pointer.
template <typename T> void registerPlainPointer()
{
    const QMetaType shared = QMetaType::fromType<QSharedPointer<T>>();
    const QMetaType plain = QMetaType::fromType<T*>();
    if (!QMetaType::hasRegisteredConverterFunction(shared, plain))
        QMetaType::registerConverter<QSharedPointer<T>, T*>([](const QSharedPointer<T>& p) { return p.data(); });
}
}

cItems::cItems()
{
    static const bool registered = [] {
        registerPlainPointer<cItems>();
        registerPlainPointer<cItem>();
        return true;
    }();
    Q_UNUSED(registered);
}

QSharedPointer<cItems> cItems::create()
{
    return QSharedPointer<cItems>(new cItems);
}

void cItems::Add(const QString& xPathFile, const QString& xNameFile)
{
    QSharedPointer<cItem> item(new cItem);
    item->setNameFile(xNameFile);
    item->setPathFile(xPathFile);
    m_items.append(item);
}

QSharedPointer<cItem> cItems::Item(int Index) const
{
    if (Index < 1 || Index > Count())
        return {};
    return m_items.at(Index - 1);
}

bool cItems::Remove(int Index)
{
    if (Index < 1 || Index > Count())
        return false;
    // The list lets go of its reference; a caller that keeps one keeps the item.
    m_items.removeAt(Index - 1);
    return true;
}

void cItems::Clear()
{
    for (int i = Count(); i >= 1; --i)
        Remove(i);
}
