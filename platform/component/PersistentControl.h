#pragma once
#include "PropertyBag.h"

#include <QString>
#include <QtPlugin>

// A control whose values are kept in its host window's stored definition. The host
// calls InitProperties on an instance it places anew, ReadProperties on one it
// creates from a stored definition, and WriteProperties when it saves the definition.
class PersistentControl {
public:
    struct ReadFailure {
        int number = 0;
        QString description;
    };

    virtual ~PersistentControl() = default;
    virtual void InitProperties() = 0;
    // Returns false when a stored value cannot be taken; the failure says why.
    virtual bool ReadProperties(const PropertyBag& bag, ReadFailure& failure) = 0;
    virtual void WriteProperties(PropertyBag& bag) const = 0;
};

#define PersistentControl_iid "org.corvena.PersistentControl/1.0"
Q_DECLARE_INTERFACE(PersistentControl, PersistentControl_iid)
