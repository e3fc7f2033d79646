// The table of SQLite functions with a MySQL form that gives the same value,
// each with the rule that makes them equal. A function not in the table, or
// called with arguments its rule does not cover, is refused by name.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/ZVString.h"
#include "zvdump/sql/DateFunctions.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/sql/TranslationParts.h"

namespace zvdump::sql {
namespace {

using Args = std::vector<TypedItem>;

// Turns a parsed SQLite function call into a typed MySQL item, or throws a Refusal naming the
// function. ExprTranslator::Function, at the end, finds the row of the lower-cased name in kRules,
// checks argument count and aggregate use, translates the arguments and hands them to the row's
// handler. The handler checks the argument types, moves the items into a new call and returns it
// with its value type and an ascii flag, which decides whether an enclosing upper() or lower() can
// be translated. Items are moved, not copied, so each translated argument can be used only once.
[[noreturn]] void Refuse(const Function& f, const std::string& why) {
  throw Refusal{f.offset, f.name + "(): " + why};
}

// Moves only the items out; the types and ascii flags in `args` stay readable, but no item can be
// used a second time.
std::vector<ItemPtr> Take(Args& args) {
  std::vector<ItemPtr> items;
  for (TypedItem& arg : args) items.push_back(std::move(arg.item));
  return items;
}

ItemPtr Call(const char16_t* name, Args& args) {
  return ExprTranslator::Call(name, Take(args));
}

bool AllAscii(const Args& args) {
  for (const TypedItem& arg : args) {
    if (!arg.ascii) return false;
  }
  return true;
}

// All arguments of one kind (NULLs aside): numbers of any kind, or texts,
// or one other type throughout.
// `passed`: the function gives one of them back unchanged (coalesce, iif),
// so that integers and texts may mix as UnifyPassed says.
ValueType CommonType(const Function& f, const Args& args, bool passed = false) {
  ValueType common = ValueType::kNull;
  NumberMix mix;
  for (const TypedItem& arg : args) {
    if (arg.type == ValueType::kNull) continue;
    if (IsNumber(arg.type)) mix.Add(arg.type, arg.exactInDouble, f.offset);
    if (common == ValueType::kNull) {
      common = arg.type;
    } else if (IsNumber(common) && IsNumber(arg.type)) {
      if (common != arg.type) common = ValueType::kNumeric;
    } else if (common != arg.type && !(passed && UnifyPassed(common, arg.type, common))) {
      Refuse(f, "arguments of several types are converted to one in MySQL");
    }
  }
  if (passed) {
    RequirePassable(args, f.offset);
  } else if (common == ValueType::kAny) {
    Refuse(f, "an argument holds values of several types");
  }
  return common;
}

// Refuses a function that compares its arguments (min, max, nullif) when
// SQLite compares them by a collation other than BINARY: the first an
// argument has.
void RequireBinary(const Function& f, const Args& args) {
  for (const TypedItem& arg : args) {
    if (!arg.collation) continue;
    if (*arg.collation != TextRule::kBinary &&
        (arg.type == ValueType::kText || arg.type == ValueType::kAny ||
         arg.type == ValueType::kIntegerOrText)) {
      Refuse(f, std::string("of ") + kCollatedText +
                    "; COLLATE BINARY on the column compares it alike");
    }
    return;
  }
}

// An integer literal argument, or refusal.
long long LiteralInteger(const Function& f, size_t index, const char* what) {
  long long value = 0;
  if (!IntegerLiteral(*f.args[index], value)) {
    Refuse(f, std::string(what) + " must be an integer literal");
  }
  return value;
}

// A text literal argument, or refusal.
const std::string& LiteralText(const Function& f, size_t index, const char* what) {
  const Expr* expr = f.args[index].get();
  if (expr->kind != NodeKind::kLiteral ||
      static_cast<const Literal*>(expr)->type != Literal::Type::kText) {
    Refuse(f, std::string(what) + " must be a text literal");
  }
  return static_cast<const Literal*>(expr)->text;
}

// A count of characters, bytes or rows: far below 2^53 in any database.
TypedItem Counted(TypedItem count) {
  count.Bound(NumberBounds::Integers(0, 1LL << 53));
  return count;
}

using Handler = TypedItem (*)(ExprTranslator& t, const Function& f, Args& args);

struct Rule {
  std::string_view name;  // lower case
  int minArgs, maxArgs;   // -1: any number
  bool aggregate;
  // Runs after the argument count is checked, so it may index up to `minArgs` arguments without
  // looking; for count(*) the list is empty.
  Handler handler;
  // Why the MySQL form gives what SQLite gives (for the reader of this table).
  const char* equality;
};

TypedItem Abs(ExprTranslator&, const Function& f, Args& a) {
  if (!IsNumberOrNull(a[0].type)) Refuse(f, "only of numbers");
  const ValueType type = a[0].type;
  NumberBounds bounds = NumberBounds::Magnitude(a[0].bounds.magnitude);
  if (a[0].bounds.integral && a[0].bounds.low > INT64_MIN) {
    bounds = NumberBounds::Integers(0, std::max(-a[0].bounds.low, a[0].bounds.high));
  }
  TypedItem magnitude = Typed(Call(u"ABS", a), type);
  magnitude.Bound(bounds);
  return magnitude;
}

TypedItem Coalesce(ExprTranslator&, const Function& f, Args& a) {
  const ValueType type = CommonType(f, a, true);
  const bool ascii = AllAscii(a);
  const NumberBounds bounds = Spanned(a);
  TypedItem first = Typed(Call(u"COALESCE", a), type, ascii);
  first.Bound(bounds);
  return first;
}

TypedItem NullIf(ExprTranslator& t, const Function& f, Args& a) {
  ExprTranslator::RequireComparable(a[0].type, a[1].type, f.offset);
  const std::optional<TextRule> rule = a[0].collation ? a[0].collation : a[1].collation;
  if (a[0].type == ValueType::kText && a[1].type == ValueType::kText &&
      (rule == TextRule::kNoCase || rule == TextRule::kRTrim)) {
    // NULL where the two are equal by the first argument's collation (the
    // second's when the first has none), else the first.
    // Both are in the binary collation already (JoinCollations).
    TypedItem first = Typed(Copy(*a[0].item), ValueType::kText, a[0].ascii);
    TypedItem second = Typed(Copy(*a[1].item), ValueType::kText, a[1].ascii);
    first.collation = rule;
    t.ApplyTextRule(first, second, f.offset, true);
    std::vector<ItemPtr> args;
    args.push_back(ExprTranslator::Infix(u"=", std::move(first.item), std::move(second.item)));
    args.push_back(ExprTranslator::Raw(u"NULL"));
    args.push_back(std::move(a[0].item));
    return Typed(ExprTranslator::Call(u"IF", std::move(args)), ValueType::kText, a[0].ascii);
  }
  RequireBinary(f, a);
  ExprTranslator::RequireBinaryTexts(a[0].collated, a[1].collated, f.offset);
  ExprTranslator::RequireExactComparison(a[0], a[1], f.offset);
  const ValueType type = a[0].type;
  const bool ascii = a[0].ascii;
  return Typed(Call(u"NULLIF", a), type, ascii);
}

TypedItem IfThen(ExprTranslator&, const Function& f, Args& a) {
  if (!IsNumberOrNull(a[0].type)) {
    Refuse(f, "a condition that is not a number is read by other rules");
  }
  Args results;
  results.push_back(std::move(a[1]));
  results.push_back(a.size() > 2 ? std::move(a[2])
                                 : Typed(ExprTranslator::Raw(u"NULL"), ValueType::kNull));
  const ValueType type = CommonType(f, results, true);
  const bool ascii = AllAscii(results);
  const NumberBounds bounds = Spanned(results);
  Args all;
  all.push_back(std::move(a[0]));
  for (TypedItem& r : results) all.push_back(std::move(r));
  TypedItem chosen = Typed(Call(u"IF", all), type, ascii);
  chosen.Bound(bounds);
  return chosen;
}

TypedItem Length(ExprTranslator&, const Function& f, Args& a) {
  switch (a[0].type) {
    case ValueType::kText:
    case ValueType::kInteger:
    case ValueType::kDate:
    case ValueType::kDateTime:
    case ValueType::kTime:
      // Characters of the text (of a number's decimal text).
      return Counted(Typed(Call(u"CHAR_LENGTH", a), ValueType::kInteger));
    case ValueType::kBlob:
      return Counted(Typed(Call(u"LENGTH", a), ValueType::kInteger));
    case ValueType::kNull:
      return Typed(ExprTranslator::Raw(u"NULL"), ValueType::kNull);
    default:
      Refuse(f, std::string("the text of ") + ValueTypeName(a[0].type) + " differs in MySQL");
  }
}

// The integer arguments of a function of texts as their digits, as SQLite
// reads them there.
void IntegersAsTexts(ExprTranslator& t, Args& args) {
  for (TypedItem& arg : args) {
    if (arg.type == ValueType::kInteger) arg = t.IntegerText(std::move(arg));
  }
}

TypedItem FoldCase(ExprTranslator& t, const Function& f, Args& a, const char16_t* name) {
  IntegersAsTexts(t, a);
  if (a[0].type != ValueType::kText && a[0].type != ValueType::kNull) {
    Refuse(f, "only of texts");
  }
  if (!a[0].ascii) {
    Refuse(f, "SQLite folds ASCII letters only, MySQL every letter; the text may hold others");
  }
  return Typed(Call(name, a), ValueType::kText);
}
TypedItem Upper(ExprTranslator& t, const Function& f, Args& a) {
  return FoldCase(t, f, a, u"UPPER");
}
TypedItem Lower(ExprTranslator& t, const Function& f, Args& a) {
  return FoldCase(t, f, a, u"LOWER");
}

TypedItem Substr(ExprTranslator&, const Function& f, Args& a) {
  const ValueType type = a[0].type;
  if (type != ValueType::kText && type != ValueType::kInteger && type != ValueType::kBlob &&
      type != ValueType::kNull) {
    Refuse(f, std::string("of ") + ValueTypeName(type) + " is not translated");
  }
  // Positions from 1 and lengths of 0 or more mean the same in both; a start
  // of 0 or a negative length do not.
  if (LiteralInteger(f, 1, "the start") < 1) Refuse(f, "the start must be 1 or more");
  if (a.size() > 2 && LiteralInteger(f, 2, "the length") < 0) {
    Refuse(f, "the length must not be negative");
  }
  const bool ascii = a[0].ascii;
  if (type == ValueType::kBlob) {
    // SQLite's substr() of an empty blob is NULL.
    std::vector<ItemPtr> args;
    args.push_back(std::move(a[0].item));
    args.push_back(ExprTranslator::Raw(u"X''"));
    a[0].item = ExprTranslator::Call(u"NULLIF", std::move(args));
  }
  return Typed(Call(u"SUBSTRING", a), type == ValueType::kBlob ? type : ValueType::kText, ascii);
}

TypedItem Instr(ExprTranslator& t, const Function& f, Args& a) {
  // Unless both are blobs, both are texts to SQLite: an integer its digits.
  for (TypedItem& arg : a) {
    if (arg.type == ValueType::kInteger) arg = t.IntegerText(std::move(arg));
  }
  const ValueType type = CommonType(f, a);
  if (type != ValueType::kText && type != ValueType::kBlob && type != ValueType::kNull) {
    Refuse(f, "only of texts or of blobs");
  }
  return Counted(Typed(Call(u"INSTR", a), ValueType::kInteger));
}

TypedItem Replace(ExprTranslator& t, const Function& f, Args& a) {
  IntegersAsTexts(t, a);
  for (const TypedItem& arg : a) {
    if (arg.type != ValueType::kText && arg.type != ValueType::kNull) {
      Refuse(f, "only of texts");
    }
  }
  const bool ascii = AllAscii(a);
  ItemPtr replaced = Call(u"REPLACE", a);
  if (f.args[2]->kind != NodeKind::kLiteral) {
    // A NULL replacement gives NULL in SQLite; MariaDB gives the text back
    // when nothing matches.
    std::vector<ItemPtr> args;
    args.push_back(ExprTranslator::Infix(u"IS", t.Translate(*f.args[2]).item,
                                         ExprTranslator::Raw(u"NULL"), false));
    args.push_back(ExprTranslator::Raw(u"NULL"));
    args.push_back(std::move(replaced));
    replaced = ExprTranslator::Call(u"IF", std::move(args));
  }
  return Typed(std::move(replaced), ValueType::kText, ascii);
}

TypedItem TrimSide(ExprTranslator& t, const Function& f, Args& a, const char16_t* side,
                   const char16_t* plain) {
  IntegersAsTexts(t, a);
  if (a[0].type != ValueType::kText && a[0].type != ValueType::kNull) Refuse(f, "only of texts");
  const bool ascii = a[0].ascii;
  if (a.size() == 1) return Typed(Call(plain, a), ValueType::kText, ascii);
  // SQLite removes any character of the set, MySQL the whole string: the
  // same for a set of one character.
  const std::string& set = LiteralText(f, 1, "the characters to remove");
  if (set.size() != 1) Refuse(f, "removes a set of characters, MySQL a whole string");
  TypedItem what = t.TextLiteral(set);
  std::u16string sideText = side;
  auto spec = ExprTranslator::Infix(u"FROM", std::move(what.item), std::move(a[0].item), false);
  std::vector<ItemPtr> args;
  args.push_back(ExprTranslator::Infix(sideText, ExprTranslator::Raw(u""), std::move(spec), false));
  return Typed(ExprTranslator::Call(u"TRIM", std::move(args)), ValueType::kText, ascii);
}
TypedItem Trim(ExprTranslator& t, const Function& f, Args& a) {
  return TrimSide(t, f, a, u"BOTH", u"TRIM");
}
TypedItem LTrim(ExprTranslator& t, const Function& f, Args& a) {
  return TrimSide(t, f, a, u"LEADING", u"LTRIM");
}
TypedItem RTrim(ExprTranslator& t, const Function& f, Args& a) {
  return TrimSide(t, f, a, u"TRAILING", u"RTRIM");
}

// min() and max(): with one argument the aggregate, with several the least
// or greatest argument (NULL when any is NULL, in both).
// The collation SQLite's min(), max() and nullif() compare by: the first
// that an argument has.
TextRule FunctionCollation(const Args& args) {
  for (const TypedItem& arg : args) {
    if (arg.collation) return *arg.collation;
  }
  return TextRule::kBinary;
}

// min() or max() of several texts by NOCASE or RTRIM: the first argument,
// replaced in turn by each later one that is less (min: not greater) than
// it by the collation, as SQLite walks them; NULL when any is.
TypedItem CollatedExtreme(ExprTranslator& t, const Function& f, Args& a, bool max, TextRule rule) {
  if (a.size() > 3) Refuse(f, "of more than three texts by a NOCASE or RTRIM column's collation");
  for (const TypedItem& arg : a) {
    if (arg.type != ValueType::kText && arg.type != ValueType::kNull) Refuse(f, "of mixed values");
  }
  if (rule == TextRule::kNoCase && !AllAscii(a)) {
    Refuse(f, "by NOCASE of texts that may hold other letters than ASCII");
  }
  const auto key = [&](const ItemPtr& item) {
    TypedItem side = Typed(Copy(*item), ValueType::kText);
    TypedItem none = Typed(ExprTranslator::Raw(u"NULL"), ValueType::kNull);
    side.collation = rule;
    t.ApplyTextRule(side, none, f.offset, true);
    return std::move(side.item);
  };
  ItemPtr anyNull;
  ItemPtr best = Copy(*a[0].item);
  for (size_t i = 0; i < a.size(); ++i) {
    ItemPtr isNull =
        ExprTranslator::Infix(u"IS", Copy(*a[i].item), ExprTranslator::Raw(u"NULL"), false);
    anyNull = anyNull ? ExprTranslator::Infix(u"OR", std::move(anyNull), std::move(isNull))
                      : std::move(isNull);
    if (i == 0) continue;
    ItemPtr replaced = ExprTranslator::Infix(max ? u"<" : u">=", key(best), key(a[i].item));
    best = IfElse(std::move(replaced), Copy(*a[i].item), std::move(best));
  }
  return Typed(IfElse(std::move(anyNull), ExprTranslator::Raw(u"NULL"), std::move(best)),
               ValueType::kText);
}

TypedItem Extreme(ExprTranslator& t, const Function& f, Args& a, const char16_t* aggregate,
                  const char16_t* scalar) {
  const TextRule rule = FunctionCollation(a);
  if (a.size() > 1 && (rule == TextRule::kNoCase || rule == TextRule::kRTrim)) {
    return CollatedExtreme(t, f, a, std::u16string_view(scalar) == u"GREATEST", rule);
  }
  RequireBinary(f, a);
  const ValueType type = CommonType(f, a);
  if (type == ValueType::kDecimal && a.size() > 1) Refuse(f, "of decimals is not translated");
  if (type == ValueType::kIntegerOrText) {
    Refuse(f, "of integers and texts: SQLite orders integers first");
  }
  const bool ascii = AllAscii(a);
  const NumberBounds bounds = Spanned(a);
  TypedItem extreme = Typed(Call(a.size() == 1 ? aggregate : scalar, a), type, ascii);
  extreme.Bound(bounds);
  return extreme;
}
TypedItem Min(ExprTranslator& t, const Function& f, Args& a) {
  return Extreme(t, f, a, u"MIN", u"LEAST");
}
TypedItem Max(ExprTranslator& t, const Function& f, Args& a) {
  return Extreme(t, f, a, u"MAX", u"GREATEST");
}

// DISTINCT is written as an infix with an empty left operand, so it stands inside the call:
// SUM(DISTINCT x).
ItemPtr Distinct(const Function& f, ItemPtr item) {
  if (!f.distinct) return item;
  return ExprTranslator::Infix(u"DISTINCT", ExprTranslator::Raw(u""), std::move(item), false);
}

TypedItem Count(ExprTranslator&, const Function& f, Args& a) {
  std::vector<ItemPtr> args;
  if (f.star) {
    args.push_back(ExprTranslator::Raw(u"*"));
  } else {
    if (f.distinct && a[0].type == ValueType::kAny) Refuse(f, "DISTINCT of mixed values");
    args.push_back(Distinct(f, std::move(a[0].item)));
  }
  return Counted(Typed(ExprTranslator::Call(u"COUNT", std::move(args)), ValueType::kInteger));
}

// Integers are summed exactly by both. Reals are added one by one as
// doubles by both, so their sum is the same when the rows come in the same
// order: only where the query walks a table in the order of its key.
// Returns whether the sum is of reals.
bool RequireExactSum(ExprTranslator& t, const Function& f, const Args& a) {
  const ValueType type = a[0].type;
  if (type == ValueType::kInteger || type == ValueType::kNull) return false;
  if ((type == ValueType::kReal || type == ValueType::kNumeric) && !f.distinct &&
      t.Context().RowsInKeyOrder()) {
    return true;
  }
  Refuse(f, std::string("of ") + ValueTypeName(type) +
                ": the last digits of a sum of reals depend on the order of the rows, which "
                "only a grouping of one whole table by the leading columns of its primary key "
                "fixes");
}

// Moves the item out of a[0], so a handler that needs the argument again has to translate it anew,
// as Avg does.
ItemPtr SumOf(const Function& f, Args& a) {
  std::vector<ItemPtr> args;
  args.push_back(Distinct(f, std::move(a[0].item)));
  return ExprTranslator::Call(u"SUM", std::move(args));
}

TypedItem Sum(ExprTranslator& t, const Function& f, Args& a) {
  const bool reals = RequireExactSum(t, f, a);
  // MySQL sums integers exactly (as DECIMAL); the value is SQLite's.
  return Typed(SumOf(f, a), reals ? ValueType::kReal : ValueType::kInteger);
}

TypedItem Total(ExprTranslator& t, const Function& f, Args& a) {
  RequireExactSum(t, f, a);
  // total() is a real, 0.0 over no rows.
  std::vector<ItemPtr> args;
  args.push_back(CastAs(SumOf(f, a), u"DOUBLE"));
  args.push_back(ExprTranslator::Raw(u"0e0"));
  return Typed(ExprTranslator::Call(u"COALESCE", std::move(args)), ValueType::kReal);
}

TypedItem Avg(ExprTranslator& t, const Function& f, Args& a) {
  RequireExactSum(t, f, a);
  // SQLite divides the sum as a double by the count; MySQL's AVG of integers
  // would round to four decimals.
  std::vector<ItemPtr> count;
  ItemPtr again = t.Translate(*f.args[0]).item;
  count.push_back(Distinct(f, std::move(again)));
  return Typed(ExprTranslator::Infix(u"/", CastAs(SumOf(f, a), u"DOUBLE"),
                                     ExprTranslator::Call(u"COUNT", std::move(count))),
               ValueType::kReal);
}

// Has rows in the table although it refuses each call, so that the message gives this reason and
// not the general one for unknown functions.
TypedItem GroupConcat(ExprTranslator&, const Function& f, Args&) {
  Refuse(f,
         "the order of the parts is the engine's own, and MySQL cuts the text at "
         "group_concat_max_len");
}

TypedItem Formatted(ExprTranslator& t, const Function& f, TypedItem value,
                    const std::string& format) {
  const ValueType type = value.type;
  if (!IsTemporal(type) && type != ValueType::kNull) {
    Refuse(f, std::string("of ") + ValueTypeName(type) +
                  ": SQLite reads and normalises date texts by rules MySQL does not share");
  }
  std::string mysql;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      mysql += format[i];
      continue;
    }
    const char spec = i + 1 < format.size() ? format[++i] : '\0';
    const DateConversion* conversion = FindDateConversion(spec);
    if (!conversion) Refuse(f, std::string("the conversion %") + spec + " is not translated");
    if (type == ValueType::kTime && conversion->datePart) {
      Refuse(f, "a date part of a time of day is not translated");
    }
    mysql += conversion->mysql;
  }
  std::vector<ItemPtr> args;
  args.push_back(std::move(value.item));
  args.push_back(t.TextLiteral(mysql).item);
  // Both servers give the text in the connection's collation and mark it
  // explicit, so that no other collation may meet it.
  ItemPtr formatted = ExprTranslator::Call(
      type == ValueType::kTime ? u"TIME_FORMAT" : u"DATE_FORMAT", std::move(args));
  TypedItem text = Typed(ExprTranslator::Recollate(std::move(formatted), t.Context().Dialect()),
                         ValueType::kText);
  text.explicitCollation = true;
  return text;
}

