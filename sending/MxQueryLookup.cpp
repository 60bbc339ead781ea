#include "MxQueryLookup.h"

#include "Guard.h"
#include "SendingLog.h"
#include "bMXQuery.h"

QString MxQueryLookup::bestHost(const QString& domain)
{
    Guard::discardFailure(CORVENA_SENDING, "looking up the mail exchanger", [&domain] { bMXQuery::MXQuery(domain); });
    return bMXQuery::BestMxHost;
}
