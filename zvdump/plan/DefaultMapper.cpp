// Reading SQLite defaults and placing them on MySQL columns.
#include "zvdump/plan/DefaultMapper.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "zvdump/plan/DefaultTranslation.h"

#include "platform/ZVString.h"
#include "zvdump/text/TemporalText.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

using Kind = SqliteDefault::Kind;
using Placement = DefaultPlan::Placement;

// Gives back a view into the caller's text, so nothing is copied and the text must outlive the
// result. Text of nothing but blanks comes back empty.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// True when the parentheses around `text` enclose all of it.
bool IsWrapped(std::string_view text) {
  // A first and a last parenthesis alone prove nothing: "(1)+(2)" has both. The scan below looks
  // for a closing one that brings the depth back to zero before the end, which here happens at the
  // third character, and the answer is false.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  int depth = 0;
  // The quote character the scan is inside of, or 0. Parentheses within quotes are not counted, so
  // "(')')" still passes as wrapped. A doubled quote closes and reopens at once, which leaves the
  // state right without a case of its own.
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0 && i + 1 < text.size()) {
      return false;
    }
  }
  // A depth above zero means that some parenthesis stayed open, or that the last one stood inside
  // an open quote.
  return depth == 0;
}

// The text inside `quote`s with doubled quotes undone; false when the quotes
// do not enclose the whole expression.
bool Unquote(std::string_view text, char quote, std::string& out) {
  // The size test keeps a single quote character from serving as both the opening and the closing
  // one.
  if (text.size() < 2 || text.front() != quote || text.back() != quote) return false;
  out.clear();
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == quote) {
      // A quote inside the text must be the first of a pair, and the pair must end before the
      // closing quote. 'it''s' gives it's, while 'a' || 'b' fails at its second quote, so a
      // concatenation is not taken for one text.
      if (i + 2 >= text.size() || text[i + 1] != quote) return false;
      ++i;
    }
    out += text[i];
  }
  return true;
}

// The value 0 to 15 of a hexadecimal digit in either case, or -1, which callers test before they
// shift the value into a result.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Works in three steps: signs, then the hexadecimal form, then a decimal form checked by hand to
// its last character. Each early return hands back the untouched kNone result, so a partly read
// number does not get out.
SqliteDefault ReadSqliteNumber(std::string_view text, bool hexadecimal) {
  SqliteDefault number;
  bool negative = false;
  while (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    // Each minus flips the sign and a plus leaves it, with blanks allowed between them: "- -5"
    // reads as 5.
    negative = negative != (text.front() == '-');
    text = Trim(text.substr(1));
  }
  if (text.empty()) return number;
  if (hexadecimal && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Two characters of prefix and sixteen digits make 18.
    if (text.size() > 18) return number;  // more than 64 bits
    uint64_t value = 0;
    for (char c : text.substr(2)) {
      if (HexValue(c) < 0) return number;
      value = value << 4 | static_cast<uint64_t>(HexValue(c));
    }
    number.kind = Kind::kInteger;
    // The sum is done in unsigned arithmetic, where wrapping is defined, and the bits are then
    // taken as a signed number: 0xFFFFFFFFFFFFFFFF gives -1, and -0x1 gives -1 as well.
    number.integer = static_cast<int64_t>(negative ? 0 - value : value);
    number.value = IntegerText(number.integer);
    return number;
  }
  const auto isDigit = [&](size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };
  size_t i = 0;
  bool isReal = false;
  while (isDigit(i)) ++i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers but "." is not.
  size_t digits = i;
  if (i < text.size() && text[i] == '.') {
    isReal = true;
    const size_t start = ++i;
    while (isDigit(i)) ++i;
    digits += i - start;
  }
  if (digits == 0) return number;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    isReal = true;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (isDigit(i)) ++i;
    // An exponent mark needs at least one digit after it: "1e" and "1e+" are not numbers.
    if (i == start) return number;
  }
  // Anything left over, such as the rest of "1+2" or "12abc", makes the whole text no number.
  if (i != text.size()) return number;
  // The signs read above are folded into at most one minus. It has to be part of the text that is
  // parsed, because -9223372036854775808 fits 64 bits while its digits without the sign do not. A
  // plus is left out, as from_chars does not accept one.
  const std::string literal = (negative ? "-" : "") + std::string(text);
  if (!isReal) {
    int64_t value = 0;
    const auto result = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (result.ec == std::errc() && result.ptr == literal.data() + literal.size()) {
      number.kind = Kind::kInteger;
      number.integer = value;
      number.value = IntegerText(value);
      return number;
    }
  }
  // Reals, and integers too long for 64 bits (SQLite makes those REAL); an
  // overflow gives an infinity, as in SQLite.
  number.kind = Kind::kReal;
  number.real = zv::ParseDouble(std::string_view(literal));
  // Where RealText has no text for the number, the literal as written stands in, so that messages
  // can still show it.
  number.value = RealText(number.real).value_or(literal);
  return number;
}

