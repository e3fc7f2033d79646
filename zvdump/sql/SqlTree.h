// The tree of a SQLite SELECT statement and its expressions, as the parser
// reads them: one struct per kind of node. The second of the three steps
// (tokens, tree, translation); it says nothing of MySQL.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zvdump::sql {

struct Select;

enum class NodeKind {
  kLiteral,
  kColumn,
  kUnary,
  kBinary,
  kFunction,
  kCase,
  kCast,
  kBetween,
  kInList,
  kInSelect,
  kExists,
  kScalarSelect,
  kIsNull,
  kLike,
  kCollate,
};

// Every node knows where it starts in the statement text, for messages.
struct Expr {
  explicit Expr(NodeKind k, size_t at) : kind(k), offset(at) {}
  virtual ~Expr() = default;
  NodeKind kind;
  size_t offset;
};
using ExprPtr = std::unique_ptr<Expr>;

struct Literal : Expr {
  enum class Type {
    kNull,
    kInteger,
    kReal,
    kText,
    kBlob,
    kCurrentTime,
    kCurrentDate,
    kCurrentTimestamp
  };
  explicit Literal(size_t at) : Expr(NodeKind::kLiteral, at) {}
  Type type = Type::kNull;
  // The integer or real as written (TRUE and FALSE as those words), the
  // string's value, the blob's hex digits.
  std::string text;
};

// [schema.][table.]column; `table` empty when not qualified.
struct Column : Expr {
  explicit Column(size_t at) : Expr(NodeKind::kColumn, at) {}
  std::string schema;
  std::string table;
  std::string name;
  bool quoted = false;  // written as "name" (SQLite may then take it for a string)
};

// -x, +x, ~x, NOT x.
struct Unary : Expr {
  explicit Unary(size_t at) : Expr(NodeKind::kUnary, at) {}
  std::string op;  // "-", "+", "~", "NOT"
  ExprPtr operand;
};

// Every binary operator: "OR", "AND", "=", "==", "!=", "<>", "<", "<=",
// ">", ">=", "IS", "IS NOT", "+", "-", "*", "/", "%", "||", "&", "|", "<<",
// ">>", "->", "->>".
struct Binary : Expr {
  explicit Binary(size_t at) : Expr(NodeKind::kBinary, at) {}
  std::string op;
  ExprPtr left, right;
};

// name(args), name(*), name(DISTINCT arg); a FILTER or OVER clause is kept
// as a flag only, since nothing translates it.
struct Function : Expr {
  explicit Function(size_t at) : Expr(NodeKind::kFunction, at) {}
  std::string name;  // as written
  bool star = false;
  bool distinct = false;
  bool windowOrFilter = false;
  std::vector<ExprPtr> args;
};

struct Case : Expr {
  explicit Case(size_t at) : Expr(NodeKind::kCase, at) {}
  ExprPtr operand;  // CASE x WHEN ...; null for CASE WHEN ...
  std::vector<std::pair<ExprPtr, ExprPtr>> whens;
  ExprPtr otherwise;  // null without ELSE
};

struct Cast : Expr {
  explicit Cast(size_t at) : Expr(NodeKind::kCast, at) {}
  ExprPtr operand;
  std::string type;  // the type name as written, words joined by one blank
};

struct Between : Expr {
  explicit Between(size_t at) : Expr(NodeKind::kBetween, at) {}
  bool negated = false;
  ExprPtr operand, low, high;
};

struct InList : Expr {
  explicit InList(size_t at) : Expr(NodeKind::kInList, at) {}
  bool negated = false;
  ExprPtr operand;
  std::vector<ExprPtr> items;
};

// x IN (SELECT ...), x IN table.
struct InSelect : Expr {
  explicit InSelect(size_t at) : Expr(NodeKind::kInSelect, at) {}
  bool negated = false;
  ExprPtr operand;
  std::unique_ptr<Select> select;  // null for x IN table
};

struct Exists : Expr {
  explicit Exists(size_t at) : Expr(NodeKind::kExists, at) {}
  bool negated = false;
  std::unique_ptr<Select> select;
};

// (SELECT ...) as a value.
struct ScalarSelect : Expr {
  explicit ScalarSelect(size_t at) : Expr(NodeKind::kScalarSelect, at) {}
  std::unique_ptr<Select> select;
};

// x IS NULL, x ISNULL, x NOTNULL, x NOT NULL, x IS NOT NULL.
struct IsNull : Expr {
  explicit IsNull(size_t at) : Expr(NodeKind::kIsNull, at) {}
  bool negated = false;
  ExprPtr operand;
};

// x [NOT] LIKE|GLOB|REGEXP|MATCH y [ESCAPE z].
struct Like : Expr {
  explicit Like(size_t at) : Expr(NodeKind::kLike, at) {}
  std::string op;  // upper case
  bool negated = false;
  ExprPtr operand, pattern, escape;
};

struct Collate : Expr {
  explicit Collate(size_t at) : Expr(NodeKind::kCollate, at) {}
  ExprPtr operand;
  std::string collation;
};

// One entry of a select list: an expression with an optional alias, "*" or
// "table.*".
struct ResultColumn {
  ExprPtr expr;      // null for a star
  std::string star;  // for table.*: the table; "*" alone: empty with isStar set
  bool isStar = false;
  std::string alias;  // empty when none
  size_t offset = 0;
  size_t endOffset = 0;  // where the expression's text ends (SQLite names columns by it)
};

enum class JoinKind { kFirst, kComma, kInner, kLeft, kRight, kFull, kCross };

// One source of FROM: a table or view by name, or a sub-select, with the
// join that attaches it to the sources before it.
struct Source {
  JoinKind join = JoinKind::kFirst;
  bool natural = false;  // NATURAL ... JOIN
  std::string schema;
  std::string table;  // empty for a sub-select
  std::unique_ptr<Select> select;
  std::string alias;
  ExprPtr on;
  std::vector<std::string> usingColumns;
  bool indexed = false;  // INDEXED BY / NOT INDEXED (a hint only)
  bool tableFunction = false;
  size_t offset = 0;
};

struct OrderTerm {
  ExprPtr expr;
  bool descending = false;
  int nulls = 0;  // 0 as the default, 1 NULLS FIRST, 2 NULLS LAST
};

// SELECT [DISTINCT] ... FROM ... WHERE ... GROUP BY ... HAVING ...
struct SelectCore {
  bool distinct = false;
  bool values = false;  // a VALUES list (not read further)
  std::vector<ResultColumn> columns;
  std::vector<Source> from;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
  bool window = false;  // a WINDOW clause
  size_t offset = 0;
};

enum class Compound { kUnion, kUnionAll, kIntersect, kExcept };

struct Select {
  bool with = false;  // a WITH clause (not read further)
  std::vector<SelectCore> cores;
  std::vector<Compound> compounds;  // between consecutive cores
  std::vector<OrderTerm> orderBy;
  ExprPtr limit, offset;
  size_t position = 0;
};

}  // namespace zvdump::sql
