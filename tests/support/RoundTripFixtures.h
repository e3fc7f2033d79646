// SQLite databases for the round trips: each builder fills a fixture with
// tables that hold one family of hard cases and returns what to compare.
#pragma once

#include <vector>

#include "support/RoundTrip.h"
#include "support/SqliteFixture.h"

namespace zvtest {

// Every byte value in blobs; quotes, backslashes, CR, LF, control-Z, NUL,
// Cyrillic, CJK and emoji in text; invalid UTF-8; 64-bit and 32-bit integer
// extremes; reals at the ends of their range, negative zero and infinities;
// empty strings, empty blobs and NULL; text, reals and blobs in INTEGER and
// untyped columns; declared types (VARCHAR, dates, times, decimals,
// booleans) holding what they declare and more; unique keys that must tell
// apart case, trailing blanks and zero bytes; a table without rows.
std::vector<TableCheck> AddValueTables(SqliteFixture& db);

// Table and column names with blanks, reserved words, backquotes, "%s", a
// line feed, digits and non-ASCII letters, with a key and an index over such
// names. (Quotes, backslashes and the other characters the driver refuses in
// names are left to the test of that refusal.)
std::vector<TableCheck> AddNameTables(SqliteFixture& db);

// Children created before their parents, on integer, text and two-column
// keys, with ON DELETE actions.
std::vector<TableCheck> AddForeignKeyTables(SqliteFixture& db);

// `rows` rows of integers, reals (subnormal to near DBL_MAX), texts with
// escapes and non-ASCII characters, blobs and NULLs, made in one transaction.
TableCheck AddBigTable(SqliteFixture& db, int rows);

// Plain names, and texts with CR, LF and CRLF, for the switches that change
// names and line feeds.
std::vector<TableCheck> AddPlainTables(SqliteFixture& db);

// Latin-1 and the rest of Windows-1252 in names and texts, and a few texts
// the code page lacks.
std::vector<TableCheck> AddLatin1Tables(SqliteFixture& db);

// Mixed-case table, column, key and foreign-key names; the checks name the
// tables and columns in lower case, as --lower-case writes them.
std::vector<TableCheck> AddMixedCaseTables(SqliteFixture& db);

}  // namespace zvtest
