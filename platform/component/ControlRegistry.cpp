/*
 * Finds the control libraries in a folder and creates controls from them by ProgID. The
 * constructor reads each library's plugin metadata and maps every ProgID it lists to that
 * library's loader. create loads the library through the loader and asks its ControlFactory for
 * the widget.
 */
#include "ControlRegistry.h"

#include "ControlFactory.h"
#include "Failure.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QJsonArray>
#include <QPluginLoader>
#include <QWidget>

namespace {
constexpr int kCannotCreateObject = 429;
}

ControlRegistry::ControlRegistry(const QString& folder)
{
    const QDir dir(folder);
    // Only *.so files are read, in name order. When two libraries list the same ProgID, the one
    // later by name wins, because insert replaces the earlier loader.
    const QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // One loader is shared by all the ProgIDs of its library.
        auto loader = std::make_shared<QPluginLoader>(dir.absoluteFilePath(file));
        const QJsonObject meta = loader->metaData().value(u"MetaData").toObject();
        // Libraries built for another interface are skipped.
        if (loader->metaData().value(u"IID").toString() != QLatin1String(ControlFactory_iid))
            continue;
        const QJsonArray ids = meta.value(u"ProgIDs").toArray();
        for (const auto& id : ids)
            m_loaders.insert(id.toString(), loader);
    }
}

ControlRegistry::~ControlRegistry() = default;

ControlRegistry& ControlRegistry::program()
{
    // Built on first use and kept for the program's lifetime.
    static ControlRegistry registry(ProgramFolder::path() + QStringLiteral("/controls"));
    return registry;
}

QStringList ControlRegistry::progIds() const
{
    // Sorted because QHash keys come in no fixed order.
    QStringList ids = m_loaders.keys();
    ids.sort();
    return ids;
}

QJsonObject ControlRegistry::metaData(const QString& progId) const
{
    const auto loader = m_loaders.value(progId);
    return loader ? loader->metaData().value(u"MetaData").toObject() : QJsonObject();
}

QWidget* ControlRegistry::create(const QString& progId, QWidget* parent) const
{
    const auto loader = m_loaders.value(progId);
    if (!loader)
        throw Failure(kCannotCreateObject, QStringLiteral("ActiveX component can't create object: %1").arg(progId));
    // instance() loads the library when needed. A failed load, or a plugin without the
    // ControlFactory interface, leaves factory null and ends in the 429 below with the loader's
    // error text.
    auto* factory = qobject_cast<ControlFactory*>(loader->instance());
    QWidget* control = factory ? factory->create(progId, parent) : nullptr;
    if (!control)
        throw Failure(kCannotCreateObject,
                      QStringLiteral("Cannot create %1: %2").arg(progId, loader->errorString()));
    return control;
}
