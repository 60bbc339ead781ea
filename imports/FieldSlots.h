#pragma once
#include "RecipientRecord.h"

#include <QString>
#include <array>

// The 19 field slots of the Access and text imports: slot i is the drop-down list
// cmbCmp(i), which names the source column (or numbered field) that fills one
// recipient column. The label over a slot is lblcmp(label): for slots 4 to 7 the
// label's index differs from the slot's (lblcmp(4) "Indirizzo:" stands over slot 7).
namespace FieldSlots {
inline constexpr int Count = 19;
// The slot of the e-mail address.
inline constexpr int Email = 2;
// The first entry of every list: the field stays empty.
inline constexpr char16_t None[] = u" ---------- ";

struct Slot {
    RecipientRecord::Field field; // the recipient column it fills
    int label;                    // index of the label lblcmp over it
    int length;                   // characters to which its value is cut
};

using F = RecipientRecord::Field;
inline constexpr F campo(int n) { return F(RecipientRecord::Campo1 + n - 1); }

inline constexpr std::array<Slot, Count> All = {{
    {F::Rgs, 0, 70},      {F::Nom, 1, 70},      {F::Email, 2, 70},    {F::Piva, 3, 15},     {F::Cap, 5, 10},
    {F::Loc, 6, 70},      {F::Prov, 7, 2},      {F::Ind, 4, 255},     {F::Tel, 8, 15},      {F::Fax, 9, 15},
    {campo(1), 10, 255},  {campo(2), 11, 255},  {campo(3), 12, 255},  {campo(4), 13, 255},  {campo(5), 14, 255},
    {campo(6), 15, 255},  {campo(7), 16, 255},  {campo(8), 17, 255},  {campo(9), 18, 255},
}};

// The designed caption of the label lblcmp(label) ("Ragione Sociale:" ... "Campo 9:").
QString labelCaption(int label);

// The texts of one recipient, in table order (RecipientRecord::Field).
using Texts = decltype(RecipientRecord::text);

// Puts a source value into the slot's column, cut to the slot's length. The
// e-mail is never cut: the recipient statement skips an address that is too long.
void put(Texts& texts, int slot, const QString& value);
}
