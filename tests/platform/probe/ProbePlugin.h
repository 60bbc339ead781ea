/*
 * Offers the probe control as a Qt plugin implementing ControlFactory, with its metadata taken
 * from probe.json.
 */
#pragma once
#include "ControlFactory.h"

#include <QObject>

class ProbePlugin : public QObject, public ControlFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ControlFactory_iid FILE "probe.json")
    Q_INTERFACES(ControlFactory)
public:
    QWidget* create(const QString& progId, QWidget* parent) override;
};
