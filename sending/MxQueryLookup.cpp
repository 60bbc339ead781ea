#include "MxQueryLookup.h"

#include "Guard.h"
#include "bMXQuery.h"

QString MxQueryLookup::bestHost(const QString& domain)
{
    Guard::skip([&domain] { bMXQuery::MXQuery(domain); });
    return bMXQuery::BestMxHost;
}
