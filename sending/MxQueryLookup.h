#pragma once
#include "MxLookup.h"

// The exchanger lookup of direct delivery through bMXQuery: a failed lookup leaves
// BestMxHost as it stands (empty unless a record was read), which is the result.
class MxQueryLookup : public MxLookup {
public:
    QString bestHost(const QString& domain) override;
};