namespace {

// The text SQLite's TEXT affinity makes of a real: 15 significant digits and
// always a point ("3.0", "1.0e+20"). Empty where that text does not read
// back to the same number (or is a negative zero): SQLite versions differ there.
std::string SqliteRealText(double value) {
  // Infinities and NaN have no such text either, and the sign bit is the way to tell -0.0 from
  // 0.0, since the two compare equal.
  if (!std::isfinite(value) || (value == 0 && std::signbit(value))) return "";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text = buffer;
  // 0.30000000000000004 prints as 0.3 with 15 digits, which reads back as another number, so it
  // gives an empty text.
  if (zv::ParseDouble(std::string_view(text)) != value) return "";
  const size_t exponent = text.find('e');
  const std::string_view mantissa = std::string_view(text).substr(0, exponent);
  if (mantissa.find('.') == std::string_view::npos) {
    // The point goes in front of the exponent when there is one: "1e+20" becomes "1.0e+20", and
    // "3" becomes "3.0".
    text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
  }
  return text;
}

// An integer or real default as the number a numeric column takes.
DefaultPlan PlaceNumber(const SqliteDefault& number, const MySqlType& type) {
  DefaultPlan plan;
  const std::string shown = number.value;
  switch (type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean: {
      int64_t value = number.integer;
      if (number.kind == Kind::kReal) {
        // SQLite's INTEGER affinity keeps -2^63 as a real, as it keeps
        // every real past the range within.
        if (!(number.real > -9.2233720368547758e18 && number.real < 9.2233720368547758e18) ||
            std::trunc(number.real) != number.real) {
          plan.dropped = "default " + shown + " does not fit " + type.TypeText();
          return plan;
        }
        // The range test above has to come before this cast, since converting a double outside
        // int64_t is undefined. It is written as a negated range so that NaN fails it too. A
        // default of 3.0 arrives here and becomes 3, while 3.5 was turned away.
        value = static_cast<int64_t>(number.real);
      }
      // Fitting 64 bits is not enough, as the column's own integer type may be narrower.
      if (!IntegerFits(type, value)) {
        plan.dropped = "default " + shown + " does not fit " + type.TypeText();
        return plan;
      }
      plan.placement = Placement::kLibrary;
      plan.value = IntegerText(value);
      return plan;
    }
    case MySqlKind::kDouble:
    case MySqlKind::kDecimal: {
      if (number.kind == Kind::kReal && !std::isfinite(number.real)) {
        plan.dropped = "default " + shown + " is not a finite number";
        return plan;
      }
      if (type.kind == MySqlKind::kDecimal) {
        // The digits before the point must fit into length minus scale. With length 5 and scale 2
        // that leaves three: -120 has four characters less one for the sign and fits, 1200 does
        // not. A fraction with more digits than the scale is refused, not rounded.
        const DecimalDigits digits =
            number.kind == Kind::kReal
                ? ShortestDigits(number.real)
                : DecimalDigits{static_cast<int>(number.value.size()) - (number.integer < 0), 0};
        if (digits.intDigits > type.length - type.scale || digits.fracDigits > type.scale) {
          plan.dropped = "default " + shown + " does not fit " + type.TypeText();
          return plan;
        }
      }
      plan.placement = Placement::kLibrary;
      // The dereference counts on the finite check at the top of this case.
      plan.value = number.kind == Kind::kInteger
                       ? number.value
                       : *RealText(number.real, type.kind == MySqlKind::kDecimal);
      return plan;
    }
    // Other types give an empty plan without a note; PlaceSourceDefault calls this for the four
    // numeric kinds alone.
    default:
      return plan;
  }
}

}  // namespace

