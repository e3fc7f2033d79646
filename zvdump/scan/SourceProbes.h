// Questions the plan asks of the stored rows that the scan's counts cannot
// answer: whether a key's values meet once written into their MySQL types,
// and whether a column's texts fit a character set.
#pragma once

#include <string_view>
#include <vector>

#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// How a key part compares in MySQL: byte by byte, without ASCII case, or
// without trailing blanks.
enum class TextFold { kNone, kAsciiCase, kTrailingBlanks };

struct KeyPart {
  int column = 0;  // position in the table
  TextFold fold = TextFold::kNone;
  // The column holds values of several storage classes, which meet only once
  // written as text: the rows are then read and compared here (in memory).
  bool mixed = false;
};

// Whether two rows of `table` hold the same key over `parts` once every value
// is written as the script writes it into a string column (integers and
// reals as their shortest text, texts and blobs as their bytes) and folded.
// Rows with a NULL part (NaN and infinities become NULL) are left out, as a
// MySQL unique key takes any number of them. Reads the key's columns once;
// without a mixed part, SQLite compares them itself.
bool KeyValuesCollide(SqliteSource& source, const SqliteTable& table,
                      const std::vector<KeyPart>& parts);

// Whether every character of the texts of `column` is in the single-byte
// character set `set` (RepertoireHolds). Reads the column once.
bool TextsFitRepertoire(SqliteSource& source, const SqliteTable& table, int column,
                        std::string_view set);

}  // namespace zvdump
