// SQLite expressions into MySQL items: operators by their types, functions
// through one table of equal forms, everything else refused by name.
#include "zvdump/sql/ExprTranslator.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string_view>
#include <utility>

#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"
#include "zvdump/sql/TranslationParts.h"

namespace zvdump::sql {
namespace {

// Includes both ends: 2^53 itself is a double, while 2^53 + 1 = 9007199254740993 is the first
// integer that is not and rounds to 9007199254740992. The result feeds exactInDouble, which
// decides whether an integer may meet a real in MySQL as it stands.
bool ExactInDouble(long long value) {
  constexpr long long kLimit = 1LL << 53;
  return value >= -kLimit && value <= kLimit;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // A plain char may be signed, so a byte such as 0xC3 could read as negative and slip under the
    // test. UTF-8 writes each character beyond ASCII in bytes from 0x80 up, so one byte is enough
    // to tell.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

ItemPtr Keyword(const char16_t* text) {
  return ExprTranslator::Raw(text);
}

// A real as MySQL reads a double (with an exponent; without one MySQL reads
// DECIMAL), in the shortest form that reads back as the same double.
std::u16string DoubleText(double value) {
  // Tries one significant digit, then two, up to 17, which suffice for a finite double. 0.25
  // prints as 2e-01 with one digit and reads back as 0.2, so the loop goes on to 2.5e-01, which
  // reads back the same. The longest such text, sign and three-digit exponent included, stays well
  // below 40 characters.
  char text[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return zv::Utf8ToUtf16(text);
}

}  // namespace

// Both ends are included, so a literal is the range from itself to itself. Callers must pass low
// <= high.
NumberBounds NumberBounds::Integers(long long low, long long high) {
  NumberBounds bounds;
  bounds.integral = true;
  bounds.low = low;
  bounds.high = high;
  // Each end becomes a double before its sign is dropped: negating -2^63 as a long long would
  // overflow, while its double gives 2^63. An end beyond 2^53 may be rounded here; low and high
  // keep the exact values.
  bounds.magnitude =
      std::max(std::fabs(static_cast<double>(low)), std::fabs(static_cast<double>(high)));
  return bounds;
}

// Bounds without the integral mark: the value lies between -magnitude and +magnitude, and low and
// high carry nothing to rely on. Reals use it, and so does an integer cut from a real, whose exact
// ends are not known.
NumberBounds NumberBounds::Magnitude(double magnitude) {
  NumberBounds bounds;
  bounds.magnitude = magnitude;
  return bounds;
}

// The bounds of a value that may come from either side. Exact ends survive only if both sides have
// them: [1, 5] with [-3, 2] gives [-3, 5]. An integer range beside a real keeps just the larger
// magnitude.
NumberBounds NumberBounds::Either(const NumberBounds& other) const {
  NumberBounds both = Magnitude(std::max(magnitude, other.magnitude));
  if (integral && other.integral) {
    both = Integers(std::min(low, other.low), std::max(high, other.high));
  }
  return both;
}

namespace {

// The bounds of `left` op `right` (+ - * / %), refusing where the stored
// data takes integers past 64 bits or reals past the range of doubles.
NumberBounds ArithmeticBounds(const std::string& op, const TypedItem& left, const TypedItem& right,
                              size_t offset) {
  const NumberBounds& a = left.bounds;
  const NumberBounds& b = right.bounds;
  const bool integers = left.type == ValueType::kInteger && right.type == ValueType::kInteger;
  // The exact road needs more than the integer type: both sides must have integer ends. An integer
  // bounded by magnitude alone falls through to the code below and ends with unknown bounds.
  if (integers && a.integral && b.integral) {
    long long low = 0, high = 0;
    bool past = false;
    if (op == "+") {
      past = __builtin_add_overflow(a.low, b.low, &low) ||
             __builtin_add_overflow(a.high, b.high, &high);
    } else if (op == "-") {
      // The smallest difference takes the largest subtrahend and the other way round: [1, 5] - [2,
      // 10] runs from 1 - 10 = -9 to 5 - 2 = 3. The builtins report an overflow instead of leaving
      // it undefined.
      past = __builtin_sub_overflow(a.low, b.high, &low) ||
             __builtin_sub_overflow(a.high, b.low, &high);
    } else if (op == "*") {
      // Signs can put the extremes of a product at any pair of ends, so all four are tried: [-2,
      // 3] * [-5, 4] gives 10, -8, -15 and 12, hence [-15, 12]. Starting from the reversed limits
      // lets the first product set both ends.
      low = INT64_MAX;
      high = INT64_MIN;
      for (long long x : {a.low, a.high}) {
        for (long long y : {b.low, b.high}) {
          long long product = 0;
          past = past || __builtin_mul_overflow(x, y, &product);
          low = std::min(low, product);
          high = std::max(high, product);
        }
      }
    } else {
      // A quotient or remainder is no larger than the dividend; only
      // -2^63 / -1 leaves the range.
      past = op == "/" && a.low == INT64_MIN && b.low <= -1 && b.high >= -1;
      // The larger distance from zero of the dividend's ends bounds the result in both directions,
      // since the divisor may change its sign: a dividend in [-7, 3] gives [-7, 7]. The case of
      // -2^63 is split off because -a.low would overflow there; its upper end is then the largest
      // 64-bit integer.
      const long long most = a.low == INT64_MIN ? INT64_MAX : std::max(-a.low, a.high);
      low = a.low == INT64_MIN ? INT64_MIN : -most;
      high = most;
    }
    if (past) {
      Refuse(offset, std::string("the integers the columns hold take ") +
                         (op == "*"   ? "this product"
                          : op == "/" ? "this quotient"
                                      : "this sum") +
                         " past 64 bits, where SQLite goes on in reals and MySQL fails the read; "
                         "CAST an operand AS REAL to compute in reals in both");
    }
    return NumberBounds::Integers(low, high);
  }
  // Without known bounds on both sides there is nothing to check, so no refusal is raised and the
  // result is unbounded too.
  if (!a.Known() || !b.Known()) return NumberBounds();
  double magnitude = HUGE_VAL;
  if (op == "+" || op == "-") {
    magnitude = a.magnitude + b.magnitude;
  } else if (op == "*") {
    magnitude = a.magnitude * b.magnitude;
  } else if (op == "%") {
    // A remainder is no larger than the dividend and smaller than the divisor. Truncating both
    // sides first, as RealRemainder does, keeps that true: 7.5 % 2.5 is 7 % 2 = 1.
    magnitude = std::min(a.magnitude, b.magnitude);
  } else {
    return NumberBounds();  // a quotient of reals grows without a bound on the divisor
  }
  // The magnitude is itself computed in doubles, so a bound past the range has become infinity,
  // which this test catches as well. Integers are let through, because their bounds are dropped on
  // return.
  if (magnitude > 1.7976931348623157e308 && !integers) {
    Refuse(offset,
           "the reals the columns hold take this arithmetic past the range of doubles, where "
           "SQLite gives infinity and MySQL fails the read");
  }
  return integers ? NumberBounds() : NumberBounds::Magnitude(magnitude);
}

}  // namespace

// Reads an integer literal, with at most one minus before it, into `value`. False means the caller
// must treat the expression some other way, and `value` may then have been overwritten. A doubled
// minus or a unary plus is not taken.
bool IntegerLiteral(const Expr& expr, long long& value) {
  const Expr* inner = &expr;
  bool negative = false;
  if (expr.kind == NodeKind::kUnary) {
    const auto& unary = static_cast<const struct Unary&>(expr);
    if (unary.op != "-" || !unary.operand) return false;
    inner = unary.operand.get();
    negative = true;
  }
  if (inner->kind != NodeKind::kLiteral) return false;
  const auto& literal = static_cast<const struct Literal&>(*inner);
  // TRUE and FALSE arrive as integer literals whose text is the word. They are turned away here
  // because strtoll would read them as 0; Literal() writes them itself.
  if (literal.type != Literal::Type::kInteger || literal.text == "TRUE" ||
      literal.text == "FALSE") {
    return false;
  }
  // strtoll and strtoull set errno on failure but do not clear it on success, so a stale ERANGE
  // would turn a good literal away.
  errno = 0;
  char* end = nullptr;
  const bool hex = literal.text.size() > 2 && (literal.text[1] == 'x' || literal.text[1] == 'X');
  // Hex digits are the bits of a signed 64-bit integer, as SQLite takes them: 0xFFFFFFFFFFFFFFFF
  // is -1. Reading them as signed would report a range error from 0x8000000000000000 up.
  value = hex ? static_cast<long long>(std::strtoull(literal.text.c_str(), &end, 16))
              : std::strtoll(literal.text.c_str(), &end, 10);
  if (errno == ERANGE) return false;
  if (negative) value = -value;
  return true;
}

// Finds the type of a value that may come from either of two sources. NULL gives way to the other
// side, and two different kinds of number become kNumeric, integer or real not being settled. On
// false `out` is left alone. `a` and `b` are copies, so a caller may pass its running type as both
// `a` and `out`, as Case does.
bool Unify(ValueType a, ValueType b, ValueType& out) {
  if (a == ValueType::kNull) {
    out = b;
  } else if (b == ValueType::kNull || a == b) {
    out = a;
  } else if (IsNumber(a) && IsNumber(b)) {
    out = ValueType::kNumeric;
  } else {
    return false;
  }
  return true;
}

// A looser Unify for values that are handed on rather than computed with: an integer with a text,
// or a text with a date, becomes kAny. Reals and blobs are not in the list, so a blob beside a
// text still fails.
bool UnifyPassed(ValueType a, ValueType b, ValueType& out) {
  if (Unify(a, b, out)) return true;
  auto textual = [](ValueType t) {
    return t == ValueType::kAny || t == ValueType::kIntegerOrText || t == ValueType::kInteger ||
           t == ValueType::kText || IsTemporal(t);
  };
  if (!textual(a) || !textual(b)) return false;
  out = ValueType::kAny;
  return true;
}

// The wording for refusals: a column is named together with what it holds, where that is known, so
// that the user can find it. Other expressions give their type alone.
std::string Described(const TypedItem& item) {
  if (item.column.empty()) return ValueTypeName(item.type);
  return "the column '" + item.column + "' (" +
         (item.holds.empty() ? std::string(ValueTypeName(item.type)) : item.holds) + ")";
}

const char* ValueTypeName(ValueType type) {
  // Indexed by the value of ValueType, so the names must stand in the order of the enum. The
  // static_assert below catches a changed count but not a changed order.
  static const char* const kNames[] = {
      "NULL", "integer", "real",      "number", "decimal",      "text",
      "blob", "date",    "date-time", "time",   "mixed values", "integers and texts"};
  static_assert(std::size(kNames) == static_cast<size_t>(ValueType::kIntegerOrText) + 1);
  return kNames[static_cast<int>(type)];
}

// The defaults of ExprContext suit a place that knows no sub-selects and no limit on characters. A
// context that does translate sub-selects overrides this and fills in the type and the collated
// flag, which InSelect and ScalarSelect read afterwards.
std::u16string ExprContext::SubSelect(const Select& select, size_t, SubSelectUse, ValueType&,
                                      bool&) {
  Refuse(select.position, "a sub-select is not translated here");
}

bool ExprContext::FitsScript(const std::string&) const {
  return true;
}

// The text goes out as given, neither quoted nor escaped. Text from the database has to pass
// through TextLiteral or AppendSQLValue first; number texts, keywords and ready sub-selects may
// come here directly.
ItemPtr ExprTranslator::Raw(std::u16string text) {
  auto item = std::make_unique<SelectItem>();
  item->Suffix = std::move(text);
  return item;
}

ItemPtr ExprTranslator::Call(std::u16string name, std::vector<ItemPtr> args) {
  auto item = std::make_unique<SelectItem>();
  item->Operator = std::move(name);
  item->Children = std::move(args);
  return item;
}

// Pass false for `bracketed` where the "operator" is really a piece of syntax, as USING in
// CONVERT(x USING utf8mb4) or FROM in TRIM: a pair of brackets inside would not parse.
ItemPtr ExprTranslator::Infix(std::u16string op, ItemPtr left, ItemPtr right, bool bracketed) {
  auto item = std::make_unique<SelectItem>();
  item->Operator = std::move(op);
  item->Infix = 1;
  item->Bracketed = bracketed;
  item->Children.push_back(std::move(left));
  item->Children.push_back(std::move(right));
  return item;
}

ItemPtr ExprTranslator::Alias(ItemPtr left, const std::string& alias) {
  auto item = Infix(u"AS", std::move(left), Raw(zv::Utf8ToUtf16(alias)), false);
  item->QuoteOpen = item->QuoteClose = u"`";
  return item;
}

TypedItem ExprTranslator::TextLiteral(const std::string& text) {
  std::u16string literal;
  // Both branches end in the same characters with the same collation. The first writes a readable
  // text literal, the second a binary one that CONVERT ... USING in Recollate turns back into
  // text.
  if (m_context.FitsScript(text)) {
    zv::AppendSQLValue(CZVVariant(text.c_str(), 1, zv::kDataTypeText), literal);
  } else {
    // The script's code page lacks a character: the bytes, read as UTF-8.
    zv::AppendSQLValue(CZVVariant(static_cast<const void*>(text.data()),
                                  static_cast<int>(text.size()), zv::kDataTypeBinary),
                       literal);
  }
  TypedItem typed =
      Typed(Recollate(Raw(literal), m_context.Dialect()), ValueType::kText, IsAscii(text));
  // The literal now carries a COLLATE of its own, so JoinCollations can leave it as it is.
  typed.explicitCollation = true;
  return typed;
}

// Writes an integer as the text SQLite would make of it. CastValue sends dates and times here as
// well. The character set and the COLLATE are both spelt out, so that the result does not follow
// the connection's settings and matches the other texts of the translation.
TypedItem ExprTranslator::IntegerText(TypedItem integer) {
  TypedItem text =
      Typed(Infix(u"COLLATE", CastAs(std::move(integer.item), u"CHAR CHARACTER SET utf8mb4"),
                  Raw(m_context.Dialect().textCollation), false),
            ValueType::kText);
  text.explicitCollation = true;
  return text;
}

// CONVERT comes before COLLATE because MySQL accepts a collation only on a text of its own
// character set: a latin1 column would be refused with a utf8mb4 collation put on it directly.
ItemPtr ExprTranslator::Recollate(ItemPtr text, const SqlDialect& dialect) {
  auto converted = Call(u"CONVERT", {});
  converted->Children.push_back(Infix(u"USING", std::move(text), Keyword(u"utf8mb4"), false));
  return Infix(u"COLLATE", std::move(converted), Raw(dialect.textCollation), false);
}

TypedItem ExprTranslator::Translate(const Expr& expr) {
  // SQLite carries a COLLATE up through the expressions around it: they
  // compare by it too (only BINARY is translated).
  const int named = m_namedCollations;
  TypedItem result = TranslateNode(expr);
  if (m_namedCollations > named && !result.namedCollation) {
    result.collation = TextRule::kBinary;
    result.namedCollation = true;
  }
  return result;
}

// Picks the method by the node's kind; each cast relies on kind and class agreeing. The word
// `struct` is needed because this class has methods named Literal, Unary, Case and so on, which
// hide the node types of the same names.
TypedItem ExprTranslator::TranslateNode(const Expr& expr) {
  switch (expr.kind) {
    case NodeKind::kLiteral:
      return Literal(static_cast<const struct Literal&>(expr));
    case NodeKind::kColumn: {
      TypedItem column =
          m_context.ColumnItem(static_cast<const struct Column&>(expr), m_aggregateDepth > 0);
      // With affinities unknown, ApplyAffinities refuses a comparison between different storage
      // classes instead of assuming that no conversion takes place.
      if (!m_context.KnowsAffinities()) column.affinity = OperandAffinity::kUnknown;
      return column;
    }
    case NodeKind::kUnary:
      return Unary(static_cast<const struct Unary&>(expr));
    case NodeKind::kBinary:
      return Binary(static_cast<const struct Binary&>(expr));
    case NodeKind::kFunction:
      return Function(static_cast<const struct Function&>(expr));
    case NodeKind::kCase:
      return Case(static_cast<const struct Case&>(expr));
    case NodeKind::kCast:
      return Cast(static_cast<const struct Cast&>(expr));
    case NodeKind::kBetween:
      return Between(static_cast<const struct Between&>(expr));
    case NodeKind::kInList:
      return InList(static_cast<const struct InList&>(expr));
    case NodeKind::kInSelect:
      return InSelect(static_cast<const struct InSelect&>(expr));
    case NodeKind::kExists:
      return Exists(static_cast<const struct Exists&>(expr));
    case NodeKind::kScalarSelect:
      return ScalarSelect(static_cast<const struct ScalarSelect&>(expr));
    case NodeKind::kIsNull:
      return IsNull(static_cast<const struct IsNull&>(expr));
    case NodeKind::kLike:
      return Like(static_cast<const struct Like&>(expr));
    case NodeKind::kCollate:
      return Collate(static_cast<const struct Collate&>(expr));
  }
  Refuse(expr.offset, "an unknown expression");
}

TypedItem ExprTranslator::Literal(const struct Literal& literal) {
  switch (literal.type) {
    case Literal::Type::kNull:
      return Typed(Keyword(u"NULL"), ValueType::kNull);
    case Literal::Type::kInteger: {
      long long value = 0;
      if (literal.text == "TRUE" || literal.text == "FALSE") {
        return Typed(Keyword(literal.text == "TRUE" ? u"1" : u"0"), ValueType::kInteger);
      }
      if (IntegerLiteral(literal, value)) {
        // Written anew in decimal from the value rather than copied from the source: 0x10 becomes
        // 16, since MySQL takes a hex literal for a binary string in most places.
        TypedItem integer = Typed(Raw(zv::Utf8ToUtf16(std::to_string(value))), ValueType::kInteger);
        integer.exactInDouble = ExactInDouble(value);
        integer.Bound(NumberBounds::Integers(value, value));
        return integer;
      }
      // Beyond 64 bits SQLite reads the digits as a real.
      return Typed(Raw(DoubleText(std::strtod(literal.text.c_str(), nullptr))), ValueType::kReal);
    }
    case Literal::Type::kReal: {
      const double value = std::strtod(literal.text.c_str(), nullptr);
      if (!std::isfinite(value)) Refuse(literal.offset, "a real literal beyond the double range");
      TypedItem real = Typed(Raw(DoubleText(value)), ValueType::kReal);
      // Strictly below 2^53, unlike ExactInDouble. Against the literal 9007199254740992.0 the
      // integer 9007199254740993 would round to the same double and count as equal; below that
      // limit no rounded integer can land on the literal's side by mistake.
      real.exactInDouble = std::fabs(value) < 0x1p53;
      real.Bound(NumberBounds::Magnitude(std::fabs(value)));
      return real;
    }
    case Literal::Type::kText: {
      TypedItem text = TextLiteral(literal.text);
      text.literalText = literal.text;
      return text;
    }
    case Literal::Type::kBlob: {
      std::string bytes;
      // The literal's text is bare hex digits, two to a byte: 41FF gives the bytes 0x41 and 0xFF.
      for (size_t i = 0; i + 1 < literal.text.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(literal.text.substr(i, 2), nullptr, 16));
      }
      std::u16string text;
      zv::AppendSQLValue(CZVVariant(static_cast<const void*>(bytes.data()),
                                    static_cast<int>(bytes.size()), zv::kDataTypeBinary),
                         text);
      return Typed(Raw(text), ValueType::kBlob);
    }
    case Literal::Type::kCurrentTime:
    case Literal::Type::kCurrentDate:
    case Literal::Type::kCurrentTimestamp:
      Refuse(literal.offset,
             "CURRENT_TIME, CURRENT_DATE and CURRENT_TIMESTAMP depend on when "
             "the view is read and on the session's time zone");
  }
  Refuse(literal.offset, "an unknown literal");
}

TypedItem ExprTranslator::Unary(const struct Unary& unary) {
  if (unary.op == "NOT") {
    TypedItem operand = Condition(*unary.operand);
    // NOT needs no NULL test of its own, as NOT NULL is NULL in both databases.
    return Truth(Not(std::move(operand.item)));
  }
  long long value = 0;
  // Tried before the operand is translated, so that -5 becomes one literal with the exact range
  // [-5, -5] instead of a negation around 5.
  if (unary.op == "-" && IntegerLiteral(unary, value)) {
    TypedItem integer = Typed(Raw(zv::Utf8ToUtf16(std::to_string(value))), ValueType::kInteger);
    integer.exactInDouble = ExactInDouble(value);
    integer.Bound(NumberBounds::Integers(value, value));
    return integer;
  }
  TypedItem operand = Translate(*unary.operand);
  // A sign or ~ before NULL gives NULL in both, so this comes ahead of the refusals below.
  if (operand.type == ValueType::kNull) return operand;
  if (unary.op == "~") Refuse(unary.offset, "~ gives an unsigned 64-bit result in MySQL");
  if (!IsNumber(operand.type)) {
    Refuse(unary.offset, std::string("unary ") + unary.op + " of " + Described(operand) +
                             " reads it as a number by other rules in MySQL; CAST it AS "
                             "INTEGER or REAL");
  }
  if (unary.op == "+") {
    // In SQLite a unary plus leaves the value alone but makes it an expression without the
    // column's affinity. ApplyAffinities must see that, or it would convert the other side of a
    // comparison where SQLite does not.
    operand.affinity = OperandAffinity::kNone;
    operand.literalText.reset();
    return operand;
  }
  const ValueType type = operand.type;
  const bool exact = operand.exactInDouble;
  NumberBounds bounds = operand.bounds;
  if (bounds.integral && type == ValueType::kInteger) {
    if (bounds.low == INT64_MIN) {
      Refuse(unary.offset,
             "the column holds -2^63, whose negation SQLite makes a real and MySQL fails on; "
             "CAST it AS REAL to negate it in reals in both");
    }
    // Negation swaps the ends: a column within [-3, 10] gives [-10, 3]. -2^63 has been refused
    // just above, so neither negation can overflow. Bounds by magnitude alone need no change,
    // being the same on both sides of zero.
    bounds = NumberBounds::Integers(-bounds.high, -bounds.low);
  }
  TypedItem negated = Typed(Call(u"-", Items(std::move(operand))), type);
  negated.exactInDouble = exact;
  negated.Bound(bounds);
  return negated;
}

// Lets a number or NULL through unchanged, as both databases read nonzero as true, and refuses
// other types. `clause` names the place for the message; where it is null, the message speaks of
// the condition's type.
TypedItem ExprTranslator::Condition(const Expr& expr, const char* clause) {
  TypedItem condition = Translate(expr);
  if (!IsNumberOrNull(condition.type)) {
    Refuse(expr.offset, clause ? std::string(clause) + " that is no number is read by other rules"
                               : std::string("a condition of ") + ValueTypeName(condition.type) +
                                     " is read as true or false by other rules in MySQL");
  }
  return condition;
}

// Lists the pairs that need no conversion before they are compared. NULL goes with everything,
// because the answer does not depend on the other type. Dates, date-times and times pair only with
// their own kind, which is why callers first retype a fitting text literal with the help of
// CanonicalTemporal.
void ExprTranslator::RequireComparable(ValueType a, ValueType b, size_t offset) {
  const bool comparable =
      a == ValueType::kNull || b == ValueType::kNull ||
      ((IsNumber(a) || a == ValueType::kDecimal) && (IsNumber(b) || b == ValueType::kDecimal)) ||
      (a == ValueType::kText && b == ValueType::kText) ||
      (a == ValueType::kBlob && b == ValueType::kBlob) || (IsTemporal(a) && a == b) ||
      (a == ValueType::kIntegerOrText && b == ValueType::kIntegerOrText);
  if (!comparable) {
    Refuse(offset, std::string("comparing ") + ValueTypeName(a) + " with " + ValueTypeName(b) +
                       " follows other conversion rules in MySQL");
  }
}

void ExprTranslator::RequireBinaryTexts(bool aCollated, bool bCollated, size_t offset) {
  if (aCollated || bCollated) {
    Refuse(offset, std::string("comparing ") + kCollatedText);
  }
}

namespace {

// Whether `expr` is a number literal other than zero.
bool NonzeroLiteral(const Expr& expr) {
  long long value = 0;
  if (IntegerLiteral(expr, value)) return value != 0;
  const Expr* inner = &expr;
  if (inner->kind == NodeKind::kUnary) {
    const auto& unary = static_cast<const struct Unary&>(*inner);
    if ((unary.op != "-" && unary.op != "+") || !unary.operand) return false;
    inner = unary.operand.get();
  }
  if (inner->kind != NodeKind::kLiteral) return false;
  const auto& literal = static_cast<const struct Literal&>(*inner);
  return literal.type == Literal::Type::kReal && std::strtod(literal.text.c_str(), nullptr) != 0.0;
}

}  // namespace

// Call once for each number that can become the value, on one NumberMix. Both flags last between
// calls, so the order does not matter: 9007199254740993 and then 0.5 is refused at the second
// call, and the reverse order just the same.
void NumberMix::Add(ValueType type, bool exactInDouble, size_t offset) {
  // A value that may be integer or real is a double in MySQL already.
  real = real || type == ValueType::kReal || type == ValueType::kNumeric;
  inexactInteger = inexactInteger || (type == ValueType::kInteger && !exactInDouble);
  if (real && inexactInteger) {
    Refuse(offset,
           "integers beside reals in one value: MySQL makes doubles of them all, which lose "
           "integers beyond 2^53; CAST the integers AS REAL, or the reals AS INTEGER");
  }
}

// Brings the texts that end up in one value, as in CASE or ||, to one collation by rewriting the
// items in place. Call it before reading their collated flags, which it clears on the texts it
// converts, and before moving the items. With no collated item among them, nothing is touched.
void ExprTranslator::JoinCollations(const std::vector<TypedItem*>& items, size_t offset) {
  bool collated = false;
  for (const TypedItem* item : items) collated = collated || item->collated;
  if (!collated) return;
  // A collated text takes the dialect's collation too: SQLite gives what is
  // made of it no collation (BINARY), and two columns' collations would not
  // mix either.
  size_t kept = 0;
  for (TypedItem* item : items) {
    if (item->collated && item->type != ValueType::kText) ++kept;
  }
  for (TypedItem* item : items) {
    if (item->collated && item->type != ValueType::kText) {
      if (kept > 1) {
        Refuse(offset,
               "the mixed values of two NOCASE or RTRIM columns joined into one: MySQL refuses to "
               "mix their collations");
      }
      continue;
    }
    // This text already has the dialect's collation by an explicit COLLATE; converting it again
    // would change nothing.
    if (item->explicitCollation && !item->collated) continue;
    if (item->type == ValueType::kText) {
      item->item = Recollate(std::move(item->item), m_context.Dialect());
      item->explicitCollation = true;
      item->collated = false;
    } else if (kept > 0 &&
               (item->type == ValueType::kAny || item->type == ValueType::kIntegerOrText)) {
      Refuse(offset, std::string(ValueTypeName(item->type)) +
                         " joined with a column's NOCASE or RTRIM text: MySQL refuses to mix "
                         "their collations; COLLATE BINARY on that text joins them");
    }
  }
}

void ExprTranslator::RequireExactComparison(const TypedItem& a, const TypedItem& b, size_t offset) {
  // MySQL compares an integer with a real as two doubles. That orders every
  // integer as SQLite does when the integer is small, or when the real is a
  // literal below 2^53 (an integer beyond rounds to 2^53 or more).
  for (const auto& [integer, real] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    if (integer->type == ValueType::kInteger && real->type == ValueType::kReal &&
        !integer->exactInDouble && !real->exactInDouble) {
      Refuse(offset,
             "comparing integers with reals: MySQL compares them as doubles, which hold integers "
             "exactly only to 2^53; CAST the integers AS REAL, or compare with a literal");
    }
  }
}

namespace {}  // namespace

// Rewrites both sides so that MySQL's comparison follows the collation SQLite would choose.
// `leftOnly` serves x IN (a, b), where SQLite goes by the collation of x and ignores those of the
// entries.
void ExprTranslator::ApplyTextRule(TypedItem& left, TypedItem& right, size_t offset,
                                   bool leftOnly) {
  // SQLite's choice: a named collation on the left, then on the right; then
  // the left's column's, then the right's.
  std::optional<TextRule> rule;
  if (left.namedCollation) {
    rule = left.collation;
  } else if (right.namedCollation && !leftOnly) {
    rule = right.collation;
  } else if (left.collation) {
    rule = left.collation;
  } else if (!leftOnly) {
    rule = right.collation;
  }
  // With no collation on either side SQLite compares by BINARY. The translated texts compare that
  // way already, so the return below leaves them alone unless a column brings a collation of its
  // own.
  const TextRule chosen = rule.value_or(TextRule::kBinary);
  const bool texts = (left.type == ValueType::kText || left.type == ValueType::kNull) &&
                     (right.type == ValueType::kText || right.type == ValueType::kNull);
  if (!left.collated && !right.collated && chosen == TextRule::kBinary) return;
  // Past the return above, a side is collated or the rule is not BINARY. A side that is neither
  // text nor NULL therefore ends in a refusal here, and the rest of the method deals with texts
  // and NULLs alone.
  if (!texts) {
    RequireBinaryTexts(left.collated || chosen != TextRule::kBinary,
                       right.collated || chosen != TextRule::kBinary, offset);
  }
  if (chosen == TextRule::kOther) {
    Refuse(offset, "comparing texts by a collation of the application's own");
  }
  for (TypedItem* side : {&left, &right}) {
    // A side SQLite compares by a collation it does not know of.
    if (side->collated && !side->collation) RequireBinaryTexts(true, false, offset);
  }
  if (chosen == TextRule::kNoCase && !(left.ascii && right.ascii)) {
    Refuse(offset,
           "comparing texts by NOCASE where one may hold other letters than ASCII: SQLite folds "
           "the case of ASCII letters only, MySQL of every letter; COLLATE BINARY, or upper() "
           "of both sides, compares them alike");
  }
  for (TypedItem* side : {&left, &right}) {
    if (side->type == ValueType::kNull) continue;
    // The column's own collation goes first. It may itself ignore case or trailing blanks, which
    // would still apply to the result of LOWER or TRIM, even under the BINARY rule.
    if (side->collated) {
      side->item = Recollate(std::move(side->item), m_context.Dialect());
      side->collated = false;
      side->explicitCollation = true;
    }
    if (chosen == TextRule::kNoCase) {
      side->item = Call(u"LOWER", Items(std::move(*side)));
    } else if (chosen == TextRule::kRTrim) {
      // RTRIM leaves out blanks only, not other white space.
      std::vector<ItemPtr> args;
      // The empty left operand makes the infix form spell TRIM(TRAILING ' ' FROM x).
      args.push_back(Infix(u"TRAILING", Raw(u""),
                           Infix(u"FROM", TextLiteral(" ").item, std::move(side->item), false),
                           false));
      side->item = Call(u"TRIM", std::move(args));
    }
  }
}

TypedItem ExprTranslator::CompareExactly(const std::string& op, TypedItem integer, TypedItem real,
                                         bool swapped) {
  // As SQLite compares them: a real beyond the 64-bit range lies beyond
  // every integer; within it, an integer is below a real when below its
  // ceiling, above when above its floor, and equal only to a real without a
  // fraction. FLOOR and CEIL give an integral double there, which CAST
  // takes exactly. Written with AND, OR and NOT only, which a CHECK takes.
  std::string o = op == "==" ? "=" : op == "<>" ? "!=" : op;
  // The method reasons with the integer on the left. For a real on the left the operator is
  // mirrored: 2.5 < n becomes n > 2.5. Equality and IS read the same in both directions and are
  // not in the table.
  if (swapped) {
    static const std::pair<const char*, const char*> kMirrored[] = {
        {"<", ">"}, {">", "<"}, {"<=", ">="}, {">=", "<="}};
    for (const auto& [from, to] : kMirrored) {
      if (o == from) {
        o = to;
        break;
      }
    }
  }
  // The operands occur several times in the finished form, and an item has one owner, so each use
  // takes a fresh copy.
  const auto i = [&] { return Copy(*integer.item); };
  const auto r = [&] { return Copy(*real.item); };
  // The real held within the 64-bit range: MySQL may fold a constant part
  // of the form that does not decide it, and fails on a CAST beyond.
  const auto integral = [&](const char16_t* function) {
    std::vector<ItemPtr> low, high, args;
    low.push_back(r());
    low.push_back(Raw(u"-9.223372036854775808e18"));
    high.push_back(Call(u"GREATEST", std::move(low)));
    // This is 2^63 - 1024, the largest double below 2^63. 2^63 itself would already be beyond what
    // CAST AS SIGNED takes.
    high.push_back(Raw(u"9.223372036854774784e18"));
    args.push_back(Call(u"LEAST", std::move(high)));
    return Call(function, std::move(args));
  };
  const auto isNull = [&](ItemPtr item) {
    return Infix(u"IS", std::move(item), Raw(u"NULL"), false);
  };
  const auto above = [&] { return Infix(u">=", r(), Raw(u"9.223372036854775808e18")); };
  const auto below = [&] { return Infix(u"<", r(), Raw(u"-9.223372036854775808e18")); };
  const bool equality = o == "=" || o == "!=" || o == "IS" || o == "IS NOT";
  // The comparison where neither is NULL.
  ItemPtr holds;
  if (equality) {
    // For the real 5.5 the floor 5 differs from it, so no integer is equal. For 5.0 the floor
    // matches and the integer is compared with 5 exactly. A real below -2^63 fails the floor test
    // as well, because the held value is then greater than the real.
    holds = Infix(u"AND", Infix(u"AND", Not(above()), Infix(u"=", integral(u"FLOOR"), r())),
                  Infix(u"=", i(), CastAs(integral(u"FLOOR"), u"SIGNED")));
  } else {
    // Ceiling or floor by operator, shown with the real 5.5: n < 5.5 is n < 6 and n >= 5.5 is n >=
    // 6, while n <= 5.5 is n <= 5 and n > 5.5 is n > 5. The wrong one of the two would let 5 fail
    // n < 5.5.
    const bool ceiling = o == "<" || o == ">=";
    const bool under = o == "<" || o == "<=";
    ItemPtr within =
        Infix(zv::Utf8ToUtf16(o), i(), CastAs(integral(ceiling ? u"CEIL" : u"FLOOR"), u"SIGNED"));
    // A real from 2^63 up makes < and <= true for each integer, and one below -2^63 does so for >
    // and >=. The second half keeps the opposite end out, where the held value would otherwise be
    // compared as if it were the real.
    holds = Infix(u"OR", under ? above() : below(),
                  Infix(u"AND", Not(under ? below() : above()), std::move(within)));
  }
  // `holds` cannot be left to deal with NULL itself. With a NULL integer and a real of 1e19,
  // "above OR ..." would be true, and equality with 5.5 would be false, where SQLite gives NULL in
  // both cases.
  ItemPtr anyNull = Infix(u"OR", isNull(i()), isNull(r()));
  ItemPtr compared;
  if (o == "IS" || o == "IS NOT") {
    // IS must answer true or false. With one side NULL, `holds` may be NULL, but it stands beside
    // a false NOT anyNull, and FALSE AND NULL is false.
    compared = Infix(u"OR", Infix(u"AND", isNull(i()), isNull(r())),
                     Infix(u"AND", Not(std::move(anyNull)), std::move(holds)));
    if (o == "IS NOT") compared = Not(std::move(compared));
  } else {
    // NULL where either is: FALSE OR (TRUE AND NULL).
    ItemPtr noneNull = Not(Copy(*anyNull));
    compared = Infix(u"OR", Infix(u"AND", std::move(noneNull), std::move(holds)),
                     Infix(u"AND", std::move(anyNull), Raw(u"NULL")));
    // For != the form built so far is the equality; negating it here keeps NULL as NULL.
    if (o == "!=") compared = Not(std::move(compared));
  }
  return Truth(std::move(compared));
}

namespace {

// The number a text reads as where SQLite applies NUMERIC affinity to it:
// blanks around a decimal integer or real. False for any other text.
bool NumberOfText(const std::string& text, bool& integer, long long& whole, double& real) {
  const char* const kSpace = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return false;
  const std::string number = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  size_t at = number[0] == '+' || number[0] == '-' ? 1 : 0;
  size_t digits = 0;
  bool point = false, exponent = false;
  for (; at < number.size(); ++at) {
    const char c = number[at];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.' && !point && !exponent) {
      point = true;
    } else if ((c == 'e' || c == 'E') && digits > 0 && !exponent) {
      // An exponent needs a digit before it and, after an optional sign, something behind it: '1e'
      // and '1e+' are no numbers. What follows goes through the loop again, which then allows
      // digits only.
      exponent = true;
      if (at + 1 < number.size() && (number[at + 1] == '+' || number[at + 1] == '-')) ++at;
      if (at + 1 >= number.size()) return false;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  errno = 0;
  integer = !point && !exponent;
  if (integer) {
    whole = std::strtoll(number.c_str(), nullptr, 10);
    integer = errno != ERANGE;
  }
  real = std::strtod(number.c_str(), nullptr);
  return true;
}

// The numbers follow SQLite's order of storage classes: numbers before texts before blobs. 0
// stands for NULL and for the remaining types; callers skip the comparison by class when either
// side gives 0.
int StorageClass(ValueType type) {
  if (IsNumber(type)) return 1;
  if (type == ValueType::kText) return 2;
  if (type == ValueType::kBlob) return 3;
  return 0;
}

}  // namespace

// Makes the conversions SQLite applies to operands before it compares them, by changing `left` or
// `right` in place. It has to run ahead of CompareClasses, or n = '5' would be settled as number
// against text although SQLite compares n with 5.
void ExprTranslator::ApplyAffinities(TypedItem& left, TypedItem& right, size_t offset) {
  const auto numeric = [](const TypedItem& side) {
    return side.affinity == OperandAffinity::kNumeric;
  };
  // Where an affinity is unknown and the classes differ, whether SQLite converts cannot be told,
  // hence the refusal. With equal classes, or one that is not settled, the sides go on unconverted
  // to the later checks.
  if (left.affinity == OperandAffinity::kUnknown || right.affinity == OperandAffinity::kUnknown) {
    const int a = StorageClass(left.type), b = StorageClass(right.type);
    if (a != 0 && b != 0 && a != b) {
      Refuse(offset,
             "comparing a column with another kind of value, which SQLite converts first by the "
             "column's affinity");
    }
    return;
  }
  // A number's affinity on one side makes a number of a text on the other;
  // a text's affinity makes a text of a number that has none.
  TypedItem* toNumber = nullptr;
  TypedItem* toText = nullptr;
  if (numeric(left) && !numeric(right)) {
    toNumber = &right;
  } else if (numeric(right) && !numeric(left)) {
    toNumber = &left;
  } else if (left.affinity == OperandAffinity::kText && right.affinity == OperandAffinity::kNone) {
    toText = &right;
  } else if (right.affinity == OperandAffinity::kText && left.affinity == OperandAffinity::kNone) {
    toText = &left;
  }
  if (toNumber && toNumber->type == ValueType::kText) {
    bool integer = false;
    long long whole = 0;
    double real = 0;
    // A text can be converted here only when its characters are known, as a literal's are.
    if (!toNumber->literalText) {
      Refuse(offset,
             "a number column compared with texts: SQLite reads each text that looks like a "
             "number as that number first; CAST the texts AS NUMERIC, or compare with a literal");
    }
    // A literal that reads as a number is replaced by it: n = ' 5 ' goes on as n = 5. One that
    // does not, such as 'abc', stays a text, and CompareClasses then decides by class.
    if (NumberOfText(*toNumber->literalText, integer, whole, real)) {
      if (!std::isfinite(real)) Refuse(offset, "a text that reads as a real beyond the doubles");
      TypedItem number =
          integer ? Typed(Raw(zv::Utf8ToUtf16(std::to_string(whole))), ValueType::kInteger)
                  : Typed(Raw(DoubleText(real)), ValueType::kReal);
      number.Bound(integer ? NumberBounds::Integers(whole, whole)
                           : NumberBounds::Magnitude(std::fabs(real)));
      *toNumber = std::move(number);
    }
  }
  // The other direction: t = 5 on a text column compares with the text '5', so the texts '05' and
  // '5.0' do not match. For integers both databases write the same digits, which makes the cast
  // exact.
  if (toText && IsNumber(toText->type)) {
    if (toText->type != ValueType::kInteger) {
      Refuse(offset,
             "a real compared with a text column: SQLite compares the real's own text, which "
             "MySQL writes otherwise; CAST the column AS REAL");
    }
    *toText = IntegerText(std::move(*toText));
  }
}

// Settles a comparison between different storage classes, whose outcome depends on NULLs alone: 1
// < 'a' is true for each number and text. An empty result means the classes are equal or not
// known, and leaves both operands intact; otherwise their items have been moved into the answer.
std::optional<TypedItem> ExprTranslator::CompareClasses(const std::string& op, TypedItem& left,
                                                        TypedItem& right) {
  const int a = StorageClass(left.type), b = StorageClass(right.type);
  if (a == 0 || b == 0 || a == b) return std::nullopt;
  const bool holds = op == "IS NOT" || op == "!=" || op == "<>" ||
                     ((op == "<" || op == "<=") && a < b) || ((op == ">" || op == ">=") && a > b);
  const auto isNull = [](ItemPtr item) {
    return ExprTranslator::Infix(u"IS", std::move(item), Raw(u"NULL"), false);
  };
  // Written with AND, OR and NOT only, which a CHECK takes.
  if (op == "IS" || op == "IS NOT") {
    ItemPtr same = Infix(u"AND", isNull(std::move(left.item)), isNull(std::move(right.item)));
    return Truth(op == "IS" ? std::move(same) : Not(std::move(same)));
  }
  ItemPtr anyNull = Infix(u"OR", isNull(std::move(left.item)), isNull(std::move(right.item)));
  // NULL where either is; else whether it holds.
  return Truth(holds ? Infix(u"OR", Not(std::move(anyNull)), Raw(u"NULL"))
                     : Infix(u"AND", std::move(anyNull), Raw(u"NULL")));
}

// The shared road for the comparison operators, BETWEEN, IN lists and CASE x WHEN. The order
// counts: affinities may change a type, then the classes are compared, then the remaining types
// are checked, and last come collation and exactness, which assume comparable sides.
TypedItem ExprTranslator::Compare(const std::string& op, TypedItem left, TypedItem right,
                                  size_t offset, bool leftOnly, bool affinities) {
  if (!left.column.empty() || !right.column.empty()) {
    // A column of several kinds: name it, and what the user may change.
    for (const TypedItem* side : {&left, &right}) {
      if (side->type == ValueType::kAny && !side->column.empty() &&
          (&left == side ? right : left).type != ValueType::kNull) {
        Refuse(offset, "comparing " + Described(*side) + " with " +
                           Described(&left == side ? right : left) +
                           ": SQLite compares by storage class first, MySQL converts them to one "
                           "type; CAST the column to one type in the view, or make its values "
                           "one kind");
      }
    }
  }
  if (affinities) ApplyAffinities(left, right, offset);
  if (affinities ||
      (left.affinity == OperandAffinity::kNone && right.affinity == OperandAffinity::kNone)) {
    if (std::optional<TypedItem> constant = CompareClasses(op, left, right)) {
      return std::move(*constant);
    }
  }
  RequireComparable(left.type, right.type, offset);
  ApplyTextRule(left, right, offset, leftOnly);
  const bool equality =
      op == "=" || op == "==" || op == "!=" || op == "<>" || op == "IS" || op == "IS NOT";
  // Equality is kept for such values because equal ones have the same class in both databases; an
  // order between them would depend on the class.
  if (!equality &&
      (left.type == ValueType::kIntegerOrText || right.type == ValueType::kIntegerOrText)) {
    Refuse(offset, "ordering integers and texts: SQLite puts integers first");
  }
  // MySQL compares an integer with a real as doubles, which hold integers
  // exactly only to 2^53: beyond, the comparison is spelt out.
  const auto inexact = [](const TypedItem& integer, const TypedItem& real) {
    return integer.type == ValueType::kInteger &&
           (real.type == ValueType::kReal || real.type == ValueType::kNumeric) &&
           !integer.exactInDouble && !real.exactInDouble;
  };
  if (inexact(left, right)) return CompareExactly(op, std::move(left), std::move(right), false);
  // CompareExactly takes the integer first, so the operands change places and `swapped` tells it
  // to mirror the operator.
  if (inexact(right, left)) return CompareExactly(op, std::move(right), std::move(left), true);
  if (op == "IS" || op == "IS NOT") {
    // <=> is MySQL's equality that counts two NULLs as equal and one NULL as unequal, never giving
    // NULL, just as IS does.
    ItemPtr same = Infix(u"<=>", std::move(left.item), std::move(right.item));
    if (op == "IS NOT") same = Not(std::move(same));
    return Truth(std::move(same));
  }
  std::u16string mysqlOp = zv::Utf8ToUtf16(op);
  if (op == "==") mysqlOp = u"=";
  if (op == "!=") mysqlOp = u"<>";
  return Truth(Infix(mysqlOp, std::move(left.item), std::move(right.item)));
}

// A temporal column compared with a text literal: equal only when the
// literal is in the column's own canonical form, where text order and time
// order agree.
namespace {

// True for exactly '2024-01-31', '2024-01-31 08:05:00' or '08:05:00' in shape, according to the
// column's type. '2024-1-5' fails: as text it sorts after '2024-01-31', while as a date it lies
// before it. The literal then stays a text, and RequireComparable refuses the pair.
bool CanonicalTemporal(ValueType type, const Expr& expr) {
  if (expr.kind != NodeKind::kLiteral) return false;
  const auto& literal = static_cast<const struct Literal&>(expr);
  if (literal.type != Literal::Type::kText) return false;
  const std::string& t = literal.text;
  auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
    }
    return true;
  };
  auto date = [&](size_t at) {
    return digits(at, 4) && t[at + 4] == '-' && digits(at + 5, 2) && t[at + 7] == '-' &&
           digits(at + 8, 2);
  };
  auto time = [&](size_t at) {
    return digits(at, 2) && t[at + 2] == ':' && digits(at + 3, 2) && t[at + 5] == ':' &&
           digits(at + 6, 2);
  };
  switch (type) {
    case ValueType::kDate:
      // The length is tested first, so the fixed positions read by date() and time() lie within
      // the text.
      return t.size() == 10 && date(0);
    case ValueType::kDateTime:
      return t.size() == 19 && date(0) && t[10] == ' ' && time(11);
    case ValueType::kTime:
      return t.size() == 8 && time(0);
    default:
      return false;
  }
}

}  // namespace

TypedItem ExprTranslator::Binary(const struct Binary& binary) {
  const std::string& op = binary.op;
  if (op == "AND" || op == "OR") {
    // Both databases use three-valued logic for AND and OR, so NULL operands need no extra form;
    // only the types of the two conditions have to be checked.
    TypedItem left = Condition(*binary.left);
    TypedItem right = Condition(*binary.right);
    return Truth(Infix(zv::Utf8ToUtf16(op), std::move(left.item), std::move(right.item)));
  }
  if (op == "=" || op == "==" || op == "!=" || op == "<>" || op == "<" || op == "<=" || op == ">" ||
      op == ">=" || op == "IS" || op == "IS NOT") {
    // x IS NULL written as IS with a NULL literal.
    if ((op == "IS" || op == "IS NOT") && binary.right->kind == NodeKind::kLiteral &&
        static_cast<const struct Literal&>(*binary.right).type == Literal::Type::kNull) {
      return NullTest(*binary.left, op == "IS NOT");
    }
    TypedItem left = Translate(*binary.left);
    TypedItem right = Translate(*binary.right);
    // x IS TRUE asks whether x is true, not whether it equals 1.
    for (const Expr* side : {binary.left.get(), binary.right.get()}) {
      if (side->kind == NodeKind::kLiteral &&
          (static_cast<const struct Literal*>(side)->text == "TRUE" ||
           static_cast<const struct Literal*>(side)->text == "FALSE") &&
          (op == "IS" || op == "IS NOT")) {
        Refuse(binary.offset, "IS TRUE and IS FALSE are not translated");
      }
    }
    // A temporal column against a text literal in its own form.
    if (IsTemporal(left.type) && right.type == ValueType::kText &&
        CanonicalTemporal(left.type, *binary.right)) {
      // Only the type changes; the item stays the quoted literal, which MySQL converts to the
      // column's type. Without this, RequireComparable would refuse a date beside a text.
      right.type = left.type;
    } else if (IsTemporal(right.type) && left.type == ValueType::kText &&
               CanonicalTemporal(right.type, *binary.left)) {
      left.type = right.type;
    }
    return Compare(op, std::move(left), std::move(right), binary.offset, false, true);
  }
  if (op == "||") {
    TypedItem left = Translate(*binary.left);
    TypedItem right = Translate(*binary.right);
    for (const TypedItem* side : {&left, &right}) {
      const ValueType t = side->type;
      if (t != ValueType::kNull && t != ValueType::kInteger && t != ValueType::kText &&
          !IsTemporal(t)) {
        Refuse(binary.offset,
               std::string("|| of ") + ValueTypeName(t) + " gives another text in MySQL");
      }
    }
    // The flags below are read after this call, which may clear them, and before Items takes the
    // operands.
    JoinCollations({&left, &right}, binary.offset);
    const bool ascii = left.ascii && right.ascii;
    const bool collated = left.collated || right.collated;
    // CONCAT is NULL when an argument is, as || is.
    TypedItem text =
        Typed(Call(u"CONCAT", Items(std::move(left), std::move(right))), ValueType::kText, ascii);
    text.collated = collated;
    return text;
  }
  if (op == "+" || op == "-" || op == "*" || op == "/" || op == "%") {
    TypedItem left = Translate(*binary.left);
    TypedItem right = Translate(*binary.right);
    // The types are copied first, because the operands are moved into the result while the types
    // are still needed.
    const ValueType a = left.type, b = right.type;
    if (a == ValueType::kNull || b == ValueType::kNull) {
      return Typed(Keyword(u"NULL"), ValueType::kNull);
    }
    if (!IsNumber(a) || !IsNumber(b)) {
      Refuse(binary.offset, std::string("arithmetic on ") + Described(left) + " and " +
                                Described(right) +
                                " converts them to numbers by other rules in MySQL; CAST what is "
                                "no number AS INTEGER or REAL");
    }
    const bool integers = a == ValueType::kInteger && b == ValueType::kInteger;
    // Computed for its refusals as much as for its result: it stops sums, products and quotients
    // that would leave the 64-bit or the double range.
    const NumberBounds bounds = ArithmeticBounds(op, left, right, binary.offset);
    if (op == "/" || op == "%") {
      if (!integers && (a == ValueType::kNumeric || b == ValueType::kNumeric)) {
        Refuse(binary.offset,
               "dividing values that may be integers or reals: SQLite divides "
               "integers as integers");
      }
      if (op == "%" && !integers)
        return RealRemainder(std::move(left), std::move(right), bounds, binary.offset);
      // Integer division truncates toward zero in both. x / 0 is NULL in
      // both, but MySQL warns of it, and the strict mode of a trigger makes
      // the warning an error: a divisor that may be zero is NULL instead.
      const char16_t* mysqlOp = op == "%" ? u"%" : integers ? u"DIV" : u"/";
      if (!NonzeroLiteral(*binary.right)) {
        right.item =
            Call(u"NULLIF", Items(std::move(right), Typed(Raw(u"0"), ValueType::kInteger)));
      }
      ItemPtr quotient = Infix(mysqlOp, std::move(left.item), std::move(right.item));
      // MariaDB sizes DIV's text by the dividend's digits, a place short
      // for a negative quotient where a UNION makes a text column of it;
      // adding 0 sizes it as a sum.
      if (integers && op == "/") quotient = Infix(u"+", std::move(quotient), Raw(u"0"));
      TypedItem result =
          Typed(std::move(quotient), integers ? ValueType::kInteger : ValueType::kReal);
      result.Bound(bounds);
      return result;
    }
    // Two integers give an integer. Otherwise the result is real, unless an operand may be either;
    // then the result may be either as well.
    ValueType type = ValueType::kReal;
    if (integers) type = ValueType::kInteger;
    if (a == ValueType::kNumeric || b == ValueType::kNumeric) type = ValueType::kNumeric;
    // Where SQLite may compute in integers, MySQL computes in doubles: the
    // same only while every integer, operand or result, is within 2^53.
    if (type == ValueType::kNumeric && a != ValueType::kReal && b != ValueType::kReal &&
        (!left.exactInDouble || !right.exactInDouble || !(bounds.magnitude <= 0x1p53))) {
      Refuse(binary.offset,
             "arithmetic on values that may be integers or reals, beyond 2^53: SQLite computes "
             "integers exactly, MySQL in doubles; CAST the operands AS REAL");
    }
    TypedItem result =
        Typed(Infix(zv::Utf8ToUtf16(op), std::move(left.item), std::move(right.item)), type);
    result.Bound(bounds);
    return result;
  }
  if (op == "&" || op == "|" || op == "<<" || op == ">>") {
    Refuse(binary.offset, "bit operators give unsigned 64-bit results in MySQL");
  }
  Refuse(binary.offset, "the operator " + op + " is not translated");
}

TypedItem ExprTranslator::RealRemainder(TypedItem left, TypedItem right, const NumberBounds& bounds,
                                        size_t offset) {
  // SQLite takes both as doubles, truncates them to integers, and gives the
  // remainder as a real, NULL for a divisor that truncates to 0. Exact in
  // MySQL where each integer is a double's and each real within 2^63.
  std::vector<ItemPtr> parts;
  for (TypedItem* side : {&left, &right}) {
    // The two types have different limits. An integer must survive CAST AS DOUBLE unchanged,
    // whereas a real has to fit a signed 64-bit integer once truncated, so its bound must lie
    // strictly below 2^63. The comparison is negated so that a bound that is no number is refused
    // too.
    if (side->type == ValueType::kInteger ? !side->exactInDouble
                                          : !(side->bounds.magnitude < 0x1p63)) {
      Refuse(offset, side->type == ValueType::kInteger
                         ? "% of an integer beyond 2^53 and a real: SQLite makes the integer a "
                           "double first; CAST it AS REAL"
                         : "% of reals that may pass 2^63, which SQLite cannot make integers of");
    }
    std::vector<ItemPtr> args;
    args.push_back(CastAs(std::move(side->item), u"DOUBLE"));
    args.push_back(Raw(u"0"));
    // CAST AS SIGNED alone would round 2.7 to 3, so TRUNCATE(x, 0) cuts the fraction first. 7.9 %
    // 2.5 thus becomes 7 % 2 = 1, given back as the double 1.0.
    parts.push_back(CastAs(Call(u"TRUNCATE", std::move(args)), u"SIGNED"));
  }
  std::vector<ItemPtr> divisor;
  // The test for zero comes after truncation: a divisor of 0.5 is 0 by then and gives NULL, which
  // a NULLIF on the original value would miss.
  divisor.push_back(std::move(parts[1]));
  divisor.push_back(Raw(u"0"));
  TypedItem remainder = Typed(
      CastAs(Infix(u"%", std::move(parts[0]), Call(u"NULLIF", std::move(divisor))), u"DOUBLE"),
      ValueType::kReal);
  remainder.Bound(bounds);
  return remainder;
}

TypedItem ExprTranslator::Between(const struct Between& between) {
  // x BETWEEN a AND b is x >= a AND x <= b, by SQLite's definition.
  struct Binary low(between.offset), high(between.offset);
  low.op = ">=";
  high.op = "<=";
  TypedItem lowItem, highItem;
  {
    TypedItem x = Translate(*between.operand);
    TypedItem a = Translate(*between.low);
    if (IsTemporal(x.type) && CanonicalTemporal(x.type, *between.low)) a.type = x.type;
    lowItem = Compare(">=", std::move(x), std::move(a), between.offset, false, true);
  }
  {
    // The first Compare has taken the item of x, and an item can stand in one place only, so the
    // operand is produced anew for the upper end. Compare may also have rewritten the first one to
    // suit the type or collation of the lower end.
    TypedItem x = Again(*between.operand);
    TypedItem b = Translate(*between.high);
    if (IsTemporal(x.type) && CanonicalTemporal(x.type, *between.high)) b.type = x.type;
    highItem = Compare("<=", std::move(x), std::move(b), between.offset, false, true);
  }
  ItemPtr both = Infix(u"AND", std::move(lowItem.item), std::move(highItem.item));
  // NOT goes around the whole AND, which keeps the NULL rules right: 5 BETWEEN NULL AND 3 is NULL
  // AND FALSE, so false, and its negation is true.
  if (between.negated) both = Not(std::move(both));
  return Truth(std::move(both));
}

TypedItem ExprTranslator::InList(const struct InList& in) {
  if (in.items.empty()) {
    // x IN () is false, and x NOT IN () true, even for a NULL x.
    return Typed(Keyword(in.negated ? u"1" : u"0"), ValueType::kInteger);
  }
  // x IN (a, b) is x = a OR x = b, NULLs included; the ORs pair up as a
  // balanced tree, so that a long list does not nest deep.
  std::vector<ItemPtr> terms;
  for (const ExprPtr& entry : in.items) {
    // Translated again for each entry, because Compare consumes x and may convert it differently
    // from one entry to the next.
    TypedItem x = Translate(*in.operand);
    TypedItem value = Translate(*entry);
    if (IsTemporal(x.type) && CanonicalTemporal(x.type, *entry)) value.type = x.type;
    terms.push_back(Compare("=", std::move(x), std::move(value), entry->offset, true).item);
  }
  // Five terms a to e become (a OR b), (c OR d), e, then two, then one. The depth grows with the
  // logarithm of the list's length, and an odd last term moves up unpaired. The list is not empty
  // here, so terms[0] exists.
  while (terms.size() > 1) {
    std::vector<ItemPtr> paired;
    for (size_t i = 0; i + 1 < terms.size(); i += 2) {
      paired.push_back(Infix(u"OR", std::move(terms[i]), std::move(terms[i + 1])));
    }
    if (terms.size() % 2) paired.push_back(std::move(terms.back()));
    terms = std::move(paired);
  }
  ItemPtr any = std::move(terms[0]);
  if (in.negated) any = Not(std::move(any));
  return Truth(std::move(any));
}

TypedItem ExprTranslator::InSelect(const struct InSelect& in) {
  if (!in.select) Refuse(in.offset, "IN with a table name is not translated");
  TypedItem x = Translate(*in.operand);
  ValueType type = ValueType::kNull;
  bool collated = false;
  // The context translates the query and reports through the last two arguments what its column
  // yields. The text comes back without brackets, which this method and ScalarSelect add
  // themselves.
  const std::u16string text = m_context.SubSelect(
      *in.select, in.offset, ExprContext::SubSelectUse::kInValues, type, collated);
  TypedItem values = Typed(Raw(u"(" + text + u")"), type);
  // The values compare as = compares them.
  RequireComparable(x.type, type, in.offset);
  RequireBinaryTexts(x.collated, collated, in.offset);
  return Truth(Infix(in.negated ? u"NOT IN" : u"IN", std::move(x.item), std::move(values.item)));
}

TypedItem ExprTranslator::Exists(const struct Exists& exists) {
  // SubSelect asks for these two, but EXISTS depends on whether there are rows, not on their
  // values, so they are not read.
  ValueType type = ValueType::kNull;
  bool collated = false;
  const std::u16string text = m_context.SubSelect(
      *exists.select, exists.offset, ExprContext::SubSelectUse::kExists, type, collated);
  std::vector<ItemPtr> items;
  items.push_back(Raw(text));
  ItemPtr item = Call(u"EXISTS", std::move(items));
  if (exists.negated) item = Not(std::move(item));
  return Truth(std::move(item));
}

TypedItem ExprTranslator::ScalarSelect(const struct ScalarSelect& select) {
  ValueType type = ValueType::kNull;
  bool collated = false;
  const std::u16string text = m_context.SubSelect(
      *select.select, select.offset, ExprContext::SubSelectUse::kScalar, type, collated);
  // The last argument says the text is not known to be ASCII, so LIKE and NOCASE comparisons on it
  // are refused. The unknown affinity likewise makes a comparison with another storage class a
  // refusal.
  TypedItem value = Typed(Raw(u"(" + text + u")"), type, false);
  value.affinity = OperandAffinity::kUnknown;
  value.collated = collated;
  return value;
}

TypedItem ExprTranslator::IsNull(const struct IsNull& node) {
  return NullTest(*node.operand, node.negated);
}

// Serves both x IS NULL as the parser's own node and the IS operator with a NULL literal on its
// right. The operand may have any type, since a NULL test converts nothing.
TypedItem ExprTranslator::NullTest(const Expr& operand, bool negated) {
  TypedItem value = Translate(operand);
  return Truth(Infix(negated ? u"IS NOT" : u"IS", std::move(value.item), Keyword(u"NULL")));
}

TypedItem ExprTranslator::Like(const struct Like& like) {
  if (like.op == "GLOB") Refuse(like.offset, "GLOB has no MySQL form that matches alike");
  if (like.op != "LIKE") Refuse(like.offset, like.op + " needs a function SQLite does not define");
  if (like.escape) Refuse(like.escape->offset, "LIKE ... ESCAPE is not translated");
  TypedItem value = Translate(*like.operand);
  if (like.pattern->kind != NodeKind::kLiteral ||
      static_cast<const struct Literal&>(*like.pattern).type != Literal::Type::kText) {
    Refuse(like.pattern->offset, "LIKE with a pattern that is no text literal");
  }
  // SQLite folds the case of ASCII letters only; on a text that holds
  // nothing but ASCII, lower-casing both sides folds alike in MySQL.
  if (value.type != ValueType::kText || !value.ascii) {
    Refuse(like.offset,
           "LIKE folds the case of ASCII letters only in SQLite, of every letter "
           "in MySQL: only texts that are all ASCII compare alike");
  }
  const std::string pattern = AsciiLower(static_cast<const struct Literal&>(*like.pattern).text);
  // SQLite's LIKE has no escape character: MySQL's gets one the pattern
  // lacks, so that a backslash stands for itself.
  const char* escape = nullptr;
  // The first candidate that the pattern lacks is taken: 'a\b%' gets '!', and the backslash then
  // matches itself. A pattern holding '!' but not '#' gets '#'. A character found in the pattern
  // would change the meaning of the one after it.
  for (const char* candidate : {"!", "#", "~", "^", "|"}) {
    if (pattern.find(candidate) == std::string::npos) {
      escape = candidate;
      break;
    }
  }
  if (!escape) Refuse(like.pattern->offset, "a LIKE pattern that holds every escape candidate");
  std::vector<ItemPtr> lowered;
  lowered.push_back(std::move(value.item));
  // LOWER on the value and AsciiLower on the pattern have to stay together: 'Ab%' is compared as
  // 'ab%' and would match nothing if the value kept its capitals.
  ItemPtr match =
      Infix(u"LIKE", Call(u"LOWER", std::move(lowered)),
            Infix(u"ESCAPE", TextLiteral(pattern).item, TextLiteral(escape).item, false));
  if (like.negated) match = Not(std::move(match));
  return Truth(std::move(match));
}

TypedItem ExprTranslator::Collate(const struct Collate& collate) {
  // The translated texts compare byte by byte already: BINARY changes nothing
  // but the text of a column of another collation, which MySQL is told.
  if (AsciiUpper(collate.collation) != "BINARY") {
    Refuse(collate.offset, "COLLATE " + collate.collation +
                               " has no MySQL collation that "
                               "compares alike");
  }
  TypedItem operand = Translate(*collate.operand);
  if (operand.collated) {
    operand.item = Recollate(std::move(operand.item), m_context.Dialect());
    operand.collated = false;
    operand.explicitCollation = true;
  }
  // The affinity is left as the operand had it, since SQLite's COLLATE changes how texts compare
  // and not how values are converted.
  operand.collation = TextRule::kBinary;
  operand.namedCollation = true;
  // Tells the Translate calls around this one that a COLLATE lay inside them; they pass the BINARY
  // rule on to their own results.
  ++m_namedCollations;
  return operand;
}

TypedItem ExprTranslator::Case(const struct Case& node) {
  // CASE becomes nested IF(): the first true condition wins, no ELSE gives
  // NULL, and a NULL condition counts as false, as in SQLite.
  std::vector<TypedItem> conditions, results;
  ValueType type = ValueType::kNull;
  bool ascii = true;
  bool collated = false;
  for (const auto& [when, then] : node.whens) {
    if (node.operand) {
      // x is translated anew for each WHEN, as Compare consumes it and may convert it to suit that
      // one value.
      TypedItem x = Translate(*node.operand);
      TypedItem value = Translate(*when);
      if (IsTemporal(x.type) && CanonicalTemporal(x.type, *when)) value.type = x.type;
      conditions.push_back(Compare("=", std::move(x), std::move(value), when->offset));
    } else {
      conditions.push_back(Condition(*when));
    }
    results.push_back(Translate(*then));
  }
  TypedItem otherwise =
      node.otherwise ? Translate(*node.otherwise) : Typed(Keyword(u"NULL"), ValueType::kNull);
  // The ELSE goes last, so `results` is one longer than `conditions` and results[i] belongs to
  // conditions[i].
  results.push_back(std::move(otherwise));
  std::vector<TypedItem*> joined;
  // The pointers are taken only after the last push_back, since a growing vector would move its
  // elements away from under them.
  for (TypedItem& result : results) joined.push_back(&result);
  JoinCollations(joined, node.offset);
  NumberMix mix;
  for (const TypedItem& result : results) {
    if (IsNumber(result.type)) mix.Add(result.type, result.exactInDouble, node.offset);
    // `type` starts as NULL and widens with each branch, so a NULL branch or a missing ELSE does
    // not hold the others to a type.
    if (!UnifyPassed(type, result.type, type)) {
      Refuse(node.offset,
             "CASE gives values of several types (reals or blobs among others); MySQL would "
             "convert them to one");
    }
    ascii = ascii && result.ascii;
    collated = collated || result.collated;
  }
  const NumberBounds bounds = Spanned(results);
  RequirePassable(results, node.offset);
  ItemPtr item = std::move(results.back().item);
  // Built from the inside out, starting with the ELSE: two WHENs give IF(c1, r1, IF(c2, r2,
  // otherwise)). The index is unsigned, so it is tested before it is lowered, and the loop ends
  // after 0 without wrapping round.
  for (size_t i = conditions.size(); i-- > 0;) {
    std::vector<ItemPtr> args;
    args.push_back(std::move(conditions[i].item));
    args.push_back(std::move(results[i].item));
    args.push_back(std::move(item));
    item = Call(u"IF", std::move(args));
  }
  TypedItem chosen = Typed(std::move(item), type, ascii);
  chosen.collated = collated;
  chosen.Bound(bounds);
  return chosen;
}

namespace {

enum CastAffinity { kInt, kText, kBlob, kReal, kNumeric };

// SQLite's affinity of a type name, by its rules.
CastAffinity CastAffinityOf(const std::string& name) {
  const std::string type = AsciiUpper(name);
  // The order of the tests is part of the rule, as a name may fit several: FLOATING POINT contains
  // INT, in POINT, and is an integer type to SQLite, not a real one. A name that fits none, such
  // as DECIMAL, is numeric.
  if (type.find("INT") != std::string::npos) return kInt;
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos) {
    return kText;
  }
  if (type.find("BLOB") != std::string::npos) return kBlob;
  if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
      type.find("DOUB") != std::string::npos) {
    return kReal;
  }
  return kNumeric;
}

}  // namespace