// Tries the forms from the most definite to the least, and whatever none of them matches stays an
// expression for ReadDefaultExpression to judge. No DEFAULT at all gives kNone, which differs from
// DEFAULT NULL with its kNull.
SqliteDefault ReadSqliteDefault(const std::optional<std::string>& sql) {
  SqliteDefault result;
  if (!sql) return result;
  std::string_view text = Trim(*sql);
  while (IsWrapped(text)) text = Trim(text.substr(1, text.size() - 2));
  // Serves the keyword comparisons only. It keeps the quotes, so the text 'NULL' does not match
  // the keyword NULL and is read as a text further down.
  const std::string upper = UpperUtf8(text);

  static const struct {
    std::string_view word;
    Kind kind;
  } kKeywords[] = {
      {"NULL", Kind::kNull},
      {"CURRENT_TIMESTAMP", Kind::kCurrentTimestamp},
      {"CURRENT_DATE", Kind::kCurrentDate},
      {"CURRENT_TIME", Kind::kCurrentTime},
  };
  for (const auto& keyword : kKeywords) {
    if (upper == keyword.word) {
      result.kind = keyword.kind;
      return result;
    }
  }
  if (upper == "TRUE" || upper == "FALSE") {
    result.kind = Kind::kInteger;
    result.integer = upper == "TRUE";
    result.value = IntegerText(result.integer);
    return result;
  }
  std::string unquoted;
  if (Unquote(text, '\'', unquoted) || Unquote(text, '"', unquoted)) {
    result.kind = Kind::kText;
    result.value = std::move(unquoted);
    return result;
  }
  // X'' passes as an empty blob. An odd number of digits is no blob and falls through.
  if (text.size() >= 3 && (text[0] == 'x' || text[0] == 'X') &&
      Unquote(text.substr(1), '\'', unquoted) && unquoted.size() % 2 == 0) {
    std::string bytes;
    for (size_t i = 0; i < unquoted.size(); i += 2) {
      const int high = HexValue(unquoted[i]);
      const int low = HexValue(unquoted[i + 1]);
      // Stopping early leaves fewer bytes than digit pairs, which the size comparison after the
      // loop notices. Such a text ends up as an expression.
      if (high < 0 || low < 0) break;
      bytes += static_cast<char>(high << 4 | low);
    }
    if (bytes.size() * 2 == unquoted.size()) {
      result.kind = Kind::kBlob;
      result.value = std::move(bytes);
      return result;
    }
  }
  SqliteDefault number = ReadSqliteNumber(text, true);
  if (number.kind != Kind::kNone) return number;
  result.kind = Kind::kExpression;
  // The text is kept without its outer blanks and parentheses, otherwise as SQLite had it.
  result.value = std::string(text);
  return result;
}

