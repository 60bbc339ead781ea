// corvena-mdb: reads an Access database for the program's Access import, run by
// the program as a child process so that a damaged file that makes libmdb loop or
// crash never stops the program.
//
//     corvena-mdb tables FILE          the user tables, without MSys* in any case
//     corvena-mdb columns FILE TABLE   the table's column names
//     corvena-mdb rows FILE TABLE      the column names, then every row
//
// The database password comes on standard input (all of it, UTF-8), never on the
// command line. The answer is a stream of frames on standard output (MdbFrame.h);
// nothing useful goes to standard error.
// glib declares itself for C++; mdbtools.h does not.
#include <glib.h>
extern "C" {
#include <mdbtools.h>
}
#include "AccessDate.h"
#include "JetPassword.h"
#include "MdbFrame.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {
using Field = std::optional<std::string>;

void putLength(std::uint32_t n)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    std::fwrite(bytes, 1, 4, stdout);
}

void frame(char kind, const std::vector<Field>& fields)
{
    std::fputc(kind, stdout);
    putLength(std::uint32_t(fields.size()));
    for (const Field& field : fields) {
        if (!field) {
            putLength(MdbFrame::NullField);
            continue;
        }
        putLength(std::uint32_t(field->size()));
        std::fwrite(field->data(), 1, field->size(), stdout);
    }
}

int fail(const char* code, const std::string& detail)
{
    frame(MdbFrame::Error, {std::string(code), detail});
    std::fflush(stdout);
    return 1;
}

// A user table whose name does not begin with MSys, in any letter case.
bool isOffered(MdbCatalogEntry* entry)
{
    return mdb_is_user_table(entry) && g_ascii_strncasecmp(entry->object_name, "MSys", 4) != 0;
}

MdbCatalogEntry* findTable(MdbHandle* mdb, const std::string& name)
{
    for (guint i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (isOffered(entry) && name == entry->object_name)
            return entry;
    }
    return nullptr;
}

std::vector<Field> columnNames(MdbTableDef* table)
{
    std::vector<Field> names;
    for (guint i = 0; i < table->num_cols; ++i)
        names.emplace_back(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name);
    return names;
}

// The date that the fetched row holds in the column, from the 8 bytes it stores
// (libmdb left the row's page in pg_buf and the value's place in the column);
// libmdb's own text knows no day before 1899-12-30 nor after the year 4637.
// Nullopt when the value is no date that Access holds.
Field storedDate(MdbHandle* mdb, const MdbColumn& column)
{
    const int start = column.cur_value_start;
    if (column.cur_value_len != 8 || start < 0 || start + 8 > mdb->fmt->pg_size)
        return std::nullopt;
    return AccessDate::text(mdb_get_double(mdb->pg_buf, start));
}

// Sends every row; returns the number of values that could not be converted.
std::size_t sendRows(MdbHandle* mdb, MdbTableDef* table)
{
    const guint count = table->num_cols;
    std::vector<std::vector<char>> bound(count);
    std::vector<int> lengths(count, 0);
    for (guint i = 0; i < count; ++i) {
        // A date is read from its stored value: libmdb need not write it.
        if (static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->col_type == MDB_DATETIME)
            continue;
        bound[i].resize(MDB_BIND_SIZE);
        mdb_bind_column(table, int(i + 1), bound[i].data(), &lengths[i]);
    }
    mdb_rewind_table(table);
    std::vector<Field> values(count);
    std::size_t unconverted = 0;
    while (mdb_fetch_row(table)) {
        for (guint i = 0; i < count; ++i) {
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (column->col_type == MDB_DATETIME) {
                // A column without a value is Null.
                const bool null = column->cur_value_len == 0;
                values[i] = null ? std::nullopt : storedDate(mdb, *column);
                unconverted += null || values[i] ? 0 : 1;
            } else if (column->col_type == MDB_OLE || lengths[i] <= 0) {
                // An OLE object has no text form; a column without a value is Null.
                values[i] = std::nullopt;
            } else {
                values[i] = std::string(bound[i].data(), std::strlen(bound[i].data()));
            }
        }
        frame(MdbFrame::Row, values);
    }
    return unconverted;
}
}

int main(int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    const bool needsTable = command == "columns" || command == "rows";
    if (argc < 3 || (command != "tables" && !needsTable) || (needsTable && argc < 4))
        return fail(MdbFrame::Usage, "corvena-mdb tables|columns|rows FILE [TABLE]");
    const std::string path = argv[2];
    std::string password((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());

    // Nothing is read before the password is checked.
    switch (JetPassword::check(path, password)) {
    case JetPassword::Result::Matches: break;
    case JetPassword::Result::Wrong: return fail(MdbFrame::WrongPassword, {});
    case JetPassword::Result::Encrypted: return fail(MdbFrame::Encrypted, {});
    case JetPassword::Result::NotJet: return fail(MdbFrame::NotADatabase, "header");
    }

    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb)
        return fail(MdbFrame::NotADatabase, "libmdb");
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        return fail(MdbFrame::NotADatabase, "catalog");
    }

    std::vector<Field> end;
    if (command == "tables") {
        for (guint i = 0; i < mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
            if (isOffered(entry))
                frame(MdbFrame::Table, {std::string(entry->object_name)});
        }
    } else {
        MdbCatalogEntry* entry = findTable(mdb, argv[3]);
        MdbTableDef* table = entry ? mdb_read_table(entry) : nullptr;
        if (!table || !mdb_read_columns(table)) {
            if (table)
                mdb_free_tabledef(table);
            mdb_close(mdb);
            return fail(MdbFrame::NoTable, argv[3]);
        }
        frame(MdbFrame::Columns, columnNames(table));
        const std::size_t unconverted = command == "rows" ? sendRows(mdb, table) : 0;
        mdb_free_tabledef(table);
        if (unconverted > 0)
            end = {std::to_string(unconverted)};
    }
    frame(MdbFrame::End, end);
    std::fflush(stdout);
    mdb_close(mdb);
    return 0;
}
