// The keyword table of MySQL column types.
#include "ZVCoreMySQLDump/mysql/ZVMySQLKeywords.h"

#include <vector>

#include "platform/ZVString.h"

namespace zv {
namespace {

// Stands in the eight BLOB and TEXT rows, whose columns MySQL refuses a literal DEFAULT.
// VARBINARY, BINARY, VARCHAR and CHAR accept one, so they carry the other rule.
constexpr DefaultRule kNever = DefaultRule::kNever;
// The rule of every row outside the BLOB and TEXT families. MySQL rejects a DEFAULT beside
// AUTO_INCREMENT, so the same keyword may or may not take a default, depending on the column.
constexpr DefaultRule kUnlessAI = DefaultRule::kUnlessAutoIncrement;
// For rows whose default is not bounded as a number: text, binary, date and time, ENUM and SET.
// The bytes column has a meaning only beside kInteger; every other row leaves it at 0.
constexpr NumberRule kNoNumber = NumberRule::kNone;
// Needs a non-zero bytes column in the same row, since the range follows from it: 1 byte gives
// -128 to 127, or 0 to 255 when UNSIGNED. BOOL has 1 byte because MySQL stores it as TINYINT(1).
constexpr NumberRule kInteger = NumberRule::kInteger;

// VARBINARY and BINARY keep their length: MySQL refuses VARBINARY without one
// and reads a bare BINARY as BINARY(1). Every type that takes a precision
// keeps it: FLOAT(p), BIT(n), the fractional seconds of TIME, DATETIME and
// TIMESTAMP, NCHAR(n) and NVARCHAR(n). BOOL takes no length in MySQL.
// clang-format off
constexpr KeywordProperties kKeywords[] = {
    // keyword       length need   scale  value  default    data kind            bare  max    number rule           bytes
    {u"DECIMAL",     true,  false, true,  false, kUnlessAI, kDataTypeNumber,     0,    65,    NumberRule::kDecimal, 0},
    {u"FLOAT",       true,  false, true,  false, kUnlessAI, kDataTypeNumber,     0,    53,    NumberRule::kFloat,   0},
    {u"DOUBLE",      true,  false, true,  false, kUnlessAI, kDataTypeNumber,     0,    255,   NumberRule::kDouble,  0},
    {u"BIGINT",      true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    255,   kInteger,             8},
    {u"TINYINT",     true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    255,   kInteger,             1},
    {u"SMALLINT",    true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    255,   kInteger,             2},
    {u"INT",         true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    255,   kInteger,             4},
    {u"MEDIUMINT",   true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    255,   kInteger,             3},
    {u"YEAR",        true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    4,     NumberRule::kYear,    0},
    {u"BIT",         true,  false, false, false, kUnlessAI, kDataTypeNumber,     0,    64,    NumberRule::kBit,     0},
    {u"BOOL",        true,  false, false, false, kUnlessAI, kDataTypeBoolean,    0,    0,     kInteger,             1},
    {u"VARCHAR",     true,  true,  false, false, kUnlessAI, kDataTypeText,       0,    65535, kNoNumber,            0},
    {u"CHAR",        true,  true,  false, false, kUnlessAI, kDataTypeText,       1,    255,   kNoNumber,            0},
    {u"NVARCHAR",    true,  true,  false, false, kUnlessAI, kDataTypeText,       0,    65535, kNoNumber,            0},
    {u"NCHAR",       true,  true,  false, false, kUnlessAI, kDataTypeText,       1,    255,   kNoNumber,            0},
    {u"DATE",        false, false, false, false, kUnlessAI, kDataTypeDateTime,   0,    0,     kNoNumber,            0},
    {u"TIME",        true,  false, false, false, kUnlessAI, kDataTypeDateTime,   0,    6,     kNoNumber,            0},
    {u"DATETIME",    true,  false, false, false, kUnlessAI, kDataTypeDateTime,   0,    6,     kNoNumber,            0},
    {u"TIMESTAMP",   true,  false, false, false, kUnlessAI, kDataTypeDateTime,   0,    6,     kNoNumber,            0},
    {u"TINYBLOB",    false, false, false, false, kNever,    kDataTypeBinary,     0,    0,     kNoNumber,            0},
    {u"MEDIUMBLOB",  false, false, false, false, kNever,    kDataTypeBinary,     0,    0,     kNoNumber,            0},
    {u"LONGBLOB",    false, false, false, false, kNever,    kDataTypeBinary,     0,    0,     kNoNumber,            0},
    {u"BLOB",        false, false, false, false, kNever,    kDataTypeBinary,     0,    0,     kNoNumber,            0},
    {u"VARBINARY",   true,  true,  false, false, kUnlessAI, kDataTypeBinary,     0,    65535, kNoNumber,            0},
    {u"BINARY",      true,  true,  false, false, kUnlessAI, kDataTypeBinary,     1,    255,   kNoNumber,            0},
    {u"TINYTEXT",    false, false, false, false, kNever,    kDataTypeText,       0,    0,     kNoNumber,            0},
    {u"MEDIUMTEXT",  false, false, false, false, kNever,    kDataTypeText,       0,    0,     kNoNumber,            0},
    {u"LONGTEXT",    false, false, false, false, kNever,    kDataTypeText,       0,    0,     kNoNumber,            0},
    {u"TEXT",        false, false, false, false, kNever,    kDataTypeText,       0,    0,     kNoNumber,            0},
    {u"ENUM",        false, false, false, true,  kUnlessAI, kDataTypeText,       0,    0,     kNoNumber,            0},
    {u"SET",         false, false, false, true,  kUnlessAI, kDataTypeText,       0,    0,     kNoNumber,            0},
};
// clang-format on

// Whether `c` cannot match the keyword's first letter `upper` (an ASCII
// capital) in EqualsNoCase: an ASCII character other than either case. A
// character past ASCII may still fold onto the letter, and is compared whole.
bool MissesLetter(char16_t c, char16_t upper) {
  return c < 0x80 && c != upper && c != upper + 32;
}

constexpr size_t kLongestKeyword = 10;

constexpr bool EveryKeywordFits() {
  for (const KeywordProperties& entry : kKeywords) {
    if (entry.keyword.size() > kLongestKeyword) return false;
  }
  return true;
}
static_assert(EveryKeywordFits(), "a keyword longer than kLongestKeyword");

// The entries by the length of their keyword, each list in table order.
struct KeywordsByLength {
  KeywordsByLength() {
    for (const KeywordProperties& entry : kKeywords) {
      lists[entry.keyword.size()].push_back(&entry);
    }
  }
  std::vector<const KeywordProperties*> lists[kLongestKeyword + 1];
};

}  // namespace

const KeywordProperties* FindKeyword(std::u16string_view type) {
  // The lookup runs for every question asked of a column's type: only the
  // entries of its length are compared, each by its first letter first.
  static const KeywordsByLength byLength;
  if (type.empty() || type.size() > kLongestKeyword) return nullptr;
  for (const KeywordProperties* entry : byLength.lists[type.size()]) {
    if (MissesLetter(type[0], entry->keyword[0])) continue;
    if (EqualsNoCase(entry->keyword, type)) return entry;
  }
  return nullptr;
}

}  // namespace zv
