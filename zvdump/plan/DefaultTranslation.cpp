// From the tree of a SQLite default to what it computes, and from SQLite's
// clock functions to MySQL's.
#include "zvdump/plan/DefaultTranslation.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "zvdump/sql/SqlParser.h"
#include "zvdump/sql/SqlToken.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

using Shape = Clock::Shape;
using sql::Expr;
using sql::Literal;
using sql::NodeKind;

// A chain of operators makes a tree as deep as it is long, and the tree is
// walked by recursion: a default longer than any real schema needs is refused.
constexpr size_t kMostTokens = 512;

// A text literal equal to `lower` ignoring case.
bool IsText(const Expr& node, std::string_view lower) {
  // The kind must be tested before the cast, which is unchecked: it is what tells the class of the
  // node.
  if (node.kind != NodeKind::kLiteral) return false;
  const auto& literal = static_cast<const Literal&>(node);
  return literal.type == Literal::Type::kText && EqualsNoCaseUtf8(literal.text, lower);
}

// The keyword of a whole default that reads the clock; null for none.
const sql::ClockKeyword* FindClockKeyword(SqliteDefault::Kind kind) {
  // Leads the keyword kinds of SqliteDefault to the same table that serves keywords inside an
  // expression, so both get their shape from one place.
  switch (kind) {
    case SqliteDefault::Kind::kCurrentTimestamp:
      return sql::FindClockKeyword(Literal::Type::kCurrentTimestamp);
    case SqliteDefault::Kind::kCurrentDate:
      return sql::FindClockKeyword(Literal::Type::kCurrentDate);
    case SqliteDefault::Kind::kCurrentTime:
      return sql::FindClockKeyword(Literal::Type::kCurrentTime);
    default:
      return nullptr;
  }
}

// The clock of a keyword or a function call, or why it is none.
bool ReadClock(const Expr& node, Clock& clock, std::string& why) {
  // A bare keyword is UTC in whole seconds without a fraction. This test comes first because
  // keywords are not function nodes and would be refused below.
  if (const sql::ClockKeyword* keyword = sql::FindClockKeyword(node)) {
    clock = Clock{keyword->shape, false, 0, true};
    return true;
  }
  if (node.kind != NodeKind::kFunction) {
    why = "it is no clock";
    return false;
  }
  const auto& call = static_cast<const sql::Function&>(node);
  const sql::DateFunction* function = sql::FindDateFunction(LowerUtf8(call.name));
  // A star, DISTINCT, or a window or filter clause has no place in a clock call, so the name alone
  // is not enough.
  if (!function || call.star || call.distinct || call.windowOrFilter) {
    why = "MySQL has no function like " + call.name + "()";
    return false;
  }
  // Index of the first argument not yet read. It moves past the format, if there is one, then past
  // the time value, and the rest are modifiers.
  size_t next = 0;
  clock = Clock{function->shape, false, 0, false};
  if (function->TakesFormat()) {
    const sql::ClockFormat* format = nullptr;
    if (!call.args.empty() && call.args[0]->kind == NodeKind::kLiteral &&
        static_cast<const Literal&>(*call.args[0]).type == Literal::Type::kText) {
      format = sql::FindClockFormat(static_cast<const Literal&>(*call.args[0]).text);
    }
    // Also the way out for a call without arguments and for a format that is not a text literal,
    // as both leave the pointer null.
    if (!format) {
      why = "MySQL writes no text like this strftime() format";
      return false;
    }
    clock.shape = format->shape;
    // The format, not the function, decides the shape and the number of fraction digits from here
    // on.
    clock.fraction = format->fraction;
    next = 1;
  }
  // The time value ('now' when there is none), then the modifiers.
  if (next < call.args.size()) {
    const Expr& value = *call.args[next++];
    const sql::ClockKeyword* keyword = sql::FindClockKeyword(value);
    // Among the keywords, only one that holds both date and time stands for the current moment.
    // CURRENT_DATE has lost the time of day, so it is refused like a fixed date.
    if (keyword && keyword->shape == Shape::kDateTime) {
      // Remembers that the fraction is gone: a format that asks for fraction digits would write
      // zeros here, and ClockDefault refuses that for text columns.
      clock.wholeSeconds = true;
    } else if (!IsText(value, sql::kNow)) {
      why = "the time it reads is not the current time";
      return false;
    }
  }
  for (; next < call.args.size(); ++next) {
    const Expr& modifier = *call.args[next];
    // A modifier turns the time into local time or back into UTC.
    const bool text = modifier.kind == NodeKind::kLiteral &&
                      static_cast<const Literal&>(modifier).type == Literal::Type::kText;
    const sql::ZoneModifier* zone =
        text ? sql::FindZoneModifier(LowerUtf8(static_cast<const Literal&>(modifier).text))
             : nullptr;
    if (!zone) {
      // A shift such as '+1 day' ends here, as does a modifier that is not a literal.
      why = text ? "its modifier '" + static_cast<const Literal&>(modifier).text +
                       "' has no MySQL equal"
                 : "its modifiers are no texts";
      return false;
    }
    // Later modifiers replace earlier ones, so 'localtime' followed by 'utc' ends in UTC.
    clock.local = zone->local;
  }
  // Can be decided only after the loop, when the last modifier has settled the zone.
  if (clock.shape == Shape::kEpoch && clock.local) {
    why = "MySQL has no epoch of the local time";
    return false;
  }
  return true;
}

