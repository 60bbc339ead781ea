#pragma once
#include "RecipientRecord.h"

#include <QString>
#include <array>

// The merge placeholders: ":::" + column + ":::" for each of the 19 text columns of a
// recipient, in the order in which the editor's placeholder menu lists them and a
// merge replaces them, each with the caption of its menu command.
namespace MergePlaceholder {
struct Entry {
    RecipientRecord::Field field;
    const char* caption; // UTF-8
};

using F = RecipientRecord::Field;
inline constexpr std::array<Entry, RecipientRecord::TextCount> All = {{
    {F::Rgs, "Ragione Sociale"},
    {F::Nom, "Nome"},
    {F::Email, "Email"},
    {F::Piva, "P.Iva o Cod.Fis."},
    {F::Ind, "Indirizzo"},
    {F::Cap, "CAP"},
    {F::Loc, "Località"},
    {F::Prov, "Provincia"},
    {F::Tel, "Telefono"},
    {F::Fax, "Fax"},
    {F(F::Campo1 + 0), "Campo 1"},
    {F(F::Campo1 + 1), "Campo 2"},
    {F(F::Campo1 + 2), "Campo 3"},
    {F(F::Campo1 + 3), "Campo 4"},
    {F(F::Campo1 + 4), "Campo 5"},
    {F(F::Campo1 + 5), "Campo 6"},
    {F(F::Campo1 + 6), "Campo 7"},
    {F(F::Campo1 + 7), "Campo 8"},
    {F(F::Campo1 + 8), "Campo 9"},
}};

// The placeholder of a column: ":::nom:::" for Nom.
QString text(RecipientRecord::Field field);
// The key of the editor's command that inserts it: "cmdVar" and the column's name
// with a capital initial, "cmdVarNom" for Nom.
QString commandKey(RecipientRecord::Field field);
}