// `from` is how many arguments the function takes without modifiers, and the date value is the
// last of these: 1 for date(value), 2 for strftime(format, value). The minimum counts in kRules
// guarantee that this argument exists.
void NoModifiers(const Function& f, size_t from) {
  if (f.args.size() > from) Refuse(f, "modifiers are not translated");
  const Expr& value = *f.args[from - 1];
  if (value.kind == NodeKind::kLiteral) {
    Refuse(f, "of a literal is not translated (SQLite reads 'now' and number forms)");
  }
}

// date(), time() and datetime(): the format of their table row. A date
// function of a time of day, or time() of a date, is not translated.
TypedItem DateOf(ExprTranslator& t, const Function& f, Args& a) {
  const DateFunction& date = *FindDateFunction(AsciiLower(f.name));
  NoModifiers(f, 1);
  if (date.shape == DateShape::kTime) {
    if (a[0].type == ValueType::kDate) Refuse(f, "of a date is not translated");
  } else if (a[0].type == ValueType::kTime) {
    Refuse(f, "of a time of day is not translated");
  }
  return Formatted(t, f, std::move(a[0]), std::string(date.format));
}
TypedItem StrFTime(ExprTranslator& t, const Function& f, Args& a) {
  const std::string format = LiteralText(f, 0, "the format");
  NoModifiers(f, 2);
  return Formatted(t, f, std::move(a[1]), format);
}

