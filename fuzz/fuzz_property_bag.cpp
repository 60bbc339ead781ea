// Property bag files and the controls' reading of their stored values: a bag
// file the program did not write, loaded, then read by the SMTP control and the
// progress bar as a host window's stored definition would be.
#include "FuzzSupport.h"

#include "PropertyBag.h"
#include "Quillet.h"
#include "Velbar.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzSupport::home() + QStringLiteral("control.bag");
    FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size));
    PropertyBag bag;
    bag.load(path);
    PersistentControl::ReadFailure failure;
    Quillet quillet;
    quillet.ReadProperties(bag, failure);
    PropertyBag quilletBack;
    quillet.WriteProperties(quilletBack);
    Velbar velbar;
    velbar.ReadProperties(bag, failure);
    PropertyBag velbarBack;
    velbar.WriteProperties(velbarBack);
    velbar.resize(120, 24);
    velbar.grab();
    return 0;
}
