// The plan file's type texts and the check of a type against the data.
#include "zvdump/planfile/PlanTypes.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <string_view>

#include "zvdump/source/DeclaredType.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

// What the parentheses of a keyword hold.
enum class Args { kNone, kWidth, kLength, kFraction, kPrecisionScale };

struct PlanTypeRow {
  std::string_view keyword;
  MySqlKind kind;
  Args args;
  int64_t maxBytes;  // the longest value of a TEXT or BLOB type; 0 for others
};

// The byte limits are 2^8, 2^16, 2^24 and 2^32, each less one. VARCHAR and VARBINARY have 0
// because their limit is the length in parentheses. There is no row for a boolean, as ReadPlanType
// makes that kind out of TINYINT(1).
constexpr PlanTypeRow kPlanTypes[] = {
    {"TINYINT", MySqlKind::kInteger, Args::kWidth, 0},
    {"SMALLINT", MySqlKind::kInteger, Args::kWidth, 0},
    {"MEDIUMINT", MySqlKind::kInteger, Args::kWidth, 0},
    {"INT", MySqlKind::kInteger, Args::kWidth, 0},
    {"BIGINT", MySqlKind::kInteger, Args::kWidth, 0},
    {"DECIMAL", MySqlKind::kDecimal, Args::kPrecisionScale, 0},
    {"DOUBLE", MySqlKind::kDouble, Args::kNone, 0},
    {"DATE", MySqlKind::kDate, Args::kNone, 0},
    {"DATETIME", MySqlKind::kDateTime, Args::kFraction, 0},
    {"TIME", MySqlKind::kTime, Args::kFraction, 0},
    {"VARCHAR", MySqlKind::kText, Args::kLength, 0},
    {"TINYTEXT", MySqlKind::kText, Args::kNone, 255},
    {"TEXT", MySqlKind::kText, Args::kNone, 65535},
    {"MEDIUMTEXT", MySqlKind::kText, Args::kNone, 16777215},
    {"LONGTEXT", MySqlKind::kText, Args::kNone, 4294967295LL},
    {"VARBINARY", MySqlKind::kBinary, Args::kLength, 0},
    {"TINYBLOB", MySqlKind::kBinary, Args::kNone, 255},
    {"BLOB", MySqlKind::kBinary, Args::kNone, 65535},
    {"MEDIUMBLOB", MySqlKind::kBinary, Args::kNone, 16777215},
    {"LONGBLOB", MySqlKind::kBinary, Args::kNone, 4294967295LL},
};

// Compares exactly, so the keyword must be in upper case and without parentheses. The result
// points into the constant table and stays valid; an unknown keyword gives null.
const PlanTypeRow* FindRow(std::string_view keyword) {
  for (const auto& row : kPlanTypes) {
    if (row.keyword == keyword) return &row;
  }
  return nullptr;
}

// Up to nine digits, so that no number overflows.
bool ReadNumber(std::string_view text, int& value) {
  // The largest number let through is 999999999, which fits a 32-bit int. Empty text is refused
  // too, which rejects "VARCHAR()" and "DECIMAL(10,)".
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

std::string Count(int64_t n, const char* what) {
  return IntegerText(n) + " " + what;
}

}  // namespace

