#include "frmInfo.h"

frmInfo::frmInfo(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
}

void frmInfo::showModal(QWidget* owner, const Identity&)
{
    frmInfo box(owner);
    box.exec();
}