// Takes the kind of the column chosen so far. The counts must match what PlaceSourceDefault will
// accept later: a number counted for a date column, say, would widen a type for a default that is
// dropped anyway.
bool AddDefaultToStats(const SqliteDefault& value, MySqlKind kind, ColumnStats& stats) {
  const bool numeric = kind == MySqlKind::kInteger || kind == MySqlKind::kBoolean ||
                       kind == MySqlKind::kDouble || kind == MySqlKind::kDecimal;
  const bool string = kind == MySqlKind::kText || kind == MySqlKind::kBinary;
  switch (value.kind) {
    case Kind::kInteger:
      if (numeric) stats.AddInteger(value.integer);
      if (string) stats.AddText(value.value);
      return numeric || string;
    case Kind::kReal:
      // An integer column does not count a real, so such a default leaves its type alone and is
      // tested against it in PlaceNumber.
      if (kind == MySqlKind::kDouble || kind == MySqlKind::kDecimal) {
        stats.AddReal(value.real);
        return true;
      }
      if (string) stats.AddText(value.value);
      return string;
    case Kind::kText: {
      // A date or time text too: its fraction digits may set the column's.
      const bool temporal =
          kind == MySqlKind::kDate || kind == MySqlKind::kDateTime || kind == MySqlKind::kTime;
      if (string || temporal) stats.AddText(value.value);
      return string || temporal;
    }
    case Kind::kBlob:
      // Blob bytes count for binary columns alone, as a text column drops a blob default.
      if (kind == MySqlKind::kBinary) stats.AddBlob(value.value);
      return kind == MySqlKind::kBinary;
    default:
      return false;
  }
}

