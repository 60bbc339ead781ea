// The text import's reading of a delimited text file it did not write. The first
// byte gives the separator's length (0 to 3), the next bytes the separator, the
// next 19 the field number of each slot (0 to 18), the rest the file.
#include "FuzzSupport.h"

#include "Failure.h"
#include "TextImportReader.h"

#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t separatorLength = size == 0 ? 0 : data[0] % 4;
    const std::size_t head = 1 + separatorLength + FieldSlots::Count;
    if (size < head)
        return 0;
    const QString separator = QString::fromLatin1(reinterpret_cast<const char*>(data + 1), qsizetype(separatorLength));
    TextImportReader::Columns columns{};
    for (int slot = 0; slot < FieldSlots::Count; ++slot)
        columns[slot] = data[1 + separatorLength + slot] % 19;

    const QString path = FuzzSupport::home() + QStringLiteral("import.txt");
    const QByteArray file = FuzzSupport::bytes(data + head, size - head);
    FuzzSupport::writeFile(path, file);
    // The reader refuses a file in UTF-16, and the import tells the user so; it
    // refuses nothing else of a file it can open.
    std::optional<TextImportReader> reader;
    try {
        reader.emplace(path, separator);
    } catch (const Failure&) {
        if (!file.startsWith("\xFF\xFE") && !file.startsWith("\xFE\xFF"))
            std::abort();
        return 0;
    }
    while (reader->nextLine()) {
        const TextImportFields& fields = reader->fields();
        if (fields.count() < 1 || fields.count() > TextImportFields::Count)
            std::abort();
        reader->values(columns);
    }
    return 0;
}
