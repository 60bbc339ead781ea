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

QList<FormDefinition::Instance> FormDefinition::instances() const
{
    const QString path = m_folder + QStringLiteral("/form.json");
    QFile file;
    QString reason;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly, &reason))
        throw Failure(kFileNotFound, QStringLiteral("File not found: %1 (%2)").arg(path, reason));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonValue controls = doc.object().value(u"controls");
    if (error.error != QJsonParseError::NoError || !controls.isArray())
        throw Failure(kBadFileFormat, QStringLiteral("Bad file format: %1").arg(path));
    QList<Instance> result;
    for (const QJsonValue& entry : controls.toArray()) {
        const Instance instance{entry[u"name"].toString(), entry[u"progId"].toString()};
        if (instance.name.isEmpty() || instance.progId.isEmpty())
            throw Failure(kBadFileFormat, QStringLiteral("Bad file format: %1").arg(path));
        result.append(instance);
    }
    return result;
}

QMap<QString, QWidget*> FormDefinition::createControls(QWidget* window, const ControlRegistry& registry) const
{
    QMap<QString, QWidget*> controls;
    for (const Instance& instance : instances()) {
        QWidget* control = registry.create(instance.progId, window);
        control->setObjectName(instance.name);
        controls.insert(instance.name, control);
        auto* persistent = qobject_cast<PersistentControl*>(control);
        if (!persistent)
            continue;
        const QString path = bagPath(instance.name);
        if (!QFile::exists(path)) {
            persistent->InitProperties();
            continue;
        }
        PropertyBag bag;
        if (!bag.load(path))
            throw Failure(kBadFileFormat, QStringLiteral("Bad file format: %1").arg(path), instance.name);
        PersistentControl::ReadFailure failure;
        if (!persistent->ReadProperties(bag, failure))
            throw Failure(failure.number, failure.description, instance.name);
    }
    return controls;
}