namespace {

// `text` without blanks, to tell a changed form from a respaced one.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

// A CURRENT_ keyword or an expression, in the form MySQL computes it by.
DefaultPlan PlaceExpression(const SqliteDefault& value, const MySqlType& type, bool nullable) {
  // The CURRENT_ kinds carry no text in `value`, so the messages need their names from here.
  const std::string shown = value.kind == Kind::kCurrentTimestamp ? "CURRENT_TIMESTAMP"
                            : value.kind == Kind::kCurrentDate    ? "CURRENT_DATE"
                            : value.kind == Kind::kCurrentTime    ? "CURRENT_TIME"
                                                                  : value.value;
  DefaultPlan plan;
  // Keeps placement kNone and fills in the reason, so the caller can return the result straight
  // away.
  const auto drop = [&](const std::string& why) {
    plan.dropped = "default " + shown + " dropped: " + why;
    return plan;
  };
  const ReadExpression read = ReadDefaultExpression(value);
  std::string expression;
  switch (read.kind) {
    case ReadExpression::Kind::kNone:
      return drop(read.why);
    case ReadExpression::Kind::kClock: {
      // The column's type decides which clock is called, so the same default can be kept on one
      // column and dropped on another. An empty expression is the sign of a refusal.
      const ClockForm form = ClockDefault(read.clock, type);
      if (form.expression.empty()) return drop(form.why);
      expression = form.expression;
      plan.changed = "default " + shown + " becomes " + expression;
      break;
    }
    case ReadExpression::Kind::kConstant: {
      // SQLite writes a real number into a text column in its own way.
      const bool numeric = type.kind == MySqlKind::kInteger || type.kind == MySqlKind::kBoolean ||
                           type.kind == MySqlKind::kDouble || type.kind == MySqlKind::kDecimal;
      // Integers alone go into a text column: the result of 1+2 is the text 3 on both sides, but a
      // real result such as that of 1.5*2 is refused.
      const bool text = type.kind == MySqlKind::kText && read.value.kind == Kind::kInteger;
      if (!numeric && !text) {
        return drop("its value " + read.value.value + " is no " + type.TypeText() + " value");
      }
      // Whether a constant is kept at all is the same on every target.
      if (PlaceDefault(read.value, type, nullable, false, Target::kMariaDb).placement ==
          Placement::kNone) {
        return drop("its value " + read.value.value + " does not fit " + type.TypeText());
      }
      // The arithmetic itself is stored, not its result; the trial placement above only shows that
      // the result fits. That trial cannot come back here, because the value passed to it is a
      // plain integer or real. A result of 60000 for an integer column that ends at 127 is dropped
      // there.
      expression = read.mysql;
      // ReadDefaultExpression puts one pair of parentheses around the whole, which is taken off
      // for the comparison. "1 + 2" then equals "1+2" and needs no note, while "7/2" has become "7
      // DIV 2" and gets one.
      const std::string_view inner = std::string_view(expression).substr(1, expression.size() - 2);
      if (WithoutBlanks(inner) != WithoutBlanks(shown)) {
        plan.changed = "default " + shown + " becomes " + expression;
      }
      break;
    }
  }
  plan.placement = Placement::kExtra;
  plan.value = "DEFAULT " + expression;
  return plan;
}

// The server keeps a default's text as it prints it, with a character set's
// name before a text and parentheses around it: these bytes cover them.
constexpr size_t kPrintedDefaultBytes = 32;

// The bytes of the default's text as the server keeps it, escapes included.
size_t PrintedDefaultBytes(const DefaultPlan& plan) {
  // Raw bytes count double, so a blob of 10 bytes counts as 52.
  if (plan.bytes) return 2 * plan.value.size() + kPrintedDefaultBytes;
  size_t escapes = 0;
  // A quote, a backslash and a zero byte take one byte more when escaped: the text it's counts as
  // 4 + 1 + 32 = 37.
  for (char c : plan.value) escapes += c == '\'' || c == '\\' || c == '\0' ? 1 : 0;
  return plan.value.size() + escapes + kPrintedDefaultBytes;
}

// Chooses the placement without regard to the server's size limit, which PlaceDefault applies
// afterwards. The order matters: no default, NULL and auto-increment are settled first, then
// clocks and expressions, so that the switch on the type sees plain constants.
DefaultPlan PlaceSourceDefault(const SqliteDefault& value, const MySqlType& type, bool nullable,
                               bool autoIncrement, Target target) {
  DefaultPlan plan;
  if (value.kind == Kind::kNone) return plan;
  if (value.kind == Kind::kNull) {
    // A NULL default on a column that cannot be NULL, or on an auto-increment one, is left out
    // without a note, as nothing is lost. Other defaults of an auto-increment column get a note
    // below.
    if (nullable && !autoIncrement) {
      plan.placement = Placement::kLibrary;
      plan.isNull = true;
    }
    return plan;
  }
  const std::string shown = value.kind == Kind::kText ? "'" + value.value + "'" : value.value;
  if (autoIncrement) {
    plan.dropped = "default of an auto-increment column dropped";
    return plan;
  }
  auto drop = [&](const std::string& why) {
    // Starts from a fresh plan, so no placement or value set earlier stays beside the reason.
    plan = DefaultPlan();
    plan.dropped = why;
    return plan;
  };

  if (value.kind == Kind::kCurrentTimestamp || value.kind == Kind::kCurrentDate ||
      value.kind == Kind::kCurrentTime || value.kind == Kind::kExpression) {
    return PlaceExpression(value, type, nullable);
  }

  switch (type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
    case MySqlKind::kDouble:
    case MySqlKind::kDecimal: {
      SqliteDefault number = value;
      // A text such as ' 42 ' is converted as the column's affinity would do it. Hexadecimal is
      // off here, so '0x10' is no number and is dropped.
      if (value.kind == Kind::kText) number = ReadSqliteNumber(Trim(value.value), false);
      if (number.kind != Kind::kInteger && number.kind != Kind::kReal) {
        return drop("default " + shown + " dropped: it does not fit " + type.TypeText());
      }
      plan = PlaceNumber(number, type);
      if (!plan.dropped.empty()) plan.dropped += "; dropped";
      return plan;
    }
    case MySqlKind::kText: {
      if (value.kind == Kind::kBlob) return drop("BLOB default dropped on a text column");
      std::string text = value.value;
      if (value.kind == Kind::kReal) {
        text = SqliteRealText(value.real);
        if (text.empty()) {
          return drop("default " + shown + " dropped: SQLite's text of it depends on its version");
        }
      }
      if (type.IsLong()) {
        // For long text types the literal is the same on every target and only its form differs,
        // bare or as an expression, by what the server accepts.
        plan.placement = Placement::kTypeSuffix;
        plan.expression = !InfoOf(target).literalTextDefaults;
      } else {
        // The length is compared in characters, not in bytes, so a text with accented letters is
        // not refused for its longer UTF-8 form.
        if (ScanUtf8(text).chars > type.length) {
          return drop("default " + shown + " dropped: longer than " + type.TypeText());
        }
        plan.placement = Placement::kLibrary;
      }
      plan.value = std::move(text);
      return plan;
    }
    case MySqlKind::kBinary:
      // SQLite keeps a number default as a number; the column would give
      // the bytes of MySQL's text of it ('-0' for -0.0), another class.
      if (value.kind == Kind::kInteger || value.kind == Kind::kReal) {
        return drop("default " + shown + " dropped: a " + type.TypeText() +
                    " column gives bytes, not the number SQLite keeps; a blob literal (X'...') "
                    "as the default is kept");
      }
      // The library follows the type of a nullable VARBINARY with its own
      // DEFAULT NULL, which would win over one placed after the type.
      if (!type.IsLong() && nullable) {
        return drop("default " + shown + " dropped: a nullable " + type.TypeText() +
                    " cannot keep it");
      }
      // Texts and blobs are what still gets here. A text stays marked as text and a blob as raw
      // bytes, which decides how the literal is written.
      plan.placement = Placement::kTypeSuffix;
      plan.expression = type.IsLong() && !InfoOf(target).literalTextDefaults;
      plan.value = value.value;
      plan.bytes = value.kind == Kind::kBlob;
      return plan;
    case MySqlKind::kDate:
    case MySqlKind::kDateTime:
    case MySqlKind::kTime: {
      // The text the column gives back: the same shape and fraction digits.
      const TemporalText temporal =
          value.kind == Kind::kText ? ReadTemporalText(value.value) : TemporalText();
      const TemporalShape shape = type.kind == MySqlKind::kDate       ? TemporalShape::kDate
                                  : type.kind == MySqlKind::kDateTime ? TemporalShape::kDateTime
                                                                      : TemporalShape::kTime;
      // The fraction must have exactly the column's digits: with length 1, '12:30:00.5' fits a
      // time column and '12:30:00' does not, since the column would give it back with a digit
      // added. Dates have no fraction to compare.
      const bool fits = temporal.shape == shape &&
                        (shape == TemporalShape::kDate || temporal.fraction == type.length);
      if (!fits) {
        return drop("default " + shown + " dropped: it is no " + type.TypeText() + " value");
      }
      // Digits, dashes, colons and a blank: nothing to escape, nothing that
      // upper case changes.
      plan.placement = Placement::kExtra;
      plan.value = "DEFAULT '" + value.value + "'";
      return plan;
    }
  }
  return plan;
}

}  // namespace

