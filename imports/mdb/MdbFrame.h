#pragma once
#include <cstdint>

// How the helper program corvena-mdb answers on its standard output. Each frame
// is one kind byte, a 32-bit little-endian count of fields, then every field as a
// 32-bit little-endian byte length (NullField for a field without a value)
// followed by that many bytes of UTF-8. An answer ends with an End frame; an
// Error frame (code, detail) ends it early.
namespace MdbFrame {
inline constexpr char Table = 'T';   // one field: the name of a table
inline constexpr char Columns = 'C'; // the table's column names, in the table's order
inline constexpr char Row = 'R';     // one row's values, in column order
inline constexpr char Error = 'E';   // two fields: a code below and a detail
// No fields; after the rows, one when some values could not be converted to
// text (dates outside the range that Access holds, sent as Null): their number.
inline constexpr char End = 'Z';
inline constexpr std::uint32_t NullField = 0xFFFFFFFFu;
// The reader's bounds: larger frames are taken for a damaged answer.
inline constexpr std::uint32_t MaxFields = 4096;
inline constexpr std::uint32_t MaxFieldBytes = 16u << 20;

// Error codes.
inline constexpr char WrongPassword[] = "password"; // the database password differs
inline constexpr char Encrypted[] = "encrypted";    // the content is encrypted
inline constexpr char NotADatabase[] = "open";      // no Access database (detail: why)
inline constexpr char NoTable[] = "table";          // the table is not in the database
inline constexpr char Usage[] = "usage";            // wrong arguments
}
