#pragma once
#include <QString>

// Finds the mail exchanger of a domain for direct delivery.
class MxLookup {
public:
    virtual ~MxLookup() = default;
    // The preferred exchanger's host name; empty when none was found or the lookup
    // failed (a failure is never passed on).
    virtual QString bestHost(const QString& domain) = 0;
};