// The outer step: takes the plan of PlaceSourceDefault and gives it up again where its text is too
// long for the server.
DefaultPlan PlaceDefault(const SqliteDefault& value, const MySqlType& type, bool nullable,
                         bool autoIncrement, Target target) {
  DefaultPlan plan = PlaceSourceDefault(value, type, nullable, autoIncrement, target);
  const TargetInfo& info = InfoOf(target);
  // A literal default of a VARCHAR sits in the table's row of defaults; the
  // others (after the type, or an expression) are texts the server keeps.
  const bool kept = plan.placement == Placement::kTypeSuffix || plan.placement == Placement::kExtra;
  // A limit of 0 stands for none.
  if (!kept || info.maxDefaultExpressionBytes == 0 || plan.isNull) return plan;
  // The printed size is compared, not that of the value. With a limit of 255, a text of 223 bytes
  // without escapes just passes and one of 224 is dropped.
  const size_t bytes = PrintedDefaultBytes(plan);
  if (bytes <= static_cast<size_t>(info.maxDefaultExpressionBytes)) return plan;
  // A new plan, so that a note on a changed form does not remain for a default that is not kept.
  DefaultPlan dropped;
  dropped.dropped = "default of " + std::to_string(plan.value.size()) +
                    " bytes dropped: " + std::string(info.server) + " keeps at most " +
                    std::to_string(info.maxDefaultExpressionBytes) + " bytes of a default's text";
  return dropped;
}

}  // namespace zvdump
