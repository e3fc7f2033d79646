// Questions the plan asks of the stored rows that the scan's counts cannot
// answer: whether a key's values meet once written into their MySQL types,
// whether a column's texts fit a character set, and whether they hold
// characters a collation weighs as nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zvdump/source/SqliteSource.h"

namespace zvdump {

// What a MySQL collation leaves out when it compares two texts: a set of
// these (kNone: byte by byte). kAsciiCase: the case of ASCII letters (SQLite's
// NOCASE); kTrailingBlanks: blanks at the end (SQLite's RTRIM, and the PAD
// SPACE collations); kIgnorableControls: the control characters a collation
// of the Unicode algorithm weighs as nothing (IsIgnorableControl).
enum class TextFold : unsigned {
  kNone = 0,
  kAsciiCase = 1,
  kTrailingBlanks = 2,
  kIgnorableControls = 4,
};
constexpr TextFold operator|(TextFold a, TextFold b) {
  return static_cast<TextFold>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// Whether `fold` leaves out all that `part` does.
constexpr bool Folds(TextFold fold, TextFold part) {
  return (static_cast<unsigned>(fold) & static_cast<unsigned>(part)) == static_cast<unsigned>(part);
}

// U+0000-U+0008, U+000E-U+001F and U+007F: the controls that MySQL's
// utf8mb4_0900 collations weigh as nothing ('a' equals 'a' and U+0001). Tab,
// line feed, vertical tab, form feed and carriage return weigh.
constexpr bool IsIgnorableControl(unsigned char c) {
  return c <= 0x08 || (c >= 0x0e && c <= 0x1f) || c == 0x7f;
}

// `text` as a collation with `fold` compares it: ignorable controls left out,
// ASCII letters in lower case, trailing blanks cut, as `fold` asks.
std::string FoldedText(std::string_view text, TextFold fold);

struct KeyPart {
  int column = 0;  // position in the table
  TextFold fold = TextFold::kNone;
  // The column holds values of several storage classes, which meet only once
  // written as text: the rows are then read and compared here.
  bool mixed = false;
};

// Whether two rows of `table` hold the same key over `parts` once every value
// is written as the script writes it into a string column (integers and
// reals as their shortest text, texts and blobs as their bytes) and folded.
// Rows with a NULL part (NaN and infinities become NULL) are left out, as a
// MySQL unique key takes any number of them. Without a mixed part, and with
// folds SQLite has (none, ASCII case or trailing blanks alone on each part),
// SQLite compares them itself; otherwise the key's columns are read here,
// once for a hash of each row's key (memory: 8 bytes a row) and, when two
// hashes meet, once more to compare the keys of those rows.
bool KeyValuesCollide(SqliteSource& source, const SqliteTable& table,
                      const std::vector<KeyPart>& parts);

// Whether every character of the texts of `column` is in the single-byte
// character set `set` (RepertoireHolds). Reads the column once.
bool TextsFitRepertoire(SqliteSource& source, const SqliteTable& table, int column,
                        std::string_view set);

// Whether a text of `column` holds an ignorable control (IsIgnorableControl).
// Reads the column once, stopping at the first.
bool TextsHoldIgnorableControls(SqliteSource& source, const SqliteTable& table, int column);

}  // namespace zvdump
