/*
 * Splits one line, fed in pieces, into fields. Call clear(), then add() once for each piece, then
 * end(). add() searches each piece for the separator and holds back the piece's last characters
 * when they could begin a separator that the next piece completes. keep() writes into the current
 * field, dropping double quotes and leading spaces and keeping at most Kept characters. Once Count
 * fields have been closed, the rest of the line is ignored.
 */
#include "TextImportFields.h"

#include <algorithm>

TextImportFields::TextImportFields(const QString& separator) : m_separator(separator) {}

void TextImportFields::clear()
{
    // m_count goes to 0 so that nextField opens field 1 empty; this gives an empty line exactly
    // one field.
    m_count = 0;
    m_full = false;
    nextField();
    m_held = 0;
}

void TextImportFields::nextField()
{
    // A separator after the last field marks the line full; nothing more is kept from it.
    if (m_count == Count) {
        m_full = true;
        return;
    }
    Field& field = m_fields[size_t(m_count++)];
    field.size = 0;
    field.longer = false;
}

QStringView TextImportFields::kept(int k) const
{
    // k counts from 1.
    const Field& field = m_fields[size_t(k - 1)];
    return QStringView(field.chars.data(), field.size);
}

bool TextImportFields::longer(int k) const
{
    return m_fields[size_t(k - 1)].longer;
}

void TextImportFields::add(QStringView text)
{
    if (m_full)
        return;
    // With no separator, the whole line goes to field 1.
    if (m_separator.isEmpty()) {
        keep(text);
        return;
    }
    const QStringView separator(m_separator);
    qsizetype i = 0;
    // The first place in the held characters from which they, and the text, can
    // begin the separator; those before it are field.
    for (qsizetype from = 0; from < m_held; ++from) {
        const qsizetype held = m_held - from;
        const qsizetype needed = separator.size() - held;
        const qsizetype got = std::min(needed, text.size());
        // For example, with separator "ab", "a" held and the text "bc": from 0 holds 1, needs 1
        // and gets "b", which completes "ab". Field 1 ends and the scan goes on at text position
        // 1. With "xc" as the text instead, nothing matches and the held "a" becomes field text.
        if (separator.sliced(from, held) != separator.first(held) || text.first(got) != separator.sliced(held, got))
            continue;
        keep(separator.first(from));
        // When the text is too short to finish the separator, everything held plus the text is
        // held again for the next piece.
        if (got < needed) {
            m_held = held + got;
            return;
        }
        m_held = 0;
        nextField();
        i = needed;
    }
    // No held start was completed, so the held characters belong to the field.
    keep(separator.first(m_held));
    m_held = 0;
    while (!m_full) {
        const qsizetype at = text.indexOf(separator, i);
        if (at < 0)
            break;
        keep(text.sliced(i, at - i));
        nextField();
        i = at + separator.size();
    }
    if (m_full)
        return;
    // The end of the text may begin a separator: held back for the next text.
    qsizetype held = std::min(separator.size() - 1, text.size() - i);
    while (held > 0 && !text.endsWith(separator.first(held)))
        --held;
    keep(text.sliced(i, text.size() - i - held));
    m_held = held;
}

void TextImportFields::end()
{
    // Characters still held at the end of the line never became a separator, so they are field
    // text, unless the line is already full.
    if (!m_full)
        keep(QStringView(m_separator).first(m_held));
    m_held = 0;
}

void TextImportFields::keep(QStringView text)
{
    Field& field = m_fields[size_t(m_count - 1)];
    if (field.longer)
        return;
    for (const QChar c : text) {
        // Double quotes are dropped anywhere in the value; spaces are dropped only before the
        // first kept character.
        if (c == u'"' || (c == u' ' && field.size == 0))
            continue;
        if (field.size < Kept) {
            field.chars[size_t(field.size++)] = c;
        } else if (c != u' ') {
            field.longer = true;
            return;
        }
    }
}
