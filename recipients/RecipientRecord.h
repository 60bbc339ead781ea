#pragma once
#include <QString>
#include <QtGlobal>
#include <array>

// One row of tb_destinatari. The 19 text fields stand in table order, from rgs to
// campo9, so a field's position is also its slot in the imports' column mapping.
struct RecipientRecord {
    static constexpr int TextCount = 19;
    struct Column {
        const char* name;
        int length; // writers cut a value to at most this many characters
    };
    static constexpr std::array<Column, TextCount> TextColumns = {{
        {"rgs", 70},     {"nom", 70},     {"piva", 15},    {"ind", 255},    {"cap", 10},
        {"loc", 70},     {"prov", 2},     {"tel", 15},     {"fax", 15},     {"email", 255},
        {"campo1", 255}, {"campo2", 255}, {"campo3", 255}, {"campo4", 255}, {"campo5", 255},
        {"campo6", 255}, {"campo7", 255}, {"campo8", 255}, {"campo9", 255},
    }};
    // Campo1 + n - 1 names campo n: the fixed type makes every column up to campo9 a
    // value of the enumeration, though only the first is named.
    enum Field : int { Rgs, Nom, Piva, Ind, Cap, Loc, Prov, Tel, Fax, Email, Campo1 };

    qint64 id = 0;
    qint64 idGrp = 0;
    std::array<QString, TextCount> text;
    bool sel = false;
};
