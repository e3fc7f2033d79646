// Column statistics: the per-cell accounting and the scan of a table.
#include "zvdump/scan/ColumnStats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/TemporalText.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

// Every integer from -2^53 to 2^53 has an exact double; beyond that, neighbours such as 2^53 and
// 2^53 + 1 share one.
constexpr int64_t kTwoPow53 = int64_t{1} << 53;
constexpr int64_t kSampleChars = 40;

// Powers of ten from 10^0 to 10^19, the largest a uint64_t holds.
constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (uint64_t& p : powers) {
    p = power;
    // The multiplication after 10^19 wraps, which is defined for unsigned arithmetic, and its
    // result is never stored.
    power *= 10;
  }
  return powers;
}();

// Digits without the sign. 999 and 1000 both have 10 bits, so the guess is 12330 >> 12 = 3 for
// each; 999 is below 10^3 and stays at 3, 1000 reaches it and gets 4.
int DecimalDigitCount(int64_t value) {
  // Magnitude as unsigned, so that the lowest int64 needs no special case.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // A new extreme comes with nearly every row of a rising key: no division.
  // floor(log10(2^bits)) is bits * 1233 >> 12 for every bit width up to 64,
  // one short of the digits at most, which the comparison makes good.
  const int guess = (static_cast<int>(std::bit_width(magnitude)) * 1233) >> 12;
  const int digits = guess + (magnitude >= kPowersOfTen[static_cast<size_t>(guess)]);
  // Zero has bit width 0 and is below 10^0, so the sum is 0, yet it is written with one digit.
  return std::max(digits, 1);
}

int IntegerChars(int64_t value) {
  return DecimalDigitCount(value) + (value < 0);
}

// The text must survive a round trip through int64. "7" and "007" both parse to 7, so at most one
// of them can equal IntegerText's form. The longest int64 text, the lowest value's, is 19 digits
// and a sign, hence the bound of 20.
bool IsCanonicalInteger(std::string_view text) {
  if (text.empty() || text.size() > 20) return false;
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         IntegerText(value) == text;
}

}  // namespace

void ColumnStats::AddInteger(int64_t value) {
  ++integers;
  // The longest text is that of the lowest or the highest value, so only a
  // new extreme can lengthen it.
  if (value < intMin) {
    intMin = value;
    // A new lowest value of zero or more cannot be longer than the highest one, so only a negative
    // one is measured here.
    if (value < 0) maxNumberChars = std::max<int64_t>(maxNumberChars, IntegerChars(value));
  }
  if (value > intMax) {
    intMax = value;
    maxNumberChars = std::max<int64_t>(maxNumberChars, IntegerChars(value));
  }
}

void ColumnStats::AddReal(double value) {
  ++reals;
  // NaN and infinities have no digits to measure: they count as reals but leave the widths alone.
  if (!std::isfinite(value)) {
    ++nonFiniteReals;
    return;
  }
  const RealShape shape = ShortestShape(value);
  // The two maxima may come from different values: 123.4 and 1.2345 together need 3 integer and 4
  // fraction digits.
  realIntDigits = std::max(realIntDigits, shape.digits.intDigits);
  realFracDigits = std::max(realFracDigits, shape.digits.fracDigits);
  maxNumberChars = std::max(maxNumberChars, shape.chars);
}

