#pragma once
#include "ControlFactory.h"

#include <QObject>

// The entry point of the SMTP control library.
class QuilletPlugin : public QObject, public ControlFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ControlFactory_iid FILE "quillet.json")
    Q_INTERFACES(ControlFactory)
public:
    QWidget* create(const QString& progId, QWidget* parent) override;
};
