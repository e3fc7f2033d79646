// The third step for expressions: a SQLite expression tree becomes MySQL
// expression items (SelectItem) that give the same values, or is refused by
// name with the reason. SQLite's dynamic types are followed through a small
// type model: an operation is translated only where the operands' types make
// the MySQL form equal; anything else is refused, never approximated.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/query/ZVSelectItem.h"
#include "zvdump/sql/SqlDialect.h"
#include "zvdump/sql/SqlTree.h"

namespace zvdump::sql {

// What an expression yields, as far as the translation can prove it.
enum class ValueType {
  kNull,      // only NULL
  kInteger,   // integers (or NULL)
  kReal,      // reals (or NULL)
  kNumeric,   // integers and reals mixed
  kDecimal,   // a DECIMAL column: SQLite computes in doubles, MySQL exactly
  kText,      // texts (or NULL), compared byte by byte on both sides
  kBlob,      // blobs (or NULL)
  kDate,      // texts YYYY-MM-DD held in a DATE column
  kDateTime,  // texts YYYY-MM-DD HH:MM:SS held in a DATETIME column
  kTime,      // texts HH:MM:SS held in a TIME column
  kAny,       // several storage classes: only passed through
  // Integers and texts in a text column of a numeric affinity, no text being
  // an integer's decimal form: equal values are equal on both sides, so it
  // may be compared for equality with its own kind, grouped and made
  // distinct, never ordered.
  kIntegerOrText,
};

const char* ValueTypeName(ValueType type);

// The collations SQLite compares texts by.
enum class TextRule {
  kBinary,  // byte by byte
  kNoCase,  // ASCII letters folded to lower case
  kRTrim,   // trailing blanks left out
  kOther,   // one of the application's own
};

// The value of an integer literal (decimal, or 0x hexadecimal as SQLite
// reads it), or of a negated one; false for anything else and for digits
// beyond 64 bits.
bool IntegerLiteral(const Expr& expr, long long& value);

// The type of a value that is one of several (CASE branches, COALESCE
// arguments, the parts of a UNION): false when the types do not mix.
bool Unify(ValueType a, ValueType b, ValueType& out);

// Unify, or mixed values where a value is only passed on (a part of UNION
// ALL, a result of CASE or coalesce()): MySQL holds integers, texts and
// mixed values all as texts, integers in their decimal form, as it holds a
// column of mixed values. Reals and blobs do not mix so.
bool UnifyPassed(ValueType a, ValueType b, ValueType& out);

// The affinity SQLite gives an operand of a comparison: a column's declared
// one (through COLLATE), or a CAST's; any other expression has none. INTEGER,
// REAL and NUMERIC act alike there.
enum class OperandAffinity {
  kNone,
  kText,
  kNumeric,
  kUnknown,  // a sub-select's, or a compound's column: left to SQLite's version
};

// What the stored data bounds a number to, where the translation can tell:
// its magnitude, and for integers the range. Arithmetic whose bounds pass
// 2^63 (or the range of doubles) is refused: SQLite goes on in reals (or
// gives infinity) where MySQL fails the read. Unknown bounds are no proof
// of a fault, and such arithmetic is written.
struct NumberBounds {
  bool integral = false;  // [low, high] holds every integer value
  long long low = 0;
  long long high = 0;
  double magnitude = HUGE_VAL;  // bounds |value|; infinite when unknown