// Returns whether the text can stand as a quoted literal, that is valid UTF-8 without a NUL;
// ScanRows sizes it by this. An invalid text adds to the counts and the byte maximum only, since
// its characters cannot be counted.
bool ColumnStats::AddText(std::string_view bytes) {
  ++texts;
  maxTextBytes = std::max<int64_t>(maxTextBytes, bytes.size());
  const Utf8Scan scan = ScanUtf8(bytes);
  if (!scan.valid) {
    ++invalidTexts;
    return false;
  }
  if (scan.hasNul) ++nulTexts;
  maxTextChars = std::max(maxTextChars, scan.chars);
  maxCodePoint = std::max(maxCodePoint, scan.maxCodePoint);
  const TemporalText temporal = ReadTemporalText(bytes);
  switch (temporal.shape) {
    case TemporalShape::kDate:
      ++dateTexts;
      break;
    case TemporalShape::kDateTime:
      ++dateTimeTexts;
      // One bit for each fraction value met: 0 and 3 give 1 | 8 = 9. A mask keeps mixed precisions
      // apart and lets Merge combine parts with a plain OR.
      dateTimeFractions |= static_cast<uint8_t>(1u << temporal.fraction);
      break;
    case TemporalShape::kTime:
      ++timeTexts;
      timeFractions |= static_cast<uint8_t>(1u << temporal.fraction);
      break;
    case TemporalShape::kNone:
      break;
  }
  // This text is already in `texts`, so the difference is 1 exactly at the first valid text
  // without a temporal shape: 3 texts, one invalid and one a date, leave 1.
  if (temporal.shape == TemporalShape::kNone &&
      texts - invalidTexts - dateTexts - dateTimeTexts - timeTexts == 1) {
    firstOtherText = std::string(PrefixChars(bytes, kSampleChars));
  }
  if (IsCanonicalInteger(bytes)) ++integerTexts;
  return !scan.hasNul;
}

void ColumnStats::AddBlobOfLength(int64_t length) {
  ++blobs;
  maxBlobBytes = std::max(maxBlobBytes, length);
}

// Without integers the extremes describe no value, so they are not consulted.
bool ColumnStats::IntegersFitDouble() const {
  return integers == 0 || (intMin >= -kTwoPow53 && intMax <= kTwoPow53);
}

// The digit count grows with the magnitude, so the two extremes suffice: -1200 to 7 gives 4.
int ColumnStats::IntDigits() const {
  int digits = realIntDigits;
  if (integers > 0) {
    digits = std::max({digits, DecimalDigitCount(intMin), DecimalDigitCount(intMax)});
  }
  return digits;
}

int64_t ColumnStats::MaxChars() const {
  return std::max(maxTextChars, maxNumberChars);
}

// Number texts are ASCII, so their character count is also their byte count.
int64_t ColumnStats::MaxBytes() const {
  return std::max({maxTextBytes, maxBlobBytes, maxNumberChars});
}

namespace {

// Valid texts that are no date, date-time or time.
int64_t OtherTexts(const ColumnStats& stats) {
  return stats.texts - stats.invalidTexts - stats.dateTexts - stats.dateTimeTexts - stats.timeTexts;
}

}  // namespace

// `later` must cover the rows after this part's, or the sample would not be the column's first.
void ColumnStats::Merge(const ColumnStats& later) {
  // Runs before the sums below, because OtherTexts needs this part's own counts.
  if (OtherTexts(*this) == 0 && OtherTexts(later) > 0) firstOtherText = later.firstOtherText;
  nulls += later.nulls;
  integers += later.integers;
  reals += later.reals;
  texts += later.texts;
  blobs += later.blobs;
  intMin = std::min(intMin, later.intMin);
  intMax = std::max(intMax, later.intMax);
  nonFiniteReals += later.nonFiniteReals;
  realIntDigits = std::max(realIntDigits, later.realIntDigits);
  realFracDigits = std::max(realFracDigits, later.realFracDigits);
  maxNumberChars = std::max(maxNumberChars, later.maxNumberChars);
  invalidTexts += later.invalidTexts;
  nulTexts += later.nulTexts;
  maxTextChars = std::max(maxTextChars, later.maxTextChars);
  maxTextBytes = std::max(maxTextBytes, later.maxTextBytes);
  maxCodePoint = std::max(maxCodePoint, later.maxCodePoint);
  dateTexts += later.dateTexts;
  dateTimeTexts += later.dateTimeTexts;
  timeTexts += later.timeTexts;
  dateTimeFractions |= later.dateTimeFractions;
  timeFractions |= later.timeFractions;
  integerTexts += later.integerTexts;
  maxBlobBytes = std::max(maxBlobBytes, later.maxBlobBytes);
}

