// The DNS answer parser on replies from a server: the reply's answer count read
// from its header as the lookup does, the records parsed from the question on,
// and every name of the reply's first bytes read on its own.
#include "FuzzSupport.h"

#include "Failure.h"
#include "bMXQuery.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr int kHeaderSize = 12;
    const QByteArray reply = FuzzSupport::bytes(data, size);
    if (size >= kHeaderSize) {
        const quint16 answerCount = quint16(data[6] << 8 | data[7]);
        try {
            const QString best = bMXQuery::ParseMxAnswers(reply, kHeaderSize, answerCount);
            if (best != (bMXQuery::MxRecords.isEmpty() ? QString() : bMXQuery::MxRecords.first().Host))
                std::abort();
        } catch (const Failure&) {
        }
        // The records kept, even after a failure, are in ascending preference.
        for (qsizetype i = 1; i < bMXQuery::MxRecords.size(); ++i)
            if (bMXQuery::MxRecords.at(i - 1).Preference > bMXQuery::MxRecords.at(i).Preference)
                std::abort();
        if (bMXQuery::MxRecordCount != bMXQuery::MxRecords.size())
            std::abort();
    }
    for (int start = 0; start < int(size) && start < 64; ++start) {
        int position = start;
        QString name;
        try {
            bMXQuery::ReadDnsName(reply, position, name);
            if (position <= start || position > int(size) || name.size() > 255)
                std::abort();
        } catch (const Failure&) {
        }
    }
    return 0;
}