  static NumberBounds Integers(long long low, long long high);
  static NumberBounds Magnitude(double magnitude);
  bool Known() const { return magnitude < HUGE_VAL; }
  // Whether a double holds each value exactly (an integer within 2^53), or
  // orders every integer as SQLite does (a real below 2^53).
  bool ExactInDouble() const {
    return integral ? low >= -(1LL << 53) && high <= (1LL << 53) : magnitude < 0x1p53;
  }
  // The bounds of a value that is this one or `other`.
  NumberBounds Either(const NumberBounds& other) const;
};

// A translated expression: its items and what it yields.
struct TypedItem {
  std::unique_ptr<SelectItem> item;
  ValueType type = ValueType::kNull;
  bool ascii = true;  // every text it yields is ASCII (for case folding)
  // It yields the text of a column whose collation is not SQLite's BINARY
  // (NOCASE, RTRIM): SQLite compares it by that collation, MySQL by the
  // other side's or by its own, so it takes part in no comparison.
  bool collated = false;
  // It carries its collation explicitly (COLLATE), which wins over a
  // column's when the two are joined into one text.
  bool explicitCollation = false;
  // Mixed values of a binary column: MySQL holds its texts as bytes.
  bool bytes = false;
  // A number literal (or its negation) within 2^53: a double holds such an
  // integer exactly, and such a real orders every integer as SQLite does.
  bool exactInDouble = false;
  NumberBounds bounds;
  // Sets `bounds`, and `exactInDouble` where they are within 2^53.
  void Bound(const NumberBounds& to) {
    bounds = to;
    exactInDouble = exactInDouble || to.ExactInDouble();
  }
  // The collation SQLite compares it by when it meets another text: a
  // column's own (BINARY unless declared, carried through CAST and unary +),
  // or the one COLLATE names (`namedCollation`), which wins over a column's.
  // Unset for any other expression, which takes the other side's.
  std::optional<TextRule> collation;
  bool namedCollation = false;
  OperandAffinity affinity = OperandAffinity::kNone;
  // The text of a text literal, which a comparison may read as a number.
  std::optional<std::string> literalText;
  // The column it reads, as SQLite names it, and what the column holds in
  // words ("integers and texts"): for refusals that say what to change.
  std::string column;
  std::string holds;
};

// `item` as a refusal names it: its type, or the column it reads and what
// that holds ("the column 'c' (integers and texts)").
std::string Described(const TypedItem& item);

// Integers and reals as one value (the results of CASE, the arguments of
// coalesce() or max(), the parts of a UNION): MySQL makes doubles of them
// all, SQLite keeps each integer. Add() refuses the mix unless each integer
// is one that a double holds exactly.
struct NumberMix {
  bool real = false;
  bool inexactInteger = false;
  void Add(ValueType type, bool exactInDouble, size_t offset);
};

// Why an expression, or a view, is not translated; `offset` is where the
// refused construct starts in the statement text.
struct Refusal {
  size_t offset = 0;
  std::string reason;
};

// What the translation asks of its caller: columns, sub-selects, the code
// page of the script, the server it writes for.
class ExprContext {
 public:
  virtual ~ExprContext() = default;
  // How the SQL is written for the script's server.
  virtual const SqlDialect& Dialect() const = 0;
  // The item and type of a column reference; `insideAggregate` is set within
  // the argument of an aggregate function. Throws Refusal when the name
  // resolves to nothing, to several columns, or may not be used here.
  virtual TypedItem ColumnItem(const Column& column, bool insideAggregate) = 0;
  // How a sub-select is used: EXISTS asks for rows, IN for the values of one
  // column, a scalar sub-select for one value of at most one row.
  enum class SubSelectUse { kExists, kInValues, kScalar };
  // A sub-select as MySQL text (without parentheses), and the type of its
  // one column (for IN and scalars) and whether that column is collated; the
  // default refuses it.
  virtual std::u16string SubSelect(const Select& select, size_t offset, SubSelectUse use,
                                   ValueType& type, bool& collated);
  // Whether ColumnItem gives each column SQLite's affinity for it
  // (TypedItem::affinity); the default says no, and comparisons that
  // affinities would decide are refused.
  virtual bool KnowsAffinities() const { return false; }
  // Whether aggregate functions may stand here; the default says no.
  virtual bool AggregatesAllowed() const { return false; }
  // Whether both engines hand an aggregate its rows in the same order (the
  // order in which reals are added decides the last digits of their sum).
  virtual bool RowsInKeyOrder() const { return false; }
  // Whether a text survives the script's code page (it is written as bytes
  // otherwise); the default is a UTF-8 script.
  virtual bool FitsScript(const std::string& text) const;
};

// Translates expressions against one context. Throws Refusal.
class ExprTranslator {
 public:
  explicit ExprTranslator(ExprContext& context) : m_context(context) {}
  TypedItem Translate(const Expr& expr);
  ExprContext& Context() { return m_context; }
  // A text literal as the view writes it: in utf8mb4 with the dialect's
  // text collation, so that it compares as SQLite compares texts.
  TypedItem TextLiteral(const std::string& text);
  // The decimal text of an integer, in the dialect's text collation, as
  // SQLite makes a text of it.
  TypedItem IntegerText(TypedItem integer);
  // The text `text` gives, converted into utf8mb4 in the dialect's text
  // collation.
  static std::unique_ptr<SelectItem> Recollate(std::unique_ptr<SelectItem> text,
                                               const SqlDialect& dialect);

