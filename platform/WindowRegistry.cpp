#include "WindowRegistry.h"

#include "LoadableWindow.h"
#include "OpenableWindow.h"
#include "PlatformLog.h"

QHash<QString, WindowRegistry::Factory>& WindowRegistry::factories()
{
    static QHash<QString, Factory> map;
    return map;
}

QHash<QString, QPointer<QWidget>>& WindowRegistry::windows()
{
    static QHash<QString, QPointer<QWidget>> map;
    return map;
}

void WindowRegistry::add(const QString& name, Factory factory)
{
    factories().insert(name, std::move(factory));
}

bool WindowRegistry::hasFactory(const QString& name)
{
    return factories().contains(name);
}

QWidget* WindowRegistry::existing(const QString& name)
{
    return windows().value(name).data();
}

QWidget* WindowRegistry::touch(const QString& name)
{
    if (QWidget* w = existing(name))
        return w;
    const auto factory = factories().find(name);
    if (factory == factories().end())
        return nullptr;
    QWidget* w = (*factory)();
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->hide();
    windows().insert(name, w);
    if (auto* loadable = dynamic_cast<LoadableWindow*>(w))
        loadable->load();
    return w;
}

void WindowRegistry::openOver(const QString& name, QWidget* owner)
{
    auto* window = dynamic_cast<OpenableWindow*>(touch(name));
    if (!window) {
        qCWarning(CORVENA_PLATFORM) << "no window to open by the name" << name;
        return;
    }
    window->openOver(owner);
}

void WindowRegistry::close(const QString& name)
{
    if (QWidget* w = windows().take(name).data()) {
        w->hide();
        delete w;
    }
}

void WindowRegistry::closeAll()
{
    const auto names = windows().keys();
    for (const QString& name : names)
        close(name);
}