void TableStats::Merge(const TableStats& later) {
  // Columns pair up by position; a part with fewer columns, such as an empty one, grows first.
  if (columns.size() < later.columns.size()) columns.resize(later.columns.size());
  for (size_t i = 0; i < later.columns.size(); ++i) columns[i].Merge(later.columns[i]);
  // The first of the longest statements, as one scan finds it.
  if (later.maxStatementBytes > maxStatementBytes) {
    maxStatementBytes = later.maxStatementBytes;
    // The later part numbers its rows from its own start, so this part's count is added while
    // `rows` still excludes them: row 5 after 1000 rows becomes 1005.
    maxStatementRow = rows + later.maxStatementRow;
  }
  rows += later.rows;
  statementBytes += later.statementBytes;
}

TableStats ScanTable(SqliteSource& source, const SqliteTable& table, bool scriptIsUtf8) {
  // Kept, when small enough, for the copy, which then reads the table no more.
  auto cursor = source.OpenFirstRows(table, std::numeric_limits<int64_t>::max(), BlobRead::kLength);
  return ScanRows(*cursor, table, scriptIsUtf8);
}

// Cells are counted by their storage class, which in SQLite may change from row to row within a
// column. Each row is sized as an INSERT of its own.
TableStats ScanRows(SqliteRowCursor& cursor, const SqliteTable& table, bool scriptIsUtf8) {
  TableStats stats;
  stats.columns.resize(table.columns.size());
  // INSERT INTO `t` (`a`,`b`) VALUES (1,2); and a CR LF. Numbers count as
  // quoted, as they are in a text column.
  int64_t fixedBytes = 30 + static_cast<int64_t>(table.name.size());
  // Two backquotes and a comma around the name, and a comma in the values. The last column has no
  // commas, so the sum runs two bytes over.
  for (const auto& column : table.columns) fixedBytes += 4 + column.name.size();

  // Must not exceed the table's column count, which sized `stats.columns`.
  const int count = cursor.ColumnCount();
  while (cursor.Next()) {
    int64_t rowBytes = fixedBytes;
    for (int i = 0; i < count; ++i) {
      ColumnStats& column = stats.columns[i];
      switch (cursor.Type(i)) {
        case StorageClass::kNull:
          column.AddNull();
          rowBytes += 4;
          break;
        case StorageClass::kInteger:
          column.AddInteger(cursor.Integer(i));
          // The longest int64 text, 20 characters, and two quotes, whatever this value's length.
          rowBytes += 22;
          break;
        case StorageClass::kReal:
          column.AddReal(cursor.Real(i));
          rowBytes += 26;
          break;
        case StorageClass::kText: {
          const std::string_view bytes = cursor.Text(i);
          const bool quotable = column.AddText(bytes);
          // A text that is invalid or holds a NUL, or any text in a script that is not UTF-8, is
          // sized as a hexadecimal literal.
          rowBytes +=
              scriptIsUtf8 && quotable ? QuotedLiteralBytes(bytes) : HexLiteralBytes(bytes.size());
          break;
        }
        case StorageClass::kBlob: {
          const int64_t length = cursor.Length(i);
          column.AddBlobOfLength(length);
          rowBytes += HexLiteralBytes(length);
          break;
        }
      }
    }
    stats.statementBytes += rowBytes;
    // Strictly greater, so the first of equally long rows keeps its number.
    if (rowBytes > stats.maxStatementBytes) {
      stats.maxStatementBytes = rowBytes;
      stats.maxStatementRow = cursor.RowNumber();
    }
  }
  // Once Next has returned false, the last row's number serves as the row count.
  stats.rows = cursor.RowNumber();
  return stats;
}

}  // namespace zvdump