// An operand in MySQL's words, in parentheses unless it is a plain number.
std::string Operand(const std::string& mysql, const Expr& node) {
  // Parentheses keep the grouping of the tree, so MySQL's own precedence does not matter: 1+2*3 is
  // written 1+(2*3). A literal can begin with a minus too, as 0xFFFFFFFFFFFFFFFF is written -1,
  // and then needs them to stay apart from the operator before it.
  const bool plain = node.kind == NodeKind::kLiteral && !mysql.starts_with("-");
  return plain ? mysql : "(" + mysql + ")";
}

bool IsFiniteReal(double value) {
  return std::isfinite(value);
}

// Computes `node` as SQLite does and writes it in MySQL's words; false, with
// `why`, when a step has no MySQL equal or no value.
bool Evaluate(const Expr& node, SqliteDefault& value, std::string& mysql, std::string& why) {
  using Kind = SqliteDefault::Kind;
  // The value and the MySQL text are built side by side from the leaves up. The value is there to
  // find overflows and to test whether the result fits the column; the text keeps the operations.
  // After a false return only `why` is meaningful.
  switch (node.kind) {
    case NodeKind::kLiteral: {
      const auto& literal = static_cast<const Literal&>(node);
      if (literal.type != Literal::Type::kInteger && literal.type != Literal::Type::kReal) {
        why = literal.type == Literal::Type::kText ? "it computes with texts"
                                                   : "it computes with no number";
        return false;
      }
      // TRUE and FALSE are the integers 1 and 0.
      const std::string text = EqualsNoCaseUtf8(literal.text, "TRUE")    ? "1"
                               : EqualsNoCaseUtf8(literal.text, "FALSE") ? "0"
                                                                         : literal.text;
      // Hexadecimal literals are accepted and written in decimal, so 0x10 reaches MySQL as 16.
      value = ReadSqliteNumber(text, true);
      if (value.kind == Kind::kInteger) {
        mysql = IntegerText(value.integer);
        return true;
      }
      if (value.kind == Kind::kReal && IsFiniteReal(value.real)) {
        // An exponent makes MySQL compute in doubles, as SQLite does.
        mysql = value.value;
        // MySQL takes 1.5 as an exact decimal but 1.5E0 as a double. Without the exponent the
        // arithmetic could round differently from SQLite's.
        if (mysql.find_first_of("eE") == std::string::npos) mysql += "E0";
        return true;
      }
      why = literal.text + " is no finite number";
      return false;
    }
    case NodeKind::kUnary: {
      const auto& unary = static_cast<const sql::Unary&>(node);
      if (!Evaluate(*unary.operand, value, mysql, why)) return false;
      // A plus changes neither the value nor the text, so the operand's result stands as it is.
      if (unary.op == "+") return true;
      if (unary.op != "-") {
        why = "the operator " + unary.op + " has no MySQL equal here";
        return false;
      }
      if (value.kind == Kind::kInteger) {
        // The lowest integer has no positive counterpart in 64 bits, and negating it would be
        // undefined in C++. A literal such as 0x8000000000000000 gives that value.
        if (value.integer == std::numeric_limits<int64_t>::min()) {
          why = "it overflows 64-bit integers";
          return false;
        }
        value.integer = -value.integer;
        value.value = IntegerText(value.integer);
      } else {
        value.real = -value.real;
        value.value = *RealText(value.real);
      }
      // Writes the sign before the operand's text: the negative of 1+2 becomes -(1+2), and a
      // double minus on 5 becomes -(-5).
      mysql = "-" + Operand(mysql, *unary.operand);
      return true;
    }
    case NodeKind::kBinary: {
      const auto& binary = static_cast<const sql::Binary&>(node);
      SqliteDefault left;
      SqliteDefault right;
      std::string leftText;
      std::string rightText;
      // The left side is computed first, and when it fails the right one is not looked at, so
      // `why` names the first obstacle from the left.
      if (!Evaluate(*binary.left, left, leftText, why) ||
          !Evaluate(*binary.right, right, rightText, why)) {
        return false;
      }
      // Operators of more than one character, such as ||, become 0 here and fall under the refusal
      // below.
      const char op = binary.op.size() == 1 ? binary.op[0] : 0;
      if (op != '+' && op != '-' && op != '*' && op != '/' && op != '%') {
        why = "the operator " + binary.op + " has no MySQL equal here";
        return false;
      }
      // One real operand is enough to make the whole step real, as in SQLite: 7/2 gives 3, but
      // 7/2.0 gives 3.5.
      const bool integers = left.kind == Kind::kInteger && right.kind == Kind::kInteger;
      std::string mysqlOp(1, op);
      if (integers) {
        int64_t result = 0;
        bool overflow = false;
        const int64_t a = left.integer;
        const int64_t b = right.integer;
        // The builtins report an overflow without running into undefined signed arithmetic. SQLite
        // goes over to reals at that point, which integer operators in MySQL do not, so the
        // default is refused.
        if (op == '+') overflow = __builtin_add_overflow(a, b, &result);
        if (op == '-') overflow = __builtin_sub_overflow(a, b, &result);
        if (op == '*') overflow = __builtin_mul_overflow(a, b, &result);
        if (op == '/' || op == '%') {
          // SQLite gives NULL for a division by zero, which is no number to keep. The test also
          // has to precede the division in C++.
          if (b == 0) {
            why = "it divides by zero";
            return false;
          }
          // The one quotient that leaves the range: the lowest integer divided by -1. The
          // remainder of that pair is excluded too, since C++ leaves it undefined.
          overflow = a == std::numeric_limits<int64_t>::min() && b == -1;
          // C++ cuts towards zero, as SQLite and MySQL's DIV do: -7/2 gives -3, with a remainder
          // of -1.
          if (!overflow) result = op == '/' ? a / b : a % b;
          // SQLite divides integers as integers: MySQL's DIV and MOD.
          mysqlOp = op == '/' ? " DIV " : " MOD ";
        }
        if (overflow) {
          why = "it overflows 64-bit integers";
          return false;
        }
        value = SqliteDefault();
        value.kind = Kind::kInteger;
        value.integer = result;
        value.value = IntegerText(result);
      } else {
        // SQLite cuts both operands to integers before it takes the remainder, while MySQL keeps
        // the fraction: 7.5 % 2 is 1.0 in one and 1.5 in the other.
        if (op == '%') {
          why = "SQLite's % of a real number has no MySQL equal";
          return false;
        }
        const auto real = [](const SqliteDefault& v) {
          return v.kind == Kind::kInteger ? static_cast<double>(v.integer) : v.real;
        };
        const double a = real(left);
        const double b = real(right);
        if (op == '/' && b == 0) {
          why = "it divides by zero";
          return false;
        }
        const double result = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
        // Catches infinities and NaN, such as from an overflowing product, and makes sure there is
        // a text for the dereference below.
        if (!IsFiniteReal(result)) {
          why = "it is no finite number";
          return false;
        }
        value = SqliteDefault();
        value.kind = Kind::kReal;
        value.real = result;
        value.value = *RealText(result);
      }
      // Joins the operands' texts rather than the result, so the default stays readable as
      // arithmetic. 7/2 comes out as 7 DIV 2.
      mysql = Operand(leftText, *binary.left) + mysqlOp + Operand(rightText, *binary.right);
      return true;
    }
    case NodeKind::kFunction:
      // Clock calls are read only at the root of a default, by ReadClock. One inside arithmetic,
      // say an epoch plus 60, is refused here.
      why = "MySQL has no function like " + static_cast<const sql::Function&>(node).name + "()";
      return false;
    default:
      why = "it is no constant arithmetic";
      return false;
  }
}

}  // namespace

