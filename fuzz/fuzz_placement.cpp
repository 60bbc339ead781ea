// Window placement and layout files the program did not write. The first byte
// picks the reader: even, the placement file of a window (data/<window>.imp);
// odd, the layout file of the main window's docking frame, built from its design.
#include "FuzzSupport.h"

#include "DockingFrame.h"
#include "MainDockDesign.h"
#include "bImpostazioni.h"

#include <QMainWindow>
#include <QWidget>

namespace {
QWidget* placed = nullptr;
QMainWindow* docked = nullptr;
DockingFrame* frame = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::start(argc, argv, true);
    placed = new QWidget;
    placed->setObjectName(QStringLiteral("frmFuzz"));
    docked = new QMainWindow;
    frame = new DockingFrame(docked);
    frame->setImages(MainDockDesign::images());
    frame->build(MainDockDesign::design());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = FuzzSupport::bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        FuzzSupport::writeFile(bImpostazioni::DataPath() + QStringLiteral("frmFuzz.imp"), input);
        bImpostazioni::LoadFormPlacement(placed);
    } else {
        const QString path = bImpostazioni::DataPath() + QStringLiteral("layout.lay");
        FuzzSupport::writeFile(path, input);
        frame->LoadLayout(path);
    }
    return 0;
}
