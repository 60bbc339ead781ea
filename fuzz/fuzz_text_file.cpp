// The reading of the program's own text files on bytes it did not write: the
// decoding (UTF-8 or Windows-1252), the line splitting, and the bit text of the
// account file "Account.imp", read through the account store.
#include "FuzzSupport.h"

#include "AccountStore.h"
#include "SecretStore.h"
#include "TextFile.h"
#include "bBinary.h"

#include <cstdlib>

namespace {
// A secret store that never answers: the account file is then read and never rewritten.
class SilentSecrets : public SecretStore {
public:
    Result read(const QString&, QString&) override { return Result::Failed; }
    Result readUnprompted(const QString&, QString&) override { return Result::Failed; }
    Result write(const QString&, const QString&) override { return Result::Failed; }
    Result writeUnprompted(const QString&, const QString&) override { return Result::Failed; }
    Result remove(const QString&) override { return Result::Failed; }
};
SilentSecrets* secrets = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    secrets = new SilentSecrets;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QStringList lines = TextFile::splitLines(TextFile::decode(input));
    for (const QString& line : lines) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();
        TextFile::trimSpaces(line);
        bBinary::FromBitText(line);
    }

    const QString path = FuzzSupport::home() + QStringLiteral("Account.imp");
    FuzzSupport::writeFile(path, input);
    AccountStore store(path, *secrets);
    store.load();
    store.listTexts();
    return 0;
}
