/*
 * Resolves a property-grid item key. It finds the grid child named by the key's component, then
 * the item named by the key, and returns either a setter for that item's caption or the reason it
 * could not be found.
 */
#include "GridLanguageTarget.h"

#include "PropertiesList.h"

#include <QPointer>

LanguageResolver::Target GridLanguageTarget::resolve(QWidget* window, const LanguageKey& key)
{
    auto* grid = window->findChild<PropertiesList*>(key.component);
    if (!grid)
        return LanguageResolver::missing(LanguageResolver::Outcome::ComponentNotBuilt,
                                         window->objectName() + QStringLiteral(" has no property grid"));
    PropertyItem* item = grid->find(key.name);
    if (!item)
        return LanguageResolver::missing(LanguageResolver::Outcome::TargetMissing,
                                         QStringLiteral("no grid item ") + key.name);
    // A guarded pointer, so a setter that runs after the item is gone does nothing.
    QPointer<PropertyItem> target(item);
    return LanguageResolver::resolved([target](const QString& text) {
        if (target)
            target->setCaption(text);
    });
}