TypedItem Round(ExprTranslator&, const Function& f, Args& a) {
  const long long digits = a.size() > 1 ? LiteralInteger(f, 1, "the digits") : 0;
  if (digits < 0) Refuse(f, "negative digits");
  if ((a[0].type == ValueType::kReal || a[0].type == ValueType::kNumeric) && digits == 0) {
    // SQLite adds a half away from zero and truncates, in doubles, below
    // 2^52 (beyond, a double has no fraction); a zero comes out positive.
    const auto x = [&] { return Copy(*a[0].item); };
    std::vector<ItemPtr> truncated;
    truncated.push_back(
        ExprTranslator::Infix(u"+", x(),
                              IfElse(ExprTranslator::Infix(u"<", x(), ExprTranslator::Raw(u"0")),
                                     ExprTranslator::Raw(u"-5e-1"), ExprTranslator::Raw(u"5e-1"))));
    truncated.push_back(ExprTranslator::Raw(u"0"));
    ItemPtr rounded = ExprTranslator::Infix(
        u"+", ExprTranslator::Call(u"TRUNCATE", std::move(truncated)), ExprTranslator::Raw(u"0e0"));
    ItemPtr beyond = ExprTranslator::Infix(
        u"OR", ExprTranslator::Infix(u"<", x(), ExprTranslator::Raw(u"-4.503599627370496e15")),
        ExprTranslator::Infix(u">", x(), ExprTranslator::Raw(u"4.503599627370496e15")));
    TypedItem result = Typed(IfElse(std::move(beyond), x(), std::move(rounded)), ValueType::kReal);
    result.Bound(NumberBounds::Magnitude(a[0].bounds.magnitude + 1));
    return result;
  }
  if (a[0].type != ValueType::kInteger && a[0].type != ValueType::kNull) {
    Refuse(f, "of reals to a number of digits rounds halves by other rules in MySQL");
  }
  // Rounding an integer changes nothing but the type: SQLite gives a real.
  return Typed(CastAs(std::move(a[0].item), u"DOUBLE"), ValueType::kReal);
}