// Takes the text apart from the end: the UNSIGNED suffix, then the parentheses, then the keyword.
// The result is built in a local and copied only on success, so a refused text leaves the caller's
// type as it was.
bool ReadPlanType(const std::string& text, MySqlType& type) {
  std::string normal = AsciiUpper(NormaliseTypeText(text));
  bool isUnsigned = false;
  constexpr std::string_view kUnsigned = " UNSIGNED";
  // The length must be greater, not equal, so that something is left in front of the suffix.
  if (normal.size() > kUnsigned.size() &&
      std::string_view(normal).substr(normal.size() - kUnsigned.size()) == kUnsigned) {
    isUnsigned = true;
    normal.resize(normal.size() - kUnsigned.size());
  }
  const size_t open = normal.find('(');
  // Without a parenthesis open is npos, and substr then takes the whole text as the keyword.
  const PlanTypeRow* row = FindRow(std::string_view(normal).substr(0, open));
  if (!row) return false;
  std::vector<int> numbers;
  if (open != std::string::npos) {
    // Beyond refusing an unclosed list, this ensures that at least two characters stand from open
    // onwards, so the subtraction below cannot wrap round.
    if (normal.back() != ')') return false;
    std::string_view inner(normal);
    // For "DECIMAL(10,2)" the size is 13 and open is 7, so 4 characters from position 8 are taken:
    // "10,2". The loop then reads 10, drops "10," and reads 2.
    inner = inner.substr(open + 1, inner.size() - open - 2);
    while (true) {
      const size_t comma = inner.find(',');
      int value = 0;
      if (!ReadNumber(inner.substr(0, comma), value)) return false;
      numbers.push_back(value);
      if (comma == std::string_view::npos) break;
      inner.remove_prefix(comma + 1);
    }
  }
  // Only the integer types take UNSIGNED here; "DECIMAL(10,2) UNSIGNED" is refused.
  if (isUnsigned && row->kind != MySqlKind::kInteger) return false;
  MySqlType read;
  read.kind = row->kind;
  read.keyword = std::string(row->keyword);
  read.isUnsigned = isUnsigned;
  switch (row->args) {
    case Args::kNone:
      if (!numbers.empty()) return false;
      break;
    case Args::kWidth:
    case Args::kFraction:
      if (numbers.size() > 1) return false;
      // A width or fraction may be left out and is then 0, so TIME and TIME(0) read the same.
      read.length = numbers.empty() ? 0 : numbers[0];
      break;
    case Args::kLength:
      // The length is required, so VARCHAR alone is refused, as MySQL refuses it.
      if (numbers.size() != 1) return false;
      read.length = numbers[0];
      break;
    case Args::kPrecisionScale:
      if (numbers.size() > 2) return false;
      // MySQL's own defaults: DECIMAL is DECIMAL(10,0) and DECIMAL(5) is DECIMAL(5,0).
      read.length = numbers.empty() ? 10 : numbers[0];
      read.scale = numbers.size() > 1 ? numbers[1] : 0;
      break;
  }
  // TINYINT(1) is the boolean zvdump plans.
  if (read.keyword == "TINYINT" && read.length == 1 && !isUnsigned) read.kind = MySqlKind::kBoolean;
  // Copied field by field because the text says nothing of character set or collation; a whole
  // assignment would wipe those the caller's type already has.
  type.kind = read.kind;
  type.keyword = read.keyword;
  type.length = read.length;
  type.scale = read.scale;
  type.isUnsigned = read.isUnsigned;
  return true;
}

// Checks the ranges that ReadPlanType lets through, and returns a phrase about the type, or an
// empty string when its numbers are within bounds. The first fault found is the one reported:
// DECIMAL(5,7) gives scale 7 above precision 5.
std::string TypeNumbersFault(const MySqlType& type) {
  const auto number = [](int n) { return std::to_string(n); };
  switch (type.kind) {
    case MySqlKind::kDecimal:
      if (type.length < 1 || type.length > kMaxDecimalPrecision) {
        return "its precision " + number(type.length) + " is not 1 to " +
               number(kMaxDecimalPrecision);
      }
      if (type.scale > type.length) {
        return "its scale " + number(type.scale) + " is above its precision " + number(type.length);
      }
      if (type.scale > kMaxDecimalScale) {
        return "its scale " + number(type.scale) + " is above " + number(kMaxDecimalScale);
      }
      return {};
    case MySqlKind::kDateTime:
    case MySqlKind::kTime:
      if (type.length > kMaxFractionDigits) {
        return "its " + number(type.length) + " fraction digits are more than " +
               number(kMaxFractionDigits);
      }
      return {};
    default:
      return {};
  }
}

std::string PlanTypeKeywords() {
  std::string list;
  for (const auto& row : kPlanTypes) list += (list.empty() ? "" : ", ") + std::string(row.keyword);
  return list;
}

// Goes by the keyword alone: only the TEXT and BLOB families have a byte limit in the table, so
// VARCHAR, VARBINARY and unknown keywords give false.
bool IsLobType(const MySqlType& type) {
  const PlanTypeRow* row = FindRow(type.keyword);
  return row && row->maxBytes > 0;
}

