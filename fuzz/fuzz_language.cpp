// The language loader on a language file and a language choice it did not write:
// the first line of the input becomes "LANGz.lng", the rest "LANG.lng"; both go
// through the loader exactly as at the program's start.
#include "FuzzSupport.h"

#include "LanguageFile.h"
#include "LanguageMenu.h"
#include "bImpostazioni.h"
#include "bLANG.h"

#include <cstdlib>

namespace {
class MemoryMenu : public LanguageMenu {
public:
    void clear() override { entries.clear(); }
    void append(const QString& text) override { entries.append(text); }
    QString pickedText() const override { return entries.value(0); }
    void setMenuCaption(const QString& caption) override { this->caption = caption; }
    QStringList entries;
    QString caption;
};
MemoryMenu* menu = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, true);
    menu = new MemoryMenu;
    bLANG::setMenu(menu);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf('\n');
    FuzzSupport::writeFile(bImpostazioni::AppPath() + QStringLiteral("LANGz.lng"), end < 0 ? input : input.left(end + 1));
    FuzzSupport::writeFile(bImpostazioni::AppPath() + QStringLiteral("LANG.lng"), end < 0 ? QByteArray() : input.mid(end + 1));
    bLANG::ApplyLanguage();
    // The menu shows one entry per declared language, exactly one of them current.
    if (menu->entries.size() != bLANG::LanguageCount)
        std::abort();
    if (bLANG::LanguageCount > 0 && (bLANG::CurrentLanguage < 1 || bLANG::CurrentLanguage > bLANG::LanguageCount))
        std::abort();
    return 0;
}
