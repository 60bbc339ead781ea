#include "WindowCatalogue.h"
#include "WindowRegistry.h"
#include "bMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    WindowCatalogue::registerAll();
    int exitCode = 0;
    if (bMain::Main())
        exitCode = QApplication::exec();
    WindowRegistry::closeAll();
    return exitCode;
}