// Works from the gathered statistics, apart from textsFit, which is asked about the data only when
// they cannot decide. An empty result means the data fits; otherwise the first misfit found is
// returned. The charset argument is used where the column names no set of its own.
std::string DataMisfit(const MySqlType& type, const ColumnStats& stats, const CharsetInfo& charset,
                       const std::function<bool(const std::string& set)>& textsFit) {
  const std::string name = type.TypeText() + (type.isUnsigned ? " UNSIGNED" : "");
  const int64_t others = stats.texts + stats.blobs;
  switch (type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      if (!stats.OnlyIntegers()) return "the column holds values that are not integers";
      // The smallest and largest integer are looked at only if there is an integer. Testing the
      // two ends is enough, as every other value lies between them.
      if (stats.integers > 0 &&
          (!IntegerFits(type, stats.intMin) || !IntegerFits(type, stats.intMax))) {
        return "the column holds integers from " + IntegerText(stats.intMin) + " to " +
               IntegerText(stats.intMax) + ", beyond " + name;
      }
      return "";
    case MySqlKind::kDecimal:
      if (!stats.OnlyNumbers()) return "the column holds values that are not numbers";
      // The digits before the point have only length minus scale to use. DECIMAL(5,2) leaves
      // three, so 1234.5 does not fit although it has just five digits, and 12.345 fails on its
      // three decimals.
      if (stats.IntDigits() > type.length - type.scale || stats.realFracDigits > type.scale) {
        return "the column holds numbers with " + std::to_string(stats.IntDigits()) +
               " digits before and " + std::to_string(stats.realFracDigits) + " after the point";
      }
      return "";
    case MySqlKind::kDouble:
      if (!stats.OnlyNumbers()) return "the column holds values that are not numbers";
      // A double holds every integer exactly only up to 2^53; 9007199254740993 would come back as
      // 9007199254740992.
      if (!stats.IntegersFitDouble()) return "the column holds integers beyond 2^53";
      return "";
    case MySqlKind::kDate:
    case MySqlKind::kDateTime:
    case MySqlKind::kTime: {
      if (stats.integers + stats.reals + stats.blobs + stats.invalidTexts > 0) {
        return "the column holds values that are not texts of dates or times";
      }
      const bool dates = type.kind == MySqlKind::kDate;
      // Must come before the shift by type.length below, which a large length from an edited plan
      // would carry beyond the width of the integer.
      if (type.length > 6) return name + " asks for more fraction digits than MySQL keeps";
      const int64_t matching = dates                               ? stats.dateTexts
                               : type.kind == MySqlKind::kDateTime ? stats.dateTimeTexts
                                                                   : stats.timeTexts;
      // Every text has to be in the form of this type, so a single text of another form refuses
      // it.
      if (matching != stats.texts) return "the column holds texts that " + name + " changes";
      const uint8_t fractions =
          type.kind == MySqlKind::kDateTime ? stats.dateTimeFractions : stats.timeFractions;
      // The mask has one bit for each number of fraction digits seen, and it must hold the type's
      // bit alone. DATETIME(3) needs 8; texts with none and with three digits give 1 + 8 = 9 and
      // are refused. A column without texts has nothing to compare.
      if (!dates && stats.texts > 0 && fractions != (1u << type.length)) {
        return "the column holds texts whose fraction digits " + name + " changes";
      }
      return "";
    }
    case MySqlKind::kText: {
      if (stats.blobs + stats.invalidTexts > 0) return "the column holds bytes that are not text";
      if (type.keyword == "VARCHAR" && stats.MaxChars() > type.length) {
        return "the column holds values of " + Count(stats.MaxChars(), "characters");
      }
      // A TEXT type counts bytes: UTF-8's are as many as any set's.
      const PlanTypeRow* row = FindRow(type.keyword);
      if (row && row->maxBytes > 0 && stats.MaxBytes() > row->maxBytes) {
        return "the column holds values of " + Count(stats.MaxBytes(), "bytes");
      }
      const CharsetInfo own =
          type.charset.empty() ? charset : LookupCharset(type.charset, charset.target);
      // Two limits split the characters: up to certainUpTo the set has them all, above
      // possibleUpTo the text cannot fit, and in between only textsFit can tell. Without that
      // function the doubtful range counts as a misfit.
      if (stats.maxCodePoint > own.possibleUpTo ||
          (stats.maxCodePoint > own.certainUpTo && !(textsFit && textsFit(own.name)))) {
        return "the column holds characters that " + own.name + " lacks";
      }
      if (stats.nulTexts > 0 && own.name != "utf8mb4" && own.name != "utf8mb3") {
        return "the column holds texts with NUL characters, which need utf8mb4";
      }
      return "";
    }
    case MySqlKind::kBinary: {
      const PlanTypeRow* row = FindRow(type.keyword);
      // VARBINARY is limited by its length and the BLOB types by the table. A keyword with no row
      // gets 0, so only empty values would pass.
      const int64_t limit = type.keyword == "VARBINARY" ? type.length : row ? row->maxBytes : 0;
      // Numbers count as well as texts and blobs, since they too must fit the binary column. With
      // nothing but NULLs no length is compared.
      if (others + stats.integers + stats.reals > 0 && stats.MaxBytes() > limit) {
        return "the column holds values of " + Count(stats.MaxBytes(), "bytes");
      }
      return "";
    }
  }
  return "";
}

}  // namespace zvdump
