// Declared types, affinities and the choice of each column's MySQL type.
#include "zvdump/plan/TypeMapper.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <limits>

#include "zvdump/plan/CharsetRepertoires.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// What a declared type asks for, before the data has its say.
enum class Intent {
  kInteger,
  kBoolean,
  kDouble,
  kDecimal,
  kDate,
  kDateTime,
  kTime,
  kVarchar,
  kText,
  kBlob,
  kVarbinary,
  kContent,  // nothing MySQL has a word for: the data decides
};

// MapColumn compares `base` with the declared name exactly, case included, so a new row must be
// spelled the way DeclaredType spells its base.
struct DeclaredRow {
  std::string_view base;
  Intent intent;
  std::string_view keyword;  // the integer type, for kInteger
};

// INT becomes INT but INTEGER becomes BIGINT, and both are still checked against the stored
// values. The keyword of an integer row must be one of kIntegerRanges, or RangeOf takes it for
// BIGINT. A name with no row here is mapped by its affinity.
constexpr DeclaredRow kDeclaredTypes[] = {
    {"TINYINT", Intent::kInteger, "TINYINT"},
    {"INT1", Intent::kInteger, "TINYINT"},
    {"SMALLINT", Intent::kInteger, "SMALLINT"},
    {"INT2", Intent::kInteger, "SMALLINT"},
    {"MEDIUMINT", Intent::kInteger, "MEDIUMINT"},
    {"INT3", Intent::kInteger, "MEDIUMINT"},
    {"INT", Intent::kInteger, "INT"},
    {"INT4", Intent::kInteger, "INT"},
    {"INTEGER", Intent::kInteger, "BIGINT"},
    {"BIGINT", Intent::kInteger, "BIGINT"},
    {"INT8", Intent::kInteger, "BIGINT"},
    {"BIG INT", Intent::kInteger, "BIGINT"},
    {"BOOL", Intent::kBoolean, ""},
    {"BOOLEAN", Intent::kBoolean, ""},
    {"REAL", Intent::kDouble, ""},
    {"DOUBLE", Intent::kDouble, ""},
    {"DOUBLE PRECISION", Intent::kDouble, ""},
    {"FLOAT", Intent::kDouble, ""},
    {"FLOAT4", Intent::kDouble, ""},
    {"FLOAT8", Intent::kDouble, ""},
    {"DECIMAL", Intent::kDecimal, ""},
    {"NUMERIC", Intent::kDecimal, ""},
    {"DEC", Intent::kDecimal, ""},
    {"FIXED", Intent::kDecimal, ""},
    {"NUMBER", Intent::kDecimal, ""},
    {"DATE", Intent::kDate, ""},
    {"DATETIME", Intent::kDateTime, ""},
    {"TIMESTAMP", Intent::kDateTime, ""},
    {"TIME", Intent::kTime, ""},
    {"CHAR", Intent::kVarchar, ""},
    {"VARCHAR", Intent::kVarchar, ""},
    {"NCHAR", Intent::kVarchar, ""},
    {"NVARCHAR", Intent::kVarchar, ""},
    {"CHARACTER", Intent::kVarchar, ""},
    {"VARYING CHARACTER", Intent::kVarchar, ""},
    {"CHARACTER VARYING", Intent::kVarchar, ""},
    {"CHAR VARYING", Intent::kVarchar, ""},
    {"NATIVE CHARACTER", Intent::kVarchar, ""},
    {"NATIONAL CHARACTER", Intent::kVarchar, ""},
    {"VARCHAR2", Intent::kVarchar, ""},
    {"NVARCHAR2", Intent::kVarchar, ""},
    {"TEXT", Intent::kText, ""},
    {"CLOB", Intent::kText, ""},
    {"TINYTEXT", Intent::kText, ""},
    {"MEDIUMTEXT", Intent::kText, ""},
    {"LONGTEXT", Intent::kText, ""},
    {"NTEXT", Intent::kText, ""},
    {"JSON", Intent::kText, ""},
    {"BLOB", Intent::kBlob, ""},
    {"TINYBLOB", Intent::kBlob, ""},
    {"MEDIUMBLOB", Intent::kBlob, ""},
    {"LONGBLOB", Intent::kBlob, ""},
    {"BYTEA", Intent::kBlob, ""},
    {"BINARY", Intent::kVarbinary, ""},
    {"VARBINARY", Intent::kVarbinary, ""},
};

