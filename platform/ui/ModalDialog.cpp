#include "ModalDialog.h"

#include <QDialog>

void ModalDialog::showOver(QDialog* dialog, QWidget* owner)
{
    if (owner && dialog->parentWidget() != owner)
        dialog->setParent(owner, dialog->windowFlags());
    if (owner)
        dialog->move(owner->frameGeometry().center() - dialog->rect().center());
    dialog->exec();
}
