#pragma once
#include <QString>

// The label of a recipient text field (a RecipientRecord::Field): "Email" for the
// e-mail address, the language's named text for the others. Read at each call, so
// it shows the texts in place at that moment.
namespace RecipientFieldLabels {
QString of(int field);
}
