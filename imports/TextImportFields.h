#pragma once
#include <QString>
#include <QStringView>
#include <array>

// The fields of one line of the text import, taken in pieces as the line is read,
// so that a line costs the same memory however long it is. The line is split at
// the separator text (letter case counts, no quoting rule; an empty separator
// leaves the whole line as field 1) into its first Count fields; the rest of a
// longer line is not split. Of each field only the start of its value is kept:
// its characters without the double quotes and the spaces before the first other
// character, up to Kept of them, and whether anything but spaces and double
// quotes comes after them.
class TextImportFields {
public:
    // The fields of a line that the lists can name ("Campo n.1" to "Campo n.18").
    static constexpr int Count = 18;
    // The characters kept of a value: more than any column takes, and more than
    // the longest e-mail the import stores, so that a longer one stays longer.
    static constexpr int Kept = 256;

    explicit TextImportFields(const QString& separator);

    // Starts a new line.
    void clear();
    // The next characters of the line.
    void add(QStringView text);
    // The end of the line.
    void end();

    // The fields of the line (1 to Count: an empty line has one, empty).
    int count() const { return m_count; }
    // The kept start of the value of field k (1 to count()).
    QStringView kept(int k) const;
    // Whether the value of field k goes on past its kept start.
    bool longer(int k) const;

private:
    struct Field {
        std::array<QChar, Kept> chars;
        int size = 0;
        bool longer = false;
    };
    // Characters of the current field.
    void keep(QStringView text);
    void nextField();

    const QString m_separator;
    std::array<Field, Count> m_fields;
    int m_count = 1;
    bool m_full = false; // the separator after the last field was read
    // The last characters read, not yet given to the field: the separator's first
    // m_held characters, which the next text may complete.
    qsizetype m_held = 0;
};
