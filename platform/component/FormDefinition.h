#pragma once
#include <QList>
#include <QMap>
#include <QString>

class ControlRegistry;
class QWidget;

// The stored definition of a host window: the control instances it holds, each
// created by its ProgID and given its stored values from its own property-bag file.
// A window's definition is the folder forms/<window>/ beside the program: its file
// "form.json" lists the instances ({"controls": [{"name": ..., "progId": ...}]}) and
// "<name>.bag" holds the stored values of each (a missing bag means all defaults).
class FormDefinition {
public:
    struct Instance {
        QString name;
        QString progId;
    };

    explicit FormDefinition(QString folder);
    // The definition of a window of the program.
    static FormDefinition ofWindow(const QString& windowName);

    // The instances in their stored order. Throws Failure when the list cannot be read.
    QList<Instance> instances() const;
    // Creates every instance as a child of `window`, named after it, and loads its stored
    // values. Throws Failure, naming the file, when a control cannot be created or its
    // values not read; then none of the controls stays.
    QMap<QString, QWidget*> createControls(QWidget* window, const ControlRegistry& registry) const;
    QString bagPath(const QString& instanceName) const;
    // The file that lists the instances.
    QString listPath() const;

private:
    QString m_folder;
};
