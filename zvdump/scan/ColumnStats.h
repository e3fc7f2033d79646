// What one streaming pass over a table learns about each column's stored
// values, for choosing MySQL types that hold them all unchanged.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

class SqliteRowCursor;
class SqliteSource;
struct SqliteTable;

struct ColumnStats {
  // Cells by storage class.
  int64_t nulls = 0;
  int64_t integers = 0;
  int64_t reals = 0;
  int64_t texts = 0;
  int64_t blobs = 0;

  // INTEGER cells.
  int64_t intMin = std::numeric_limits<int64_t>::max();
  int64_t intMax = std::numeric_limits<int64_t>::min();

  // REAL cells. Digits are those of the shortest decimal form that reads back
  // to the same double; NaN and infinities are counted apart and not measured.
  int64_t nonFiniteReals = 0;
  int realIntDigits = 0;
  int realFracDigits = 0;

  // The longest decimal text of an INTEGER or finite REAL cell.
  int64_t maxNumberChars = 0;

  // TEXT cells.
  int64_t invalidTexts = 0;  // not well-formed UTF-8
  int64_t nulTexts = 0;      // valid, but holding a NUL character
  int64_t maxTextChars = 0;  // over valid texts
  int64_t maxTextBytes = 0;  // over all texts
  char32_t maxCodePoint = 0;
  int64_t dateTexts = 0;      // YYYY-MM-DD
  int64_t dateTimeTexts = 0;  // YYYY-MM-DD HH:MM:SS, with or without a fraction
  int64_t timeTexts = 0;      // HH:MM:SS, with or without a fraction
  // Bit n set: a date-time (time) text with n fraction digits was seen.
  uint8_t dateTimeFractions = 0;
  uint8_t timeFractions = 0;
  int64_t integerTexts = 0;    // the canonical decimal text of a 64-bit integer
  std::string firstOtherText;  // the first text that is no date, date-time or time (cut short)

  // BLOB cells.
  int64_t maxBlobBytes = 0;

  void AddNull() { ++nulls; }
  void AddInteger(int64_t value);
  void AddReal(double value);
  // True when the text can be written as quoted text (valid UTF-8, no NUL).
  bool AddText(std::string_view bytes);
  void AddBlob(std::string_view bytes) { AddBlobOfLength(static_cast<int64_t>(bytes.size())); }
  void AddBlobOfLength(int64_t length);

  // Takes in the stats of rows that come after these ones.
  void Merge(const ColumnStats& later);

  int64_t NonNull() const { return integers + reals + texts + blobs; }
  // Only INTEGER cells (or none).
  bool OnlyIntegers() const { return reals + texts + blobs == 0; }
  // Only INTEGER and REAL cells (or none).
  bool OnlyNumbers() const { return texts + blobs == 0; }
  // Every integer is exactly a double (within 2^53 in magnitude).
  bool IntegersFitDouble() const;
  // Decimal digits before the point that the integers and reals need.
  int IntDigits() const;
  // The longest value in characters once numbers are written as text.
  int64_t MaxChars() const;
  // The longest value in bytes once numbers and texts are written as bytes.
  int64_t MaxBytes() const;
};

struct TableStats {
  int64_t rows = 0;
  std::vector<ColumnStats> columns;
  // The longest INSERT statement a row needs (an upper bound in the script's
  // bytes) and the 1-based number of that row.
  int64_t maxStatementBytes = 0;
  int64_t maxStatementRow = 0;
  // The same bound summed over all rows.
  int64_t statementBytes = 0;

  // Takes in the stats of the rows that follow these ones in the table.
  void Merge(const TableStats& later);
};

// Reads every row of `table` once; the source keeps the rows of a small one
// for the copy (see SqliteSource::OpenFirstRows). `scriptIsUtf8` selects how texts are
// counted in the statement size (quoted as UTF-8, or as hexadecimal bytes).
// Throws SqliteError when a row cannot be read.
TableStats ScanTable(SqliteSource& source, const SqliteTable& table, bool scriptIsUtf8);
// The same over the rows `cursor` gives (columns in table order).
TableStats ScanRows(SqliteRowCursor& cursor, const SqliteTable& table, bool scriptIsUtf8);

}  // namespace zvdump
