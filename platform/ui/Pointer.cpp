#include "Pointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
bool g_busy = false;
}

void Pointer::setBusy(bool busy)
{
    if (busy == g_busy)
        return;
    g_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

bool Pointer::isBusy()
{
    return g_busy;
}
