#pragma once
#include <QString>
#include <QtPlugin>

class QWidget;

// The entry point of a control library. Its plugin metadata names the controls it
// creates ("ProgIDs") and their identifiers. A control keeps its dispatch ids as
// class information entries "dispid:<Name>" = "<id>" and reports each property
// assignment with a signal propertyChanged(QString).
class ControlFactory {
public:
    virtual ~ControlFactory() = default;
    virtual QWidget* create(const QString& progId, QWidget* parent) = 0;
};

#define ControlFactory_iid "org.corvena.ControlFactory/1.0"
Q_DECLARE_INTERFACE(ControlFactory, ControlFactory_iid)
