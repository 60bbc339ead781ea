/*
 * Reads a window's stored form and builds its controls. instances parses form.json into name and
 * ProgID pairs. createControls creates each one through the registry, then either initialises it
 * or loads its property bag, depending on whether a bag file exists. Any failure deletes the
 * controls made so far and rethrows, with the damaged-file message and the instance name attached.
 */
#include "FormDefinition.h"

#include "ControlRegistry.h"
#include "Failure.h"
#include "PersistentControl.h"
#include "ProgramFolder.h"
#include "RegularFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

namespace {
constexpr int kFileNotFound = 53;
constexpr int kBadFileFormat = 321;

QString damaged(const QString& path)
{
    // Every format failure uses this message naming the file, and createControls appends the
    // underlying description after ": ".
    return QStringLiteral("Il file %1 è danneggiato").arg(path);
}
}

FormDefinition::FormDefinition(QString folder) : m_folder(std::move(folder)) {}

FormDefinition FormDefinition::ofWindow(const QString& windowName)
{
    return FormDefinition(ProgramFolder::path() + QStringLiteral("/forms/") + windowName);
}

QString FormDefinition::bagPath(const QString& instanceName) const
{
    return m_folder + u'/' + instanceName + QStringLiteral(".bag");
}

QString FormDefinition::listPath() const
{
    return m_folder + QStringLiteral("/form.json");
}

QList<FormDefinition::Instance> FormDefinition::instances() const
{
    const QString path = listPath();
    QFile file;
    QString reason;
    // An unreadable list raises 53, with the reason RegularFile gives.
    if (!RegularFile::open(file, path, QIODevice::ReadOnly, &reason))
        throw Failure(kFileNotFound, QStringLiteral("Impossibile leggere il file %1: %2").arg(path, reason));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonValue controls = doc.object().value(u"controls");
    // A parse error and a missing or non-array "controls" both raise 321.
    if (error.error != QJsonParseError::NoError || !controls.isArray())
        throw Failure(kBadFileFormat, damaged(path));
    QList<Instance> result;
    for (const QJsonValue& entry : controls.toArray()) {
        // An entry that is not an object yields empty strings here, so it also fails the check
        // below.
        const Instance instance{entry[u"name"].toString(), entry[u"progId"].toString()};
        if (instance.name.isEmpty() || instance.progId.isEmpty())
            throw Failure(kBadFileFormat, damaged(path));
        result.append(instance);
    }
    return result;
}

QMap<QString, QWidget*> FormDefinition::createControls(QWidget* window, const ControlRegistry& registry) const
{
    QMap<QString, QWidget*> controls;
    try {
        for (const Instance& instance : instances()) {
            QWidget* control = nullptr;
            try {
                control = registry.create(instance.progId, window);
            } catch (const Failure& failure) {
                // Keeps the registry's failure number but names form.json, where the ProgID came
                // from, and attaches the instance name.
                throw Failure(failure.number(), damaged(listPath()) + QStringLiteral(": ") + failure.description(),
                              instance.name);
            }
            control->setObjectName(instance.name);
            // Once a control is in the map, the handler below deletes it if a later step fails.
            controls.insert(instance.name, control);
            // Only controls that implement PersistentControl have stored values; the others keep
            // whatever their constructor set.
            auto* persistent = qobject_cast<PersistentControl*>(control);
            if (!persistent)
                continue;
            const QString path = bagPath(instance.name);
            // Without a bag file, the control takes its defaults through InitProperties, the same
            // as one placed anew.
            if (!QFile::exists(path)) {
                persistent->InitProperties();
                continue;
            }
            PropertyBag bag;
            // A bag file that exists but cannot be read or parsed raises 321 naming the bag file.
            if (!bag.load(path))
                throw Failure(kBadFileFormat, damaged(path), instance.name);
            PersistentControl::ReadFailure failure;
            if (!persistent->ReadProperties(bag, failure))
                throw Failure(failure.number, damaged(path) + QStringLiteral(": ") + failure.description, instance.name);
        }
    } catch (const Failure&) {
        // No half-made window: the controls created before the failure go with it.
        qDeleteAll(controls);
        throw;
    }
    return controls;
}
