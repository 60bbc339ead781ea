// mxquery DOMAIN: runs the program's MX lookup for a domain and prints the preferred
// mail exchanger on the first line, then each MX record ("preference host") in the
// order the lookup sorted them. A failure prints its text and ends with status 1.
#include "Failure.h"
#include "bMXQuery.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mxquery DOMAIN\n");
        return 2;
    }
    try {
        bMXQuery::MXQuery(QString::fromLocal8Bit(argv[1]));
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.description().toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", bMXQuery::BestMxHost.toLocal8Bit().constData());
    for (const bMXQuery::MxRecord& record : bMXQuery::MxRecords)
        std::printf("%u %s\n", unsigned(record.Preference), record.Host.toLocal8Bit().constData());
    return 0;
}