  // Item builders shared with the statement translation.
  static std::unique_ptr<SelectItem> Raw(std::u16string text);
  static std::unique_ptr<SelectItem> Call(std::u16string name,
                                          std::vector<std::unique_ptr<SelectItem>> args);
  static std::unique_ptr<SelectItem> Infix(std::u16string op, std::unique_ptr<SelectItem> left,
                                           std::unique_ptr<SelectItem> right,
                                           bool bracketed = true);
  // `left` AS `alias`, the alias quoted.
  static std::unique_ptr<SelectItem> Alias(std::unique_ptr<SelectItem> left,
                                           const std::string& alias);
  // Throws unless values of the two types compare alike in both engines.
  static void RequireComparable(ValueType a, ValueType b, size_t offset);
  // Throws when an integer and a real are to be compared that MySQL, which
  // compares the two as doubles, may find equal or ordered otherwise.
  static void RequireExactComparison(const TypedItem& a, const TypedItem& b, size_t offset);
  // Throws when a text of a column's own collation is to be compared.
  static void RequireBinaryTexts(bool aCollated, bool bCollated, size_t offset);
  // Values joined into one (CONCAT, the arguments of a function, the results
  // of CASE): beside a collated text, MySQL refuses a text of another
  // column's collation ("Illegal mix of collations"). Such texts take the
  // dialect's text collation explicitly, which wins and keeps their bytes;
  // mixed values, which cannot, are refused.
  void JoinCollations(const std::vector<TypedItem*>& items, size_t offset);
  // `left` op `right` for = == != <> < <= > >= IS and IS NOT, where the types
  // compare alike. Throws Refusal.
  // `leftOnly`: the collation is the left side's alone (x IN (...)).
  // `affinities`: the operands' affinities convert them first, as in a
  // comparison operator or BETWEEN.
  TypedItem Compare(const std::string& op, TypedItem left, TypedItem right, size_t offset,
                    bool leftOnly = false, bool affinities = false);
  // Both sides of a comparison of texts brought to the bytes SQLite compares
  // by its collation for them, in the dialect's text collation.
  void ApplyTextRule(TypedItem& left, TypedItem& right, size_t offset, bool leftOnly);
  // A condition: SQLite takes a number as true when it is not zero, as MySQL
  // does; a text or blob would be read as a number differently. The refusal
  // names the type, or the clause when `clause` is given ("a WHERE
  // condition"). Throws Refusal.
  TypedItem Condition(const Expr& expr, const char* clause = nullptr);

 private:
  TypedItem Literal(const struct Literal& literal);
  TypedItem Unary(const struct Unary& unary);
  TypedItem Binary(const struct Binary& binary);
  TypedItem Function(const struct Function& function);
  TypedItem Case(const struct Case& node);
  TypedItem Cast(const struct Cast& node);
  TypedItem CastValue(const struct Cast& cast, TypedItem operand);
  TypedItem TranslateNode(const Expr& expr);
  // SQLite's affinity conversions of a comparison's operands.
  void ApplyAffinities(TypedItem& left, TypedItem& right, size_t offset);
  // `left` op `right` where the two are of different storage classes, which
  // SQLite orders NULL, numbers, texts, blobs; null when they are not.
  std::optional<TypedItem> CompareClasses(const std::string& op, TypedItem& left, TypedItem& right);
  TypedItem RealRemainder(TypedItem left, TypedItem right, const NumberBounds& bounds,
                          size_t offset);
  TypedItem Between(const struct Between& between);
  TypedItem InList(const struct InList& in);
  TypedItem InSelect(const struct InSelect& in);
  TypedItem Exists(const struct Exists& exists);
  TypedItem ScalarSelect(const struct ScalarSelect& select);
  TypedItem IsNull(const struct IsNull& node);
  TypedItem NullTest(const Expr& operand, bool negated);
  TypedItem Like(const struct Like& like);
  TypedItem Collate(const struct Collate& collate);
  // The item twice (BETWEEN, CASE x WHEN): a fresh translation of `expr`.
  TypedItem Again(const Expr& expr) { return Translate(expr); }
  // `integer` op `real` exactly, as SQLite compares an integer with a real.
  TypedItem CompareExactly(const std::string& op, TypedItem integer, TypedItem real, bool swapped);

  ExprContext& m_context;
  int m_aggregateDepth = 0;
  int m_namedCollations = 0;  // COLLATEs translated so far
};

}  // namespace zvdump::sql