TypedItem Hex(ExprTranslator& t, const Function& f, Args& a) {
  // SQLite gives the bytes of a text in UTF-8, of an integer its digits'.
  IntegersAsTexts(t, a);
  if (a[0].type == ValueType::kText) {
    a[0].item = ExprTranslator::Recollate(std::move(a[0].item), t.Context().Dialect());
  } else if (a[0].type != ValueType::kBlob && a[0].type != ValueType::kNull) {
    Refuse(f, std::string("of ") + ValueTypeName(a[0].type) +
                  ": SQLite writes their bytes by rules MySQL does not share");
  }
  // SQLite's hex(NULL) is the empty text, MySQL's HEX(NULL) is NULL.
  std::vector<ItemPtr> args;
  args.push_back(Call(u"HEX", a));
  args.push_back(ExprTranslator::Raw(u"''"));
  return Typed(ExprTranslator::Call(u"COALESCE", std::move(args)), ValueType::kText);
}

// Passes the whole typed item through, flags included. The second argument of likelihood() is
// translated but left out of the result.
TypedItem Identity(ExprTranslator&, const Function&, Args& a) {
  return std::move(a[0]);
}

constexpr Rule kRules[] = {
    {"abs", 1, 1, false, Abs, "ABS of a number is its magnitude in both"},
    {"coalesce", 2, -1, false, Coalesce, "the first argument that is not NULL"},
    {"ifnull", 2, 2, false, Coalesce, "coalesce() of two arguments"},
    {"nullif", 2, 2, false, NullIf, "NULL when = holds, as = is translated"},
    {"iif", 2, 3, false, IfThen, "IF(): a nonzero number is true, NULL false"},
    {"if", 2, 3, false, IfThen, "IF(): a nonzero number is true, NULL false"},
    {"length", 1, 1, false, Length, "characters of a text, bytes of a blob"},
    {"upper", 1, 1, false, Upper, "ASCII texts fold alike"},
    {"lower", 1, 1, false, Lower, "ASCII texts fold alike"},
    {"substr", 2, 3, false, Substr,
     "positions from 1, lengths of 0 or more, NULL of an empty blob"},
    {"substring", 2, 3, false, Substr,
     "positions from 1, lengths of 0 or more, NULL of an empty blob"},
    {"instr", 2, 2, false, Instr, "positions of texts compared as bytes, or of bytes"},
    {"replace", 3, 3, false, Replace, "every occurrence, case-sensitive in both"},
    {"trim", 1, 2, false, Trim, "blanks, or one character, from both ends"},
    {"ltrim", 1, 2, false, LTrim, "blanks, or one character, from the start"},
    {"rtrim", 1, 2, false, RTrim, "blanks, or one character, from the end"},
    {"min", 1, -1, false, Min, "MIN, or LEAST of several"},
    {"max", 1, -1, false, Max, "MAX, or GREATEST of several"},
    {"count", 0, 1, true, Count, "rows, or values that are not NULL"},
    {"sum", 1, 1, true, Sum, "integers summed exactly"},
    {"total", 1, 1, true, Total, "the sum as a real, 0.0 over no rows"},
    {"avg", 1, 1, true, Avg, "the integer sum as a double over the count"},
    {"group_concat", 1, 2, true, GroupConcat, ""},
    {"string_agg", 2, 2, true, GroupConcat, ""},
    {"round", 1, 2, false, Round, "an integer rounds to itself, as a real"},
    {"hex", 1, 1, false, Hex, "upper-case hexadecimal of the bytes, empty for NULL"},
    {"likely", 1, 1, false, Identity, "a planner hint: the argument itself"},
    {"unlikely", 1, 1, false, Identity, "a planner hint: the argument itself"},
    {"likelihood", 2, 2, false, Identity, "a planner hint: the first argument itself"},
};

