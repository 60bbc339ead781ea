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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return; // no windows, no pointer
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

bool Pointer::isBusy()
{
    return g_busy;
}
