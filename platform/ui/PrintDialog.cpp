#include "PrintDialog.h"

#include <QPrintDialog>

namespace {
class QtBackend : public PrintDialog::Backend {
public:
    bool ask(QWidget* parent, QPrinter* printer) override
    {
        QPrintDialog dialog(printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

QtBackend g_qt;
PrintDialog::Backend* g_backend = &g_qt;
}

bool PrintDialog::ask(QWidget* parent, QPrinter* printer)
{
    return g_backend->ask(parent, printer);
}

void PrintDialog::setBackend(Backend* backend)
{
    g_backend = backend ? backend : &g_qt;
}
