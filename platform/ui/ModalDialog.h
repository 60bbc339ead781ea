#pragma once

class QDialog;
class QWidget;

namespace ModalDialog {
// Shows a dialog modally, centred over its owner (which it takes as its parent),
// until the dialog hides itself.
void showOver(QDialog* dialog, QWidget* owner);
}