// SQLite's date and time functions are rows of their own table
// (DateFunctions.h), which the translation of defaults reads too.
constexpr Rule kDateRule = {"", 1, -1, false, DateOf, "DATE_FORMAT in the function's format"};
constexpr Rule kStrFTimeRule = {
    "", 2, -1, false, StrFTime, "DATE_FORMAT with the conversions of DateFunctions.h"};

// The rule of the function `lowerName`, or null.
const Rule* FindRule(const std::string& lowerName) {
  for (const Rule& entry : kRules) {
    if (entry.name == lowerName) return &entry;
  }
  const DateFunction* date = FindDateFunction(lowerName);
  // MySQL counts the epoch of a DATETIME from the session's time zone, SQLite
  // from UTC.
  if (!date || date->shape == DateShape::kEpoch) return nullptr;
  return date->TakesFormat() ? &kStrFTimeRule : &kDateRule;
}

}  // namespace

TypedItem ExprTranslator::Function(const struct Function& f) {
  const std::string name = AsciiLower(f.name);
  const Rule* rule = FindRule(name);
  if (!rule) Refuse(f, "has no MySQL function that gives the same result");
  const int count = f.star ? 0 : static_cast<int>(f.args.size());
  if (count < rule->minArgs || (rule->maxArgs >= 0 && count > rule->maxArgs) ||
      (f.star && name != "count") || (name == "count" && !f.star && count != 1)) {
    Refuse(f, "is not translated with " + std::to_string(count) + " arguments");
  }
  if (f.windowOrFilter) Refuse(f, "FILTER and OVER clauses are not translated");
  const bool aggregate = rule->aggregate || ((name == "min" || name == "max") && count == 1);
  if (f.distinct && !aggregate) Refuse(f, "DISTINCT outside an aggregate");
  if (aggregate) {
    if (!m_context.AggregatesAllowed()) Refuse(f, "an aggregate is not allowed here");
    if (m_aggregateDepth > 0) Refuse(f, "an aggregate inside an aggregate");
  }
  Args args;
  if (aggregate) ++m_aggregateDepth;
  try {
    for (const ExprPtr& arg : f.args) args.push_back(Translate(*arg));
    if (aggregate) --m_aggregateDepth;
  } catch (...) {
    if (aggregate) --m_aggregateDepth;
    throw;
  }
  std::vector<TypedItem*> joined;
  for (TypedItem& arg : args) joined.push_back(&arg);
  JoinCollations(joined, f.offset);
  // MySQL gives a text made of a collated argument that argument's collation.
  bool collated = false;
  for (const TypedItem& arg : args) collated = collated || arg.collated;
  TypedItem result;
  if (name == "avg") {
    ++m_aggregateDepth;
    try {
      result = rule->handler(*this, f, args);
      --m_aggregateDepth;
    } catch (...) {
      --m_aggregateDepth;
      throw;
    }
  } else {
    result = rule->handler(*this, f, args);
  }
  result.collated =
      collated && (result.type == ValueType::kText || result.type == ValueType::kIntegerOrText ||
                   result.type == ValueType::kAny);
  // Always NULL: written so, as MySQL gives the call a type of its own
  // (DOUBLE for ABS(NULL)), which would decide a UNION's column. An
  // aggregate stays, as it makes the rows one.
  if (result.type == ValueType::kNull && !aggregate) result.item = ExprTranslator::Raw(u"NULL");
  return result;
}

}  // namespace zvdump::sql
