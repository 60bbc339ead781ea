#pragma once
#include "RecipientRecord.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

// What the recipient form does with its values, apart from showing them: the
// items of its property grid, the cut of each text to its column's length, the
// e-mail check, and the row it writes.
class RecipientForm {
public:
    // One text item of the form: its key, design caption, field and description.
    struct TextItem {
        const char* key;
        const char* caption;
        int field; // RecipientRecord::Field
        const char* description;
    };
    // The 19 text items in the form's order: Email first, then the fields in table order.
    static const std::array<TextItem, RecipientRecord::TextCount>& textItems();

    // The values of the text items by field; no value where a column had none.
    using Values = std::array<std::optional<QString>, RecipientRecord::TextCount>;

    // A value cut to at most length UTF-16 units, never inside a character.
    static QString cut(const QString& value, int length);
    // Cuts every value to its column's length (apostrophes and every other
    // character are kept) and returns whether the e-mail address is valid
    // (false when it has no value).
    static bool NormalizeAndValidate(Values& values);
    // Whether the send flag, taken as text, means ticked ("Vero", "True", "Verdad").
    static bool sendFlag(const QVariant& value);
    // The row the form writes; no value is stored as the empty text.
    static RecipientRecord record(const Values& values, bool sel, qint64 groupId, qint64 recipientId);
    // Inserts the row (editMode other than 1; returns the new id) or updates the
    // row of its id (editMode 1; returns that id). Throws Failure.
    static qint64 save(int editMode, const RecipientRecord& record);
};
