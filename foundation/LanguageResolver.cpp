/*
 * Turns a language key into a setter for one text property. resolve first reaches the key's window
 * by name through WindowRegistry, creating it when a factory exists. It then dispatches on the
 * key's target: titles, controls and tabs are handled here, while docking-frame and property-grid
 * keys go to resolvers that other code installs with setDockingResolver and setGridResolver. The
 * widget setters built here hold guarded pointers, so they do nothing once their object is
 * destroyed. apply resolves the key anew on each call.
 */
#include "LanguageResolver.h"

#include "Failure.h"
#include "FoundationLog.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTextDocument>

namespace {
LanguageResolver::ComponentResolver& dockingResolver()
{
    // A function-local static exists from its first use, whatever order static objects are set up
    // in; an empty function means nothing is connected.
    static LanguageResolver::ComponentResolver resolver;
    return resolver;
}

LanguageResolver::ComponentResolver& gridResolver()
{
    static LanguageResolver::ComponentResolver resolver;
    return resolver;
}

using Outcome = LanguageResolver::Outcome;
using P = LanguageKey::Property;

// The window of the key, created and loaded when it does not exist yet.
QWidget* windowOf(const LanguageKey& key)
{
    if (QWidget* w = WindowRegistry::existing(key.object))
        return w;
    // Without a factory the name cannot be built, so the key reports WindowNotBuilt.
    if (!WindowRegistry::hasFactory(key.object))
        return nullptr;
    try {
        return WindowRegistry::touch(key.object);
    } catch (const Failure& failure) {
        // The load failed; the window stays registered and takes its texts.
        qCWarning(CORVENA_FOUNDATION) << "the load of" << key.object << "failed:" << failure.number()
                                      << failure.description();
        // Returns whatever the registry holds after the failed load, which may be nullptr.
        return WindowRegistry::existing(key.object);
    }
}

LanguageResolver::Target controlTarget(QWidget* window, const LanguageKey& key)
{
    // findChild searches all descendants, so the first object with that name anywhere below the
    // window is used.
    QObject* found = window->findChild<QObject*>(key.name);
    if (!found)
        return LanguageResolver::missing(Outcome::TargetMissing, QStringLiteral("no control named ") + key.name);
    QPointer<QObject> object(found);
    // Text keys reach only line edits; any other control under a Text key is reported as missing.
    if (key.property == P::Text) {
        if (qobject_cast<QLineEdit*>(found))
            return LanguageResolver::resolved([object](const QString& text) {
                if (auto* edit = qobject_cast<QLineEdit*>(object.data()))
                    edit->setText(text);
            });
        return LanguageResolver::missing(Outcome::TargetMissing, key.name + QStringLiteral(" is not a text box"));
    }
    // The type decides here whether the key resolves at all, and is checked again inside the
    // setter through the guarded pointer.
    if (qobject_cast<QLabel*>(found) || qobject_cast<QAbstractButton*>(found) || qobject_cast<QAction*>(found)
        || qobject_cast<QGroupBox*>(found) || qobject_cast<QMenu*>(found)) {
        return LanguageResolver::resolved([object](const QString& text) {
            if (auto* label = qobject_cast<QLabel*>(object.data())) {
                // Plain text, so a caption containing markup characters shows them literally.
                label->setTextFormat(Qt::PlainText);
                label->setText(text);
            } else if (auto* button = qobject_cast<QAbstractButton*>(object.data())) {
                button->setText(text);
            } else if (auto* action = qobject_cast<QAction*>(object.data())) {
                action->setText(text);
            } else if (auto* group = qobject_cast<QGroupBox*>(object.data())) {
                group->setTitle(text);
            } else if (auto* menu = qobject_cast<QMenu*>(object.data())) {
                menu->setTitle(text);
            }
        });
    }
    return LanguageResolver::missing(Outcome::TargetMissing, key.name + QStringLiteral(" has no caption"));
}

LanguageResolver::Target tabTarget(QWidget* window, const LanguageKey& key)
{
    auto* found = window->findChild<QTabBar*>(key.component);
    if (!found)
        return LanguageResolver::missing(Outcome::TargetMissing, QStringLiteral("no tab strip named ") + key.component);
    // The index is checked against the tab count when the key is resolved, and the setter keeps
    // that index.
    if (key.index < 0 || key.index >= found->count())
        return LanguageResolver::missing(Outcome::TargetMissing, QStringLiteral("no tab %1").arg(key.index));
    QPointer<QTabBar> tabs(found);
    const int index = key.index;
    if (key.property == P::TabToolTip)
        return LanguageResolver::resolved([tabs, index](const QString& text) {
            if (tabs)
                tabs->setTabToolTip(index, LanguageResolver::plainToolTip(text));
        });
    return LanguageResolver::resolved([tabs, index](const QString& text) {
        if (tabs)
            tabs->setTabText(index, text);
    });
}

LanguageResolver::Target componentTarget(const LanguageResolver::ComponentResolver& resolver, QWidget* window,
                                         const LanguageKey& key)
{
    // An empty resolver means the component's owner has not connected one, which is reported as
    // ComponentNotBuilt rather than TargetMissing.
    if (!resolver)
        return LanguageResolver::missing(Outcome::ComponentNotBuilt,
                                         QStringLiteral("no connection to ") + key.component);
    return resolver(window, key);
}
}

LanguageResolver::Target LanguageResolver::resolved(std::function<void(const QString&)> set)
{
    return {Outcome::Resolved, std::move(set), {}};
}

LanguageResolver::Target LanguageResolver::missing(Outcome outcome, const QString& reason)
{
    return {outcome, {}, reason};
}

QString LanguageResolver::plainToolTip(const QString& text)
{
    // Plain text passes unchanged. Text that Qt would take for rich text is escaped and wrapped in
    // a paragraph with preserved white space, so tags show literally and spaces and line breaks
    // stay as written.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

void LanguageResolver::setDockingResolver(ComponentResolver resolver)
{
    dockingResolver() = std::move(resolver);
}

void LanguageResolver::setGridResolver(ComponentResolver resolver)
{
    gridResolver() = std::move(resolver);
}

LanguageResolver::Target LanguageResolver::resolve(const LanguageKey& key)
{
    // Named texts need no window: the setter writes straight into the variable that the key's row
    // points to.
    if (key.target == LanguageKey::Target::NamedText) {
        QString* variable = key.namedText;
        return resolved([variable](const QString& text) { *variable = text; });
    }
    QWidget* window = windowOf(key);
    if (!window)
        return missing(Outcome::WindowNotBuilt, key.object + QStringLiteral(" is not built yet"));
    switch (key.target) {
    case LanguageKey::Target::Window: {
        QPointer<QWidget> w(window);
        return resolved([w](const QString& text) {
            if (w)
                w->setWindowTitle(text);
        });
    }
    case LanguageKey::Target::Control:
        return controlTarget(window, key);
    case LanguageKey::Target::Tab:
        return tabTarget(window, key);
    case LanguageKey::Target::GridItem:
        return componentTarget(gridResolver(), window, key);
    // Every other target (tools, popup menus, combo boxes, custom popups, edits, statics and dock
    // panes) goes to the docking resolver.
    default:
        return componentTarget(dockingResolver(), window, key);
    }
}

bool LanguageResolver::apply(const LanguageKey& key, const QString& text)
{
    const Target target = resolve(key);
    // An unresolved key leaves its target untouched; the reason is dropped here and is available
    // only through resolve.
    if (target.outcome != Outcome::Resolved)
        return false;
    target.set(text);
    return true;
}
