// A column's declared type as SQLite reads it: its affinity, its words and
// the numbers in its parentheses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

// SQLite's type affinity of a declared type.
enum class Affinity { kInteger, kText, kBlob, kReal, kNumeric };

// SQLite's rules, in their order: "INT" gives INTEGER; "CHAR", "CLOB" or
// "TEXT" give TEXT; "BLOB" or no type give BLOB; "REAL", "FLOA" or "DOUB"
// give REAL; anything else NUMERIC.
Affinity AffinityOf(std::string_view declared);

// Trims, collapses runs of blanks to one and removes blanks next to
// parentheses and commas: "decimal( 10, 2 )" gives "decimal(10,2)". Case is kept.
std::string NormaliseTypeText(std::string_view text);

// A declared type, read once.
struct DeclaredType {
  std::string text;       // normalised, case kept
  std::string base;       // upper-case words before "(", without UNSIGNED, SIGNED, ZEROFILL
  std::vector<int> args;  // the numbers inside the parentheses
  bool isUnsigned = false;
  Affinity affinity = Affinity::kBlob;
};
DeclaredType ReadDeclaredType(std::string_view declared);

}  // namespace zvdump