TypedItem ExprTranslator::Cast(const struct Cast& node) {
  TypedItem operand = Translate(*node.operand);
  // A CAST compares by its operand's collation.
  const std::optional<TextRule> collation = operand.collation;
  const bool named = operand.namedCollation;
  TypedItem cast = CastValue(node, std::move(operand));
  cast.collation = collation;
  cast.namedCollation = named;
  const CastAffinity affinity = CastAffinityOf(node.type);
  // Taken from the type name even where CastValue returned the operand unchanged, because in
  // SQLite a CAST has the affinity of its type, just as a column has.
  cast.affinity = affinity == kText   ? OperandAffinity::kText
                  : affinity == kBlob ? OperandAffinity::kNone
                                      : OperandAffinity::kNumeric;
  // CAST('5' AS TEXT) is no longer a bare literal: beside a number column, ApplyAffinities now
  // refuses it instead of reading it as 5.
  cast.literalText.reset();
  return cast;
}

// Converts the value alone; Cast sets affinity and collation afterwards. An operand already of the
// wanted type comes back as it is, NULL stays NULL under each type, and pairs without a matching
// MySQL form are refused with the type's own name in the message.
TypedItem ExprTranslator::CastValue(const struct Cast& cast, TypedItem operand) {
  const CastAffinity affinity = CastAffinityOf(cast.type);
  const ValueType from = operand.type;
  if (from == ValueType::kNull) return operand;
  auto refusal = [&] {
    return Refusal{cast.offset, std::string("CAST of ") + ValueTypeName(from) + " AS " + cast.type +
                                    " converts by other rules in MySQL"};
  };
  switch (affinity) {
    case kInt:
      if (from == ValueType::kInteger) return operand;
      if (from == ValueType::kReal) {
        // SQLite truncates toward zero, and beyond 64 bits gives the
        // nearest end; MySQL's CAST would round, and fails beyond.
        const bool within = operand.bounds.magnitude < 0x1p63;
        const auto truncated = [&](ItemPtr value) {
          std::vector<ItemPtr> args;
          args.push_back(std::move(value));
          args.push_back(Keyword(u"0"));
          return CastAs(Call(u"TRUNCATE", std::move(args)), u"SIGNED");
        };
        if (within) {
          TypedItem integer = Typed(truncated(std::move(operand.item)), ValueType::kInteger);
          integer.Bound(NumberBounds::Magnitude(operand.bounds.magnitude));
          return integer;
        }
        const auto x = [&] { return Copy(*operand.item); };
        std::vector<ItemPtr> low, high;
        low.push_back(x());
        low.push_back(Raw(u"-9.223372036854775808e18"));
        high.push_back(Call(u"GREATEST", std::move(low)));
        high.push_back(Raw(u"9.223372036854774784e18"));
        std::vector<ItemPtr> inner, outer;
        // The finished form is IF(x >= 2^63, largest, IF(x < -2^63, smallest, CAST(TRUNCATE(held
        // x, 0) AS SIGNED))). For a NULL x neither test is true, and the innermost part gives
        // NULL. The CAST reads x held within the range, so it does not fail even when evaluated
        // for an x that the tests settle.
        inner.push_back(Infix(u"<", x(), Raw(u"-9.223372036854775808e18")));
        // Written as a difference because 9223372036854775808 without its sign is more than a
        // signed 64-bit integer holds.
        inner.push_back(Raw(u"(-9223372036854775807 - 1)"));
        inner.push_back(truncated(Call(u"LEAST", std::move(high))));
        outer.push_back(Infix(u">=", x(), Raw(u"9.223372036854775808e18")));
        outer.push_back(Raw(u"9223372036854775807"));
        outer.push_back(Call(u"IF", std::move(inner)));
        return Typed(Call(u"IF", std::move(outer)), ValueType::kInteger);
      }
      throw refusal();
    case kReal:
      if (from == ValueType::kReal) return operand;
      if (from == ValueType::kInteger || from == ValueType::kNumeric) {
        // An integer beyond 2^53 is rounded to a double by this CAST, as SQLite rounds it, so this
        // is the way out that several refusals suggest.
        return Typed(CastAs(std::move(operand.item), u"DOUBLE"), ValueType::kReal);
      }
      throw refusal();
    case kText:
      if (from == ValueType::kText) return operand;
      // Reals are refused here, since the two databases write them differently; integers and the
      // canonical forms of dates and times come out alike.
      if (from == ValueType::kInteger || IsTemporal(from)) return IntegerText(std::move(operand));
      throw refusal();
    case kBlob:
      if (from == ValueType::kBlob) return operand;
      throw refusal();
    case kNumeric:
      if (from == ValueType::kInteger || from == ValueType::kReal) return operand;
      throw refusal();
  }
  throw refusal();
}

}  // namespace zvdump::sql