// Sorts a default into a clock, a constant or neither. The constant keeps both its value and its
// MySQL text, and a failure leaves the reason in `why`, which PlaceExpression puts into its note.
ReadExpression ReadDefaultExpression(const SqliteDefault& value) {
  using Kind = SqliteDefault::Kind;
  ReadExpression read;
  if (const sql::ClockKeyword* keyword = FindClockKeyword(value.kind)) {
    read.kind = ReadExpression::Kind::kClock;
    read.clock = Clock{keyword->shape, false, 0, true};
    return read;
  }
  if (value.kind != Kind::kExpression) {
    read.why = "it is no expression";
    return read;
  }
  // Counted before parsing, so that neither the parser nor Evaluate goes down a very deep tree.
  if (sql::Tokenize(value.value).tokens.size() > kMostTokens) {
    read.why = "it is longer than " + std::to_string(kMostTokens) + " tokens";
    return read;
  }
  const sql::Parsed<sql::ExprPtr> parsed = sql::ParseExpression(value.value);
  if (!parsed.error.empty() || !parsed.value) {
    read.why = "it is no expression MySQL can read (" + parsed.error + ")";
    return read;
  }
  const Expr& root = *parsed.value;
  // A function at the root goes to ReadClock even when it is no date function, and the refusal
  // then names the function.
  if (root.kind == NodeKind::kFunction || sql::FindClockKeyword(root)) {
    if (ReadClock(root, read.clock, read.why)) read.kind = ReadExpression::Kind::kClock;
    return read;
  }
  std::string mysql;
  if (Evaluate(root, read.value, mysql, read.why)) {
    read.kind = ReadExpression::Kind::kConstant;
    // MySQL takes an expression as a default only in parentheses. PlaceExpression relies on this
    // one outer pair when it compares the text with the original.
    read.mysql = "(" + mysql + ")";
  }
  return read;
}