struct IntegerRange {
  std::string_view keyword;
  int64_t min;
  int64_t max;
  int64_t unsignedMax;  // capped at the largest int64, all SQLite can store
  int bytes;
};

// BIGINT has to stay at index 4, which RangeOf returns for a keyword it does not find.
constexpr IntegerRange kIntegerRanges[] = {
    {"TINYINT", -128, 127, 255, 1},
    {"SMALLINT", -32768, 32767, 65535, 2},
    {"MEDIUMINT", -8388608, 8388607, 16777215, 3},
    {"INT", -2147483648LL, 2147483647LL, 4294967295LL, 4},
    {"BIGINT", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
     std::numeric_limits<int64_t>::max(), 8},
};

const IntegerRange& RangeOf(std::string_view keyword) {
  for (const auto& range : kIntegerRanges) {
    if (range.keyword == keyword) return range;
  }
  return kIntegerRanges[4];
}

// What `length` counts depends on the kind: characters for VARCHAR, bytes for VARBINARY, precision
// for DECIMAL, fraction digits for DATETIME and TIME, display width for integers. Zero means none
// was given, and TypeText then leaves it out for most types.
MySqlType Make(MySqlKind kind, std::string keyword, int length = 0, int scale = 0) {
  MySqlType type;
  type.kind = kind;
  type.keyword = std::move(keyword);
  type.length = length;
  type.scale = scale;
  return type;
}

MySqlType BigInt() {
  return Make(MySqlKind::kInteger, "BIGINT");
}
MySqlType Double() {
  return Make(MySqlKind::kDouble, "DOUBLE");
}
MySqlType LongText() {
  return Make(MySqlKind::kText, "LONGTEXT");
}
MySqlType LongBlob() {
  return Make(MySqlKind::kBinary, "LONGBLOB");
}

