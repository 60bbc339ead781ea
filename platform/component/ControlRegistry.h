#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>

class QPluginLoader;
class QWidget;

// The control libraries of a folder, loaded once, and the controls they offer by ProgID.
class ControlRegistry {
public:
    explicit ControlRegistry(const QString& folder);
    ~ControlRegistry();

    // The registry of the program's own "controls" folder.
    static ControlRegistry& program();

    QStringList progIds() const;
    // The metadata the library declares for its controls.
    QJsonObject metaData(const QString& progId) const;
    // Throws Failure 429 when no library offers the ProgID or it cannot be loaded.
    QWidget* create(const QString& progId, QWidget* parent) const;

private:
    QHash<QString, std::shared_ptr<QPluginLoader>> m_loaders;
};