// Picks the MySQL clock by the column, not just by what SQLite calls. A refusal comes back with an
// empty expression and a reason.
ClockForm ClockDefault(const Clock& clock, const MySqlType& type) {
  const sql::MySqlClock& mysql = sql::MySqlClockOf(clock.shape);
  ClockForm form;
  // The MySQL function of `shape` with `digits` fraction digits.
  const auto call = [&](Shape shape, int digits) {
    const sql::MySqlClock& target = sql::MySqlClockOf(shape);
    // The zone chooses between the two names: the session's clock where SQLite reads local time,
    // the UTC one otherwise.
    const std::string_view name = clock.local ? target.session : target.utc;
    // Without fraction digits no argument is written, and a shape whose function takes none
    // ignores the request.
    const std::string arguments =
        target.takesFraction && digits > 0 ? "(" + std::to_string(digits) + ")" : "";
    // The session's keywords stand without parentheses; the UTC ones are calls.
    return std::string(name) + (clock.local ? arguments : arguments.empty() ? "()" : arguments);
  };
  const auto refuse = [&](const std::string& why) {
    form.why = why;
    return form;
  };
  switch (type.kind) {
    case MySqlKind::kDateTime:
      if (clock.shape != Shape::kDateTime) {
        return refuse("it gives " +
                      std::string(clock.shape == Shape::kEpoch  ? "a number"
                                  : clock.shape == Shape::kDate ? "a date only"
                                                                : "a time only") +
                      ", no date and time");
      }
      // The column's own precision: the same instant as SQLite's, to the
      // digits the column keeps.
      form.expression = call(Shape::kDateTime, type.length);
      // A UTC function counts as an expression and needs the parentheses, while the session's
      // clock is a keyword that MySQL accepts as a default by itself.
      if (!clock.local) form.expression = "(" + form.expression + ")";
      return form;
    case MySqlKind::kDate:
    case MySqlKind::kTime: {
      const Shape want = type.kind == MySqlKind::kDate ? Shape::kDate : Shape::kTime;
      // A date column takes a date or a full stamp, but not a time, and a time column likewise
      // refuses a date.
      if (clock.shape != want && clock.shape != Shape::kDateTime) {
        return refuse("it gives no " + std::string(want == Shape::kDate ? "date" : "time"));
      }
      // The column keeps the day (or the time of day) of SQLite's stamp.
      form.expression = "(" + call(want, type.length) + ")";
      return form;
    }
    case MySqlKind::kText: {
      // The same text: MySQL writes its clocks in SQLite's forms.
      if (clock.wholeSeconds && clock.fraction > 0) {
        return refuse("its fraction digits are zeros, which no MySQL clock writes");
      }
      // A fraction adds its digits and the point: a form of 19 characters with three digits needs
      // 23.
      const int chars = mysql.chars + (clock.fraction > 0 ? clock.fraction + 1 : 0);
      if (!type.IsLong() && type.length < chars) {
        return refuse("its text is longer than " + type.TypeText());
      }
      // Uses the clock's own shape and digits, since a text column keeps what SQLite writes and
      // has no precision of its own to follow.
      form.expression = "(" + call(clock.shape, clock.fraction) + ")";
      return form;
    }
    case MySqlKind::kInteger:
    case MySqlKind::kDouble:
    case MySqlKind::kDecimal: {
      if (clock.shape != Shape::kEpoch) return refuse("it gives no number");
      // Epochs to the year 2100.
      constexpr int64_t kLatestEpoch = 4102444800;
      // The number has ten digits, so a decimal needs ten places before the point. A signed 32-bit
      // integer ends at 2147483647, below it, and is refused.
      const bool fits = type.kind == MySqlKind::kDouble ||
                        (type.kind == MySqlKind::kInteger && IntegerFits(type, kLatestEpoch)) ||
                        (type.kind == MySqlKind::kDecimal && type.length - type.scale >= 10);
      if (!fits) return refuse("the epoch does not fit " + type.TypeText());
      // An epoch is asked for in whole seconds, with no fraction digits.
      form.expression = "(" + call(Shape::kEpoch, 0) + ")";
      return form;
    }
    // Booleans and binary columns end here, among others, whatever the clock's shape.
    default:
      return refuse("MySQL gives " + type.TypeText() + " no clock default");
  }
}

}  // namespace zvdump