// MySQL packs each nine decimal digits into 4 bytes and the leftover digits into fewer. The
// integer and the fraction part are packed apart, so DECIMAL(10,2) takes 4 bytes for its 8 integer
// digits and 1 for the other 2, 5 in all.
int DecimalPartBytes(int digits) {
  static const int kLeftover[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
  if (digits <= 0) return 0;  // a scale above the precision leaves no integer part
  return digits / 9 * 4 + kLeftover[digits % 9];
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The type for whatever the column holds, when its declaration cannot hold
// it (or says nothing MySQL understands).
struct ContentChoice {
  MySqlType type;
  std::string what;  // what forced it, for the change text
};

// The order of the tests matters: the first class found must have a type that also holds every
// class tested after it. A BLOB column can take texts and numbers as bytes, and a text column can
// take numbers as digits, but not the reverse.
ContentChoice ChooseByContent(const ColumnStats& stats) {
  if (stats.blobs > 0) return {LongBlob(), "BLOB values"};
  if (stats.invalidTexts > 0) return {LongBlob(), "text that is not valid UTF-8"};
  if (stats.texts > 0) return {LongText(), "text"};
  if (stats.reals > 0) {
    // A double holds every integer exactly only up to 2^53. Larger ones beside reals would come
    // back changed, so such a column keeps its numbers as text.
    if (stats.IntegersFitDouble()) return {Double(), "real numbers"};
    return {LongText(), "integers beyond 2^53 beside real numbers"};
  }
  if (stats.integers > 0) return {BigInt(), "integers"};
  // The column holds nothing but NULL, or no rows at all. The empty reason tells the caller that
  // no value forced this choice.
  return {LongText(), ""};
}

}  // namespace

// VARCHAR and VARBINARY show their length even when it is 0, because MySQL requires one there.
// Other types show it only when set: a DATETIME of length 3 is DATETIME(3), one of length 0 plain
// DATETIME.
std::string MySqlType::TypeText() const {
  std::string text = keyword;
  if (kind == MySqlKind::kDecimal) {
    text += "(" + std::to_string(length) + "," + std::to_string(scale) + ")";
  } else if (length > 0 || keyword == "VARCHAR" || keyword == "VARBINARY") {
    text += "(" + std::to_string(length) + ")";
  }
  return text;
}

// A text column names its character set only when it has one of its own. Otherwise it inherits the
// table's, and at most a COLLATE clause is written.
std::string MySqlType::Modifiers(const CharsetInfo& table) const {
  if (isUnsigned) return "UNSIGNED";
  if (kind != MySqlKind::kText) return "";
  const CharsetInfo own = charset.empty() ? table : LookupCharset(charset, table.target);
  const std::string& chosen = CollationName(own, collation);
  const std::string collate = chosen.empty() ? "" : "COLLATE " + chosen;
  if (!charset.empty()) return "CHARACTER SET " + own.name + (collate.empty() ? "" : " ") + collate;
  return collate;
}

ValueKind MySqlType::Values() const {
  switch (kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
    case MySqlKind::kDouble:
      return ValueKind::kNumber;
    case MySqlKind::kDecimal:
      return ValueKind::kDecimal;
    case MySqlKind::kBinary:
      return ValueKind::kBinary;
    default:
      return ValueKind::kText;
  }
}

// Works for boolean columns too, since their keyword is TINYINT; they accept -128 to 127, not just
// 0 and 1.
bool IntegerFits(const MySqlType& type, int64_t value) {
  const IntegerRange& range = RangeOf(type.keyword);
  return type.isUnsigned ? value >= 0 && value <= range.unsignedMax
                         : value >= range.min && value <= range.max;
}

int CharBytes(const MySqlType& type, const CharsetInfo& table) {
  return type.charset.empty() ? table.maxBytesPerChar
                              : LookupCharset(type.charset, table.target).maxBytesPerChar;
}

namespace {

// Returns -1 for types of variable length, which tells the callers to work from the string length
// instead. DATETIME and TIME are counted with their longest fraction, whatever precision the
// column has.
int64_t FixedBytes(const MySqlType& type) {
  switch (type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      return RangeOf(type.keyword).bytes;
    case MySqlKind::kDouble:
      return 8;
    case MySqlKind::kDecimal:
      return DecimalPartBytes(type.length - type.scale) + DecimalPartBytes(type.scale);
    case MySqlKind::kDate:
      return 3;
    case MySqlKind::kDateTime:
      return 8;
    case MySqlKind::kTime:
      return 6;
    default:
      return -1;
  }
}

// Bytes of the longest value of a VARCHAR or VARBINARY column.
int64_t StringBytes(const MySqlType& type, const CharsetInfo& table) {
  // A VARCHAR length counts characters and a VARBINARY length bytes, so only the first is
  // multiplied. Widening to 64 bits before the product keeps a large declared length from
  // overflowing an int.
  return type.kind == MySqlKind::kText ? int64_t{type.length} * CharBytes(type, table)
                                       : type.length;
}

}  // namespace

int64_t KeyBytes(const MySqlType& type, const CharsetInfo& table) {
  const int64_t fixed = FixedBytes(type);
  if (fixed >= 0) return fixed;
  // A long type has no length to bound a key with, so it reports a size above any limit a key
  // could be checked against.
  if (type.IsLong()) return std::numeric_limits<int32_t>::max();
  return StringBytes(type, table);
}

int64_t RowBytes(const MySqlType& type, const CharsetInfo& table) {
  const int64_t fixed = FixedBytes(type);
  if (fixed >= 0) return fixed;
  // MySQL stores long values apart from the row, so they add only this small amount to the row
  // size, however long they are.
  if (type.IsLong()) return 12;
  const int64_t bytes = StringBytes(type, table);
  // The length prefix grows from one byte to two past 255 bytes. At 4 bytes per character
  // VARCHAR(63) takes 252 + 1 = 253 bytes, VARCHAR(64) 256 + 2 = 258.
  return bytes + (bytes > 255 ? 2 : 1);
}

int64_t InlineBytes(const MySqlType& type, const CharsetInfo& table) {
  const int64_t fixed = FixedBytes(type);
  if (fixed >= 0) return fixed;
  // MySQL counts every column of variable length at its worst prefix (tried
  // on 9.7: 196 such columns fit a row, whatever their lengths).
  const int64_t prefix = InfoOf(table.target).innodbInlinePrefixBytes;
  // A target without an inline prefix (0) counts a long column by its off-page size; one with a
  // prefix counts that prefix and a length byte.
  if (type.IsLong()) return prefix > 0 ? prefix + 1 : kInnodbOffPageBytes;
  const int64_t bytes = StringBytes(type, table);
  // A string shorter than the prefix counts only its own bytes: with 4 bytes per character,
  // VARCHAR(5) counts min(20, prefix) + 1.
  if (prefix > 0) return std::min(bytes, prefix) + 1;
  return bytes > 255 ? kInnodbOffPageBytes : bytes + 1;
}

// Turns a type into one of bounded length that can be indexed. Every kind but binary becomes a
// VARCHAR, and character set and collation are carried over so that the key compares texts as the
// column did. A length below 1 is raised to 1.
MySqlType KeyString(const MySqlType& type, int64_t length) {
  MySqlType key = type.kind == MySqlKind::kBinary ? Make(MySqlKind::kBinary, "VARBINARY")
                                                  : Make(MySqlKind::kText, "VARCHAR");
  key.length = static_cast<int>(std::max<int64_t>(length, 1));
  key.charset = type.charset;
  key.collation = type.collation;
  return key;
}

namespace {

constexpr int kMostFractionDigits = 6;  // MySQL's DATETIME(6), TIME(6)

// `fraction` is ignored for DATE, which has no time part. TIMESTAMP arrives here as kDateTime and
// so becomes DATETIME.
MySqlType Temporal(Intent intent, int fraction) {
  switch (intent) {
    case Intent::kDate:
      return Make(MySqlKind::kDate, "DATE");
    case Intent::kTime:
      return Make(MySqlKind::kTime, "TIME", fraction);
    default:
      return Make(MySqlKind::kDateTime, "DATETIME", fraction);
  }
}

// The one number of fraction digits in a mask of fraction lengths, or -1
// when it holds several.
int SoleFraction(uint8_t fractions) {
  // Bit n stands for texts with n fraction digits: the mask 0b1000 gives 3, while 0b1001 (0 and 3
  // digits) gives -1. An empty mask gives -1 as well.
  return std::has_single_bit(fractions) ? std::countr_zero(fractions) : -1;
}

// "0, 3 and 6" of a mask of fraction lengths.
std::string FractionList(uint8_t fractions) {
  std::string list;
  for (int n = 0; n <= kMostFractionDigits; ++n) {
    if (!(fractions & (1u << n))) continue;
    // No higher bit is left, so this is the final number and takes " and ". For the mask
    // 0b1001001, 3 still has the bit of 6 above it and takes a comma.
    const bool last = (fractions >> (n + 1)) == 0;
    list += (list.empty() ? "" : last ? " and " : ", ") + std::to_string(n);
  }
  return list;
}

// MapColumn takes a choice with an empty `why` silently and reports any other as a change of the
// declared type.
struct TemporalChoice {
  MySqlType type;
  std::string why;  // empty when the declaration (or the data, where it set no precision) chose it
};

// The type of a column declared DATE, DATETIME, TIMESTAMP or TIME whose
// cells are all texts or NULL: the temporal type that gives every text back
// unchanged (DATETIME(n) and TIME(n) when all hold n fraction digits), else
// LONGTEXT. `declaredFraction` is the declared precision, -1 for none.
TemporalChoice ChooseTemporal(Intent intent, int declaredFraction, const ColumnStats& stats) {
  // No declared precision (-1) becomes 0 and a precision of 9 becomes 6. `declaredFraction` itself
  // is kept, since the tests below must still tell these cases apart.
  const int kept = std::clamp(declaredFraction, 0, kMostFractionDigits);
  const MySqlType declared = Temporal(intent, intent == Intent::kDate ? 0 : kept);
  // With only NULLs there is nothing to contradict the declaration, so it stands; just a precision
  // cut down to MySQL's limit is reported.
  if (stats.texts == 0) {
    if (declared.kind != MySqlKind::kDate && declaredFraction > kMostFractionDigits) {
      return {declared, "asks for more fraction digits than MySQL keeps"};
    }
    return {declared, ""};
  }
  auto fractionWords = [](int n) {
    return n == 0 ? std::string() : " with " + std::to_string(n) + " fraction digits";
  };
  TemporalChoice choice;
  // The data outranks the declaration. Texts that are all plain dates make even a DATETIME column
  // a DATE, because DATETIME would give them back with a time of 00:00:00 added.
  if (stats.dateTexts == stats.texts) {
    choice = {Temporal(Intent::kDate, 0), "holds dates only"};
  } else if (stats.dateTimeTexts == stats.texts || stats.timeTexts == stats.texts) {
    const bool dateTimes = stats.dateTimeTexts == stats.texts;
    const uint8_t fractions = dateTimes ? stats.dateTimeFractions : stats.timeFractions;
    const int fraction = SoleFraction(fractions);
    const std::string what = dateTimes ? "dates with times" : "times of day";
    // MySQL writes every value of a column with the same number of fraction digits. If "10:00:00"
    // stood beside "10:00:00.5", TIME(1) would give the first back as "10:00:00.0", so such a mix
    // stays text.
    if (fraction < 0) {
      return {LongText(), "holds " + what + " with " + FractionList(fractions) +
                              " fraction digits, which no one " +
                              (dateTimes ? "DATETIME" : "TIME") + " type gives back unchanged"};
    }
    choice = {Temporal(dateTimes ? Intent::kDateTime : Intent::kTime, fraction),
              "holds " + what + fractionWords(fraction)};
    // Without a declared precision the data sets it.
    if (declaredFraction < 0 && choice.type.kind == declared.kind) choice.why.clear();
  } else if (stats.dateTexts + stats.dateTimeTexts + stats.timeTexts == stats.texts) {
    std::string mix;
    for (const auto& [count, name] :
         {std::pair{stats.dateTexts, "dates"}, std::pair{stats.dateTimeTexts, "dates with times"},
          std::pair{stats.timeTexts, "times of day"}}) {
      if (count > 0) mix += (mix.empty() ? "" : " beside ") + std::string(name);
    }
    return {LongText(), "holds " + mix + ", which no one type gives back unchanged"};
  } else {
    const std::string sample = stats.firstOtherText.empty()
                                   ? "texts that are"
                                   : Quoted(stats.firstOtherText) + ", which is";
    return {LongText(),
            "holds " + sample + " no " + declared.keyword + " value MySQL gives back unchanged"};
  }
  // Nothing changed, so there is nothing to report. A DATETIME(3) whose texts have no fraction
  // does not match and is reported as made DATETIME; a DATETIME(9) with six-digit texts matches
  // the cut-down DATETIME(6) but keeps its reason, since the declaration was not met.
  if (choice.type == declared && declaredFraction <= kMostFractionDigits) choice.why.clear();
  return choice;
}

// A text column whose every value is a date, or a date and time, or a time
// of day that one temporal type gives back unchanged becomes that type when
// `detect`; otherwise the mapping notes that it could.
void DetectTemporal(const std::string& declared, const ColumnStats& stats, bool detect,
                    ColumnMapping& mapping) {
  // One value that is not a valid text rules the column out, and so does a column without any
  // text, which gives no evidence of dates.
  if (stats.texts == 0 || stats.integers + stats.reals + stats.blobs + stats.invalidTexts > 0) {
    return;
  }
  const bool one =
      stats.dateTexts == stats.texts ||
      (stats.dateTimeTexts == stats.texts && SoleFraction(stats.dateTimeFractions) >= 0) ||
      (stats.timeTexts == stats.texts && SoleFraction(stats.timeFractions) >= 0);
  if (!one) return;
  // The intent passed here does not steer the result, because the test above has made sure that
  // the texts decide the type. Only the type is used; the reason is worded below instead.
  const TemporalChoice choice = ChooseTemporal(Intent::kDateTime, -1, stats);
  if (choice.type.kind == MySqlKind::kText) return;
  const std::string what = stats.dateTexts == stats.texts       ? "dates"
                           : stats.dateTimeTexts == stats.texts ? "dates with times"
                                                                : "times of day";
  const std::string was = declared.empty() ? "untyped, it" : declared;
  if (!detect) {
    mapping.note = "holds " + what + " only; --detect-dates makes it " + choice.type.TypeText();
    return;
  }
  mapping.type = choice.type;
  // The mapper may have reported a change already, and both steps are then told. A VARCHAR(5) full
  // of dates reads "holds values of 10 characters; made LONGTEXT; it holds dates only
  // (--detect-dates); made DATE".
  mapping.change += (mapping.change.empty() ? was + " holds " : "; it holds ") + what +
                    " only (--detect-dates); made " + mapping.type.TypeText();
}

}  // namespace

// Works in four steps: the declared name, or else its affinity, gives an intent; the texts decide
// whether the column needs its own character set; the switch keeps the declared type if the
// statistics show that every stored value fits, and widens it otherwise; a column that ends up as
// text is then checked for dates and given its character set. `change` stays empty where the
// declaration was kept.
ColumnMapping MapColumn(const DeclaredType& declared, const ColumnStats& stats,
                        const MapContext& context) {
  ColumnMapping mapping;
  if (context.autoIncrement) {
    mapping.type = BigInt();
    return mapping;
  }

  Intent intent = Intent::kContent;
  std::string_view integerKeyword = "BIGINT";
  const DeclaredRow* row = nullptr;
  for (const auto& candidate : kDeclaredTypes) {
    if (candidate.base == declared.base) row = &candidate;
  }
  if (row) {
    intent = row->intent;
    // Empty for rows other than integers, which is harmless as only the kInteger case reads it.
    // Names matched by affinity alone keep the BIGINT set above.
    integerKeyword = row->keyword;
  } else if (declared.affinity == Affinity::kInteger) {
    intent = Intent::kInteger;
  } else if (declared.affinity == Affinity::kText) {
    intent = Intent::kText;
  } else if (declared.affinity == Affinity::kReal) {
    intent = Intent::kDouble;
  } else if (declared.affinity == Affinity::kBlob && !declared.base.empty()) {
    // SQLite gives a column without a declared type blob affinity too. The test for an empty name
    // leaves such a column to kContent, as it does not ask for a BLOB.
    intent = Intent::kBlob;
  }
  const std::string& what = declared.text;
  // -1 means no argument was declared, which the cases below must tell from a declared 0.
  const int arg0 = declared.args.empty() ? -1 : declared.args[0];

  // A text column's own character set, when the table's cannot hold its texts
  // for sure: a strict server refuses a character its set lacks. (Texts
  // written as raw bytes, those with a NUL, need a UTF-8 set.)
  std::string ownCharset;
  std::string charsetChange;
  // The tests run from certain to doubtful. A code point above `possibleUpTo` settles it at once;
  // one between `certainUpTo` and `possibleUpTo` needs the texts themselves checked, so that
  // callback is asked last, and only for a set whose repertoire is known. Without a callback the
  // column gets utf8mb4.
  if (stats.maxCodePoint > context.charset.possibleUpTo) {
    ownCharset = "utf8mb4";
    charsetChange =
        "holds characters that " + context.charset.name + " lacks; given character set utf8mb4";
  } else if (stats.nulTexts > 0 && context.charset.name != "utf8mb4" &&
             context.charset.name != "utf8mb3") {
    ownCharset = "utf8mb4";
    charsetChange = "holds texts with NUL characters; given character set utf8mb4";
  } else if (stats.maxCodePoint > context.charset.certainUpTo &&
             !(HasRepertoire(context.charset.name) && context.textsFitCharset &&
               context.textsFitCharset())) {
    ownCharset = "utf8mb4";
    charsetChange = "holds characters beyond ASCII that " + context.charset.name +
                    " may lack; given character set utf8mb4";
  }
  const int charBytes = ownCharset.empty() ? context.charset.maxBytesPerChar : 4;
  // The 2 bytes are the length prefix. With a row limit of 65535 bytes, utf8mb4 leaves 65533 / 4 =
  // 16383 characters. This is why the character set is settled before the type.
  const int64_t maxVarchar = (kMaxRowBytes - 2) / charBytes;

  auto widen = [&](MySqlType type, const std::string& why) {
    mapping.type = std::move(type);
    mapping.change = what + " " + why + "; made " + mapping.type.TypeText();
  };
  auto byContent = [&] {
    ContentChoice choice = ChooseByContent(stats);
    // No change is reported where the declaration asked for nothing specific or where no value
    // forced the type.
    if (intent == Intent::kContent || choice.what.empty()) {
      mapping.type = choice.type;
    } else {
      widen(choice.type, "holds " + choice.what);
    }
  };

  switch (intent) {
    case Intent::kInteger: {
      if (!stats.OnlyIntegers()) {
        byContent();
        break;
      }
      const IntegerRange& range = RangeOf(integerKeyword);
      const int64_t low = declared.isUnsigned ? 0 : range.min;
      const int64_t high = declared.isUnsigned ? range.unsignedMax : range.max;
      // Without integers `intMin` and `intMax` describe no value, so the count is tested first.
      if (stats.integers == 0 || (stats.intMin >= low && stats.intMax <= high)) {
        mapping.type = Make(MySqlKind::kInteger, std::string(integerKeyword),
                            arg0 > 0 && arg0 <= 255 ? arg0 : 0);
        mapping.type.isUnsigned = declared.isUnsigned;
      } else {
        // Goes straight to signed BIGINT, which holds every integer SQLite can store, instead of
        // the next size up. It also covers a negative value in an unsigned column.
        widen(BigInt(), "holds values from " + IntegerText(stats.intMin) + " to " +
                            IntegerText(stats.intMax));
      }
      break;
    }
    case Intent::kBoolean:
      if (!stats.OnlyIntegers()) {
        byContent();
      } else if (stats.integers == 0 || (stats.intMin >= -128 && stats.intMax <= 127)) {
        mapping.type = Make(MySqlKind::kBoolean, "TINYINT", 1);
      } else {
        widen(BigInt(), "holds values from " + IntegerText(stats.intMin) + " to " +
                            IntegerText(stats.intMax));
      }
      break;
    case Intent::kDouble:
      if (stats.OnlyNumbers() && stats.IntegersFitDouble()) {
        mapping.type = Double();
      } else {
        byContent();
      }
      break;
    case Intent::kDecimal: {
      if (!stats.OnlyNumbers()) {
        byContent();
        break;
      }
      // A DECIMAL without arguments gets precision 10 and scale 0, as in MySQL. The scale is then
      // held to the precision, which MySQL demands.
      int precision = std::clamp(arg0 > 0 ? arg0 : 10, 1, kMaxDecimalPrecision);
      int scale = declared.args.size() > 1 ? declared.args[1] : 0;
      scale = std::clamp(scale, 0, std::min(kMaxDecimalScale, precision));
      const int intDigits = stats.IntDigits();
      const int fracDigits = stats.realFracDigits;
      if (intDigits <= precision - scale && fracDigits <= scale) {
        mapping.type = Make(MySqlKind::kDecimal, "DECIMAL", precision, scale);
        break;
      }
      // Integer and fraction digits are widened apart, so neither loses room to the other. A
      // DECIMAL(10,2) holding 123.456 keeps its 8 integer digits and needs scale 3, which makes it
      // DECIMAL(11,3).
      const int wideScale = std::max(scale, fracDigits);
      const int widePrecision = std::max(precision - scale, intDigits) + wideScale;
      const std::string why = "holds values with " + std::to_string(intDigits) +
                              " digits before and " + std::to_string(fracDigits) +
                              " after the point";
      if (widePrecision <= kMaxDecimalPrecision && wideScale <= kMaxDecimalScale) {
        widen(Make(MySqlKind::kDecimal, "DECIMAL", widePrecision, wideScale), why);
      } else if (stats.IntegersFitDouble()) {
        // Past MySQL's DECIMAL limits a double is used, unless the column has integers it cannot
        // hold exactly; then the content decides.
        widen(Double(), why);
      } else {
        byContent();
      }
      break;
    }
    case Intent::kDate:
    case Intent::kDateTime:
    case Intent::kTime: {
      // ChooseTemporal expects texts and NULLs only, so any other value is dealt with before the
      // call.
      if (stats.integers + stats.reals + stats.blobs + stats.invalidTexts > 0) {
        byContent();
        break;
      }
      TemporalChoice choice = ChooseTemporal(intent, arg0, stats);
      if (choice.why.empty()) {
        mapping.type = std::move(choice.type);
      } else {
        widen(std::move(choice.type), choice.why);
      }
      break;
    }
    case Intent::kVarchar: {
      if (stats.blobs + stats.invalidTexts > 0) {
        byContent();
      } else if (arg0 < 0) {
        // SQLite accepts a VARCHAR without a length but MySQL does not, so the column becomes
        // LONGTEXT with no change reported.
        mapping.type = LongText();
      } else if (arg0 > maxVarchar) {
        widen(LongText(), "is longer than a VARCHAR of " +
                              (ownCharset.empty() ? context.charset.name : ownCharset) + " can be");
      } else if (stats.MaxChars() > arg0) {
        // Numbers are allowed in a VARCHAR, as they can be written as digits. SQLite does not
        // enforce the declared length, so longer values do occur and must not be cut.
        widen(LongText(), "holds values of " + IntegerText(stats.MaxChars()) + " characters");
      } else {
        mapping.type = Make(MySqlKind::kText, "VARCHAR", arg0);
      }
      break;
    }
    case Intent::kText:
      if (stats.blobs + stats.invalidTexts > 0) {
        byContent();
      } else {
        mapping.type = LongText();
      }
      break;
    case Intent::kBlob:
      mapping.type = LongBlob();
      break;
    case Intent::kVarbinary:
      if (arg0 < 0) {
        mapping.type = LongBlob();
      } else if (stats.MaxBytes() > arg0 || arg0 > kMaxRowBytes - 3) {
        widen(LongBlob(), "holds values of " + IntegerText(stats.MaxBytes()) + " bytes");
      } else {
        mapping.type = Make(MySqlKind::kBinary, "VARBINARY", arg0);
      }
      break;
    case Intent::kContent:
      byContent();
      break;
  }
  // Runs before the character set is assigned, because a column that turns into a temporal type
  // must not carry one.
  if (mapping.type.kind == MySqlKind::kText && !context.autoIncrement) {
    DetectTemporal(declared.text, stats, context.detectDates, mapping);
  }
  if (mapping.type.kind == MySqlKind::kText) {
    // Left empty when the table's own set will do, which Modifiers and CharBytes read as "use the
    // table's".
    mapping.type.charset = ownCharset;
    if (!charsetChange.empty()) {
      mapping.change += (mapping.change.empty() ? "" : "; ") + charsetChange;
    }
  }
  return mapping;
}

}  // namespace zvdump
