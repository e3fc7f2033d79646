// The parser: SELECT statements and expressions by recursive descent, binary
// operators by precedence climbing over one table.
#include "zvdump/sql/SqlParser.h"

#include <algorithm>
#include <utility>

#include "zvdump/sql/SqlToken.h"

namespace zvdump::sql {
namespace {

// Binding strength of the binary and postfix operators, weakest first, as in
// SQLite: OR; AND; (prefix NOT is 3); = == != <> IS IN LIKE GLOB MATCH
// REGEXP BETWEEN ISNULL NOTNULL; < <= > >=; & | << >>; + -; * / %; || -> ->>;
// COLLATE. Prefix - + ~ bind tighter than all of them.
enum Level {
  kLevelOr = 1,
  kLevelAnd = 2,
  // Absent from kOperators because NOT is a prefix here. It serves as the minimum level of NOT's
  // operand, so NOT a = b AND c groups as (NOT (a = b)) AND c.
  kLevelNot = 3,
  kLevelEquality = 4,
  // Also the minimum level for the right-hand sides of IS, LIKE and BETWEEN, which keeps AND and a
  // further equality operator out of them.
  kLevelCompare = 5,
  kLevelBits = 6,
  kLevelAdd = 7,
  kLevelMultiply = 8,
  kLevelConcat = 9,
  kLevelCollate = 10,
};

// One row per spelling. The word flag decides whether Binary compares the token with IsWord or
// IsSymbol, and the level decides who takes the operator.
struct OperatorLevel {
  std::string_view op;
  bool word;  // a keyword rather than a symbol
  int level;
};
// A left-associative operator needs only a row here. One with its own syntax after the operator
// also needs a branch in Infix, or it falls through to the plain binary node.
constexpr OperatorLevel kOperators[] = {
    {"OR", true, kLevelOr},
    {"AND", true, kLevelAnd},
    {"=", false, kLevelEquality},
    {"==", false, kLevelEquality},
    {"!=", false, kLevelEquality},
    {"<>", false, kLevelEquality},
    {"IS", true, kLevelEquality},
    {"IN", true, kLevelEquality},
    {"LIKE", true, kLevelEquality},
    {"GLOB", true, kLevelEquality},
    {"MATCH", true, kLevelEquality},
    {"REGEXP", true, kLevelEquality},
    {"BETWEEN", true, kLevelEquality},
    {"ISNULL", true, kLevelEquality},
    {"NOTNULL", true, kLevelEquality},
    {"<", false, kLevelCompare},
    {"<=", false, kLevelCompare},
    {">", false, kLevelCompare},
    {">=", false, kLevelCompare},
    {"&", false, kLevelBits},
    {"|", false, kLevelBits},
    {"<<", false, kLevelBits},
    {">>", false, kLevelBits},
    {"+", false, kLevelAdd},
    {"-", false, kLevelAdd},
    {"*", false, kLevelMultiply},
    {"/", false, kLevelMultiply},
    {"%", false, kLevelMultiply},
    {"||", false, kLevelConcat},
    {"->", false, kLevelConcat},
    {"->>", false, kLevelConcat},
    {"COLLATE", true, kLevelCollate},
};

// Words that end an expression or a source where an alias could stand, so
// that "SELECT a FROM t WHERE" does not take WHERE for an alias.
constexpr std::string_view kClauseWords[] = {
    "FROM",    "WHERE",     "GROUP",  "HAVING", "ORDER",   "LIMIT",   "OFFSET", "UNION",
    "EXCEPT",  "INTERSECT", "JOIN",   "INNER",  "LEFT",    "RIGHT",   "FULL",   "CROSS",
    "NATURAL", "ON",        "USING",  "WINDOW", "AS",      "SELECT",  "VALUES", "AND",
    "OR",      "NOT",       "IS",     "IN",     "LIKE",    "GLOB",    "MATCH",  "REGEXP",
    "BETWEEN", "COLLATE",   "ESCAPE", "ISNULL", "NOTNULL", "INDEXED", "THEN",   "WHEN",
    "ELSE",    "END",       "OUTER",  "ASC",    "DESC",    "NULLS",
};

// Thrown by Fail and Unsupported from any depth of the descent and caught in Run, so callers of
// the Parse functions see a message instead of this exception.
struct Failure {
  std::string message;
};

// How deep expressions and sub-selects may nest (SQLite's own default limit
// of expression depth), so that no statement can exhaust the stack of the
// parser, the translation or the library's rendering.
constexpr int kMaxDepth = 1000;

// Recursive descent over a token list that is complete before parsing starts. Each grammar method
// begins at the current token and leaves m_at on the first token it did not use. There is no
// backtracking: choices are made by looking ahead with Peek, and the first mismatch throws. One
// object serves one parse, through one of the three public methods.
class Parser {
 public:
  Parser(std::string_view sql, std::vector<Token> tokens)
      : m_sql(sql), m_tokens(std::move(tokens)) {}

  CreateView CreateViewStatement() {
    ExpectWord("CREATE");
    // Both spellings are optional and leave no trace in the result.
    if (!AcceptWord("TEMP")) AcceptWord("TEMPORARY");
    ExpectWord("VIEW");
    if (AcceptWord("IF")) {
      ExpectWord("NOT");
      ExpectWord("EXISTS");
    }
    CreateView view;
    view.name = Name("the view's name");
    // After a dot the first name was the schema. It is overwritten, so main.v yields the view name
    // v.
    if (AcceptSymbol(".")) view.name = Name("the view's name");
    if (AcceptSymbol("(")) {
      do {
        view.columns.push_back(Name("a column name"));
      } while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    ExpectWord("AS");
    view.select = SelectStatement();
    Finish();
    return view;
  }

  std::unique_ptr<Select> WholeSelect() {
    auto select = SelectStatement();
    Finish();
    return select;
  }

  // Unlike Finish, this takes no trailing semicolon, since an expression is not a statement.
  ExprPtr WholeExpression() {
    ExprPtr expr = Expression();
    if (Peek().kind != TokenKind::kEnd) Fail("the end of the expression");
    return expr;
  }

 private:
  // Looking past the end gives the last token again, so Peek(1) and Peek(2) need no bounds check.
  // This requires a list that is not empty and that ends with the kEnd token.
  const Token& Peek(size_t ahead = 0) const {
    return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)];
  }
  // Does not move past the last token, so a loop that consumes tokens until some symbol must test
  // for kEnd itself or it would spin forever. The reference stays valid after the step because the
  // token list does not change during a parse.
  const Token& Take() {
    const Token& token = Peek();
    if (m_at < m_tokens.size() - 1) ++m_at;
    return token;
  }

  // Reports the token at m_at, so it must be called before the offending token is taken. Being
  // noreturn, it lets Name and the switch in Primary end a path without a return.
  [[noreturn]] void Fail(const std::string& expected) const {
    const Token& token = Peek();
    std::string found =
        token.kind == TokenKind::kEnd ? "the end of the statement" : "'" + token.text + "'";
    throw Failure{PositionText(m_sql, token.offset) + ": expected " + expected + ", found " +
                  found};
  }
  // For syntax that is recognised but has no place in the tree. Taking the offset as an argument
  // lets it point at the start of a construct already partly consumed, such as a row value found
  // only at its comma.
  [[noreturn]] void Unsupported(size_t offset, const std::string& what) const {
    throw Failure{PositionText(m_sql, offset) + ": " + what + " is not read"};
  }

  bool AcceptWord(std::string_view word) {
    if (!Peek().IsWord(word)) return false;
    Take();
    return true;
  }
  bool AcceptSymbol(std::string_view symbol) {
    if (!Peek().IsSymbol(symbol)) return false;
    Take();
    return true;
  }
  void ExpectWord(std::string_view word) {
    if (!AcceptWord(word)) Fail(std::string(word));
  }
  void ExpectSymbol(std::string_view symbol) {
    if (!AcceptSymbol(symbol)) Fail("'" + std::string(symbol) + "'");
  }
  // Accepts one semicolon at most; a second one, or another statement, is an error.
  void Finish() {
    AcceptSymbol(";");
    if (Peek().kind != TokenKind::kEnd) Fail("the end of the statement");
  }

  static bool IsClauseWord(const Token& token) {
    return std::any_of(std::begin(kClauseWords), std::end(kClauseWords),
                       [&](std::string_view word) { return token.IsWord(word); });
  }

  // A name: a word or a quoted name (SQLite also takes a string there).
  std::string Name(const char* what) {
    const Token& token = Peek();
    if (token.kind == TokenKind::kWord || token.kind == TokenKind::kQuotedName ||
        token.kind == TokenKind::kString) {
      return Take().text;
    }
    Fail(what);
  }

  // An alias after an expression or a source: AS name, or a name that is not
  // a clause word.
  std::string OptionalAlias() {
    if (AcceptWord("AS")) return Name("an alias");
    const Token& token = Peek();
    // The clause word test applies to bare words only, so a quoted "from" is still taken as an
    // alias.
    if ((token.kind == TokenKind::kWord && !IsClauseWord(token)) ||
        token.kind == TokenKind::kQuotedName || token.kind == TokenKind::kString) {
      return Take().text;
    }
    return std::string();
  }

  // select := core { (UNION [ALL] | INTERSECT | EXCEPT) core }
  //           [ORDER BY terms] [LIMIT expr [(OFFSET | ,) expr]]
  std::unique_ptr<Select> SelectStatement() {
    const Nesting nesting(*this);
    auto select = std::make_unique<Select>();
    // Read before the first core is parsed, so it marks where the whole statement starts.
    select->position = Peek().offset;
    if (Peek().IsWord("WITH")) Unsupported(Peek().offset, "a WITH clause");
    select->cores.push_back(Core());
    while (true) {
      if (AcceptWord("UNION")) {
        // compounds[i] joins cores[i] and cores[i + 1], so there is always one core more than
        // there are compounds. The operators are stored flat, in source order, without grouping.
        select->compounds.push_back(AcceptWord("ALL") ? Compound::kUnionAll : Compound::kUnion);
      } else if (AcceptWord("INTERSECT")) {
        select->compounds.push_back(Compound::kIntersect);
      } else if (AcceptWord("EXCEPT")) {
        select->compounds.push_back(Compound::kExcept);
      } else {
        break;
      }
      select->cores.push_back(Core());
    }
    // Core stops before ORDER BY and LIMIT, so after a compound these clauses belong to the
    // combined result and not to the last SELECT.
    if (AcceptWord("ORDER")) {
      ExpectWord("BY");
      select->orderBy = OrderTerms();
    }
    if (AcceptWord("LIMIT")) {
      select->limit = Expression();
      if (AcceptWord("OFFSET")) {
        select->offset = Expression();
      } else if (AcceptSymbol(",")) {
        // LIMIT a, b: a is the offset.
        select->offset = std::move(select->limit);
        select->limit = Expression();
      }
    }
    return select;
  }

  std::vector<OrderTerm> OrderTerms() {
    std::vector<OrderTerm> terms;
    do {
      OrderTerm term;
      term.expr = Expression();
      if (AcceptWord("DESC")) {
        term.descending = true;
      } else {
        AcceptWord("ASC");
      }
      if (AcceptWord("NULLS")) {
        if (AcceptWord("FIRST")) {
          // 1 stands for NULLS FIRST and 2 for NULLS LAST. Without the clause the field keeps its
          // default, so the two cases stay distinguishable from an unstated order.
          term.nulls = 1;
        } else {
          ExpectWord("LAST");
          term.nulls = 2;
        }
      }
      terms.push_back(std::move(term));
    } while (AcceptSymbol(","));
    return terms;
  }

  // core := SELECT [DISTINCT | ALL] columns [FROM sources] [WHERE expr]
  //         [GROUP BY exprs] [HAVING expr] | VALUES (...)
  SelectCore Core() {
    SelectCore core;
    core.offset = Peek().offset;
    if (Peek().IsWord("VALUES")) Unsupported(Peek().offset, "a VALUES list");
    ExpectWord("SELECT");
    if (AcceptWord("DISTINCT")) {
      core.distinct = true;
    } else {
      AcceptWord("ALL");
    }
    do {
      core.columns.push_back(ResultColumnEntry());
    } while (AcceptSymbol(","));
    if (AcceptWord("FROM")) core.from = Sources();
    if (AcceptWord("WHERE")) core.where = Expression();
    if (AcceptWord("GROUP")) {
      ExpectWord("BY");
      do {
        core.groupBy.push_back(Expression());
      } while (AcceptSymbol(","));
    }
    // Read whether or not there was a GROUP BY; the parser does not tie the two together.
    if (AcceptWord("HAVING")) core.having = Expression();
    // WINDOW is in kClauseWords, so a preceding table does not swallow it as an alias and the
    // clause is reported here by name.
    if (Peek().IsWord("WINDOW")) Unsupported(Peek().offset, "a WINDOW clause");
    return core;
  }

  ResultColumn ResultColumnEntry() {
    ResultColumn column;
    column.offset = Peek().offset;
    if (AcceptSymbol("*")) {
      column.isStar = true;
      return column;
    }
    // Telling t.* from t.x takes three tokens of lookahead, because nothing can be put back once
    // it is taken.
    const Token& first = Peek();
    if ((first.kind == TokenKind::kWord || first.kind == TokenKind::kQuotedName) &&
        Peek(1).IsSymbol(".") && Peek(2).IsSymbol("*")) {
      column.isStar = true;
      column.star = Take().text;
      Take();
      Take();
      return column;
    }
    column.expr = Expression();
    const Token& next = Peek();
    // Taken before the alias is read, so offset to endOffset spans the expression as written,
    // including any blanks after it. For "a + b AS c" at offset 0 the end is 6, which gives "a + b
    // ".
    column.endOffset = next.offset;
    column.alias = OptionalAlias();
    return column;
  }

  // sources := source { (',' | join) source [ON expr | USING (names)] }
  std::vector<Source> Sources() {
    std::vector<Source> sources;
    sources.push_back(OneSource(JoinKind::kFirst));
    while (true) {
      JoinKind join;
      bool natural = false;
      if (AcceptSymbol(",")) {
        join = JoinKind::kComma;
      } else if (!JoinOperator(join, natural)) {
        break;
      }
      Source source = OneSource(join);
      source.natural = natural;
      // The condition is stored with the right-hand source of the join. Neither ON nor USING is
      // demanded, and both are also accepted after a comma.
      if (AcceptWord("ON")) {
        source.on = Expression();
      } else if (AcceptWord("USING")) {
        ExpectSymbol("(");
        do {
          source.usingColumns.push_back(Name("a column name"));
        } while (AcceptSymbol(","));
        ExpectSymbol(")");
      }
      sources.push_back(std::move(source));
    }
    return sources;
  }

  // [NATURAL] [LEFT [OUTER] | RIGHT [OUTER] | FULL [OUTER] | INNER | CROSS] JOIN
  bool JoinOperator(JoinKind& join, bool& natural) {
    // Tells "no join here" from a join begun but not finished. With nothing consumed the method
    // returns false and the source list ends. Once a word such as LEFT is taken, a missing JOIN
    // has to be an error, since the word is already gone.
    const size_t start = m_at;
    natural = AcceptWord("NATURAL");
    // The kind for a bare JOIN and for NATURAL JOIN.
    join = JoinKind::kInner;
    if (AcceptWord("LEFT")) {
      join = JoinKind::kLeft;
      AcceptWord("OUTER");
    } else if (AcceptWord("RIGHT")) {
      join = JoinKind::kRight;
      AcceptWord("OUTER");
    } else if (AcceptWord("FULL")) {
      join = JoinKind::kFull;
      AcceptWord("OUTER");
    } else if (AcceptWord("INNER")) {
      join = JoinKind::kInner;
    } else if (AcceptWord("CROSS")) {
      join = JoinKind::kCross;
    }
    if (!AcceptWord("JOIN")) {
      if (m_at != start) Fail("JOIN");
      return false;
    }
    return true;
  }

  Source OneSource(JoinKind join) {
    Source source;
    source.join = join;
    source.offset = Peek().offset;
    if (AcceptSymbol("(")) {
      // A parenthesis here may only open a sub-select. WITH and VALUES are let through so that
      // SelectStatement and Core refuse them by their own names.
      if (!Peek().IsWord("SELECT") && !Peek().IsWord("WITH") && !Peek().IsWord("VALUES")) {
        Unsupported(source.offset, "a parenthesised join");
      }
      source.select = SelectStatement();
      ExpectSymbol(")");
    } else {
      source.table = Name("a table name");
      if (AcceptSymbol(".")) {
        // The first name was the schema after all, so it moves over and the table name is read
        // anew.
        source.schema = std::move(source.table);
        source.table = Name("a table name");
      }
      if (Peek().IsSymbol("(")) {
        // Only the fact that there were arguments is kept; their text is skipped.
        source.tableFunction = true;
        SkipParenthesised();
      }
    }
    // The alias comes before the index hint. INDEXED and NOT are clause words, so "t INDEXED BY i"
    // and "t NOT INDEXED" do not lose their first word to the alias.
    source.alias = OptionalAlias();
    if (AcceptWord("INDEXED")) {
      ExpectWord("BY");
      Name("an index name");
      // INDEXED BY and NOT INDEXED set the same flag and the index name is dropped, so the tree
      // does not tell them apart.
      source.indexed = true;
    } else if (Peek().IsWord("NOT") && Peek(1).IsWord("INDEXED")) {
      Take();
      Take();
      source.indexed = true;
    }
    return source;
  }

  // Skips a balanced parenthesised group (a clause nothing translates).
  void SkipParenthesised() {
    ExpectSymbol("(");
    for (int depth = 1; depth > 0;) {
      const Token& token = Take();
      // Take stays on kEnd, so an unclosed group is reported here instead of looping.
      if (token.kind == TokenKind::kEnd) Fail("')'");
      if (token.IsSymbol("(")) ++depth;
      if (token.IsSymbol(")")) --depth;
    }
  }

  // Level 0 is below every operator, so nothing but a token that is no infix operator ends the
  // expression.
  ExprPtr Expression() { return Binary(0); }

  // Precedence climbing: a prefix expression, then every operator that binds
  // at least as strongly as `minLevel`, left to right.
  // Counts one level of nesting for the life of a grammar call.
  class Nesting {
   public:
    // Binary and Prefix each hold one of these, so a pair of parentheses costs two levels: in
    // "(1)" the literal is read at depth 4.
    explicit Nesting(Parser& parser) : m_parser(parser) {
      if (++m_parser.m_depth > kMaxDepth) {
        m_parser.Fail("at most " + std::to_string(kMaxDepth) + " levels of nesting");
      }
    }
    ~Nesting() { --m_parser.m_depth; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& m_parser;
  };

  // Reads an operand, then folds in operators while their level is at least minLevel. For 1 + 2 *
  // 3 the call with 0 reads 1 and takes + (7). Its right side runs with 8, reads 2 and takes *
  // (8), which gives 1 + (2 * 3). For 1 * 2 + 3 the right side of * runs with 9 and leaves + to
  // the outer loop, which gives (1 * 2) + 3.
  ExprPtr Binary(int minLevel) {
    const Nesting nesting(*this);
    ExprPtr left = Prefix();
    // A chain of left-associative operators nests as deep as it is long.
    int chain = 0;
    while (true) {
      // The loop itself does not recurse, but each operator puts the tree so far under a new left
      // parent, so length counts as depth. The pass that finds no further operator is counted too:
      // a bare expression at depth 1 may hold 998 operators in a row.
      if (m_depth + ++chain > kMaxDepth) {
        Fail("at most " + std::to_string(kMaxDepth) + " operators in a row");
      }
      const Token& token = Peek();
      bool negated = false;
      size_t width = 1;
      const Token* opToken = &token;
      // NOT after an operand is part of the operator only before these words. Otherwise no table
      // row matches it, and the loop returns and leaves NOT unread.
      if (token.IsWord("NOT") &&
          (Peek(1).IsWord("IN") || Peek(1).IsWord("LIKE") || Peek(1).IsWord("GLOB") ||
           Peek(1).IsWord("MATCH") || Peek(1).IsWord("REGEXP") || Peek(1).IsWord("BETWEEN") ||
           Peek(1).IsWord("NULL"))) {
        negated = true;
        opToken = &Peek(1);
        width = 2;
      }
      const OperatorLevel* op = nullptr;
      for (const OperatorLevel& entry : kOperators) {
        if (entry.word ? opToken->IsWord(entry.op) : opToken->IsSymbol(entry.op)) op = &entry;
      }
      if (negated && opToken->IsWord("NULL")) {
        // Static because op still points at it after this block ends. NOT NULL thus becomes the
        // same operator as NOTNULL.
        static constexpr OperatorLevel kNotNull = {"NOTNULL", true, kLevelEquality};
        op = &kNotNull;
      }
      // The operator has not been consumed yet, so a caller with a lower minimum can still take
      // it.
      if (!op || op->level < minLevel) return left;
      // Nodes of infix operators are placed at the operator, or at its NOT, and not at the left
      // operand.
      const size_t at = token.offset;
      for (size_t i = 0; i < width; ++i) Take();
      left = Infix(std::move(left), *op, negated, at);
    }
  }

  // Called with the operator already consumed, including a leading NOT. Builds the node around
  // `left` and reads whatever else the operator's syntax needs.
  ExprPtr Infix(ExprPtr left, const OperatorLevel& op, bool negated, size_t at) {
    const std::string_view name = op.op;
    if (name == "COLLATE") {
      auto node = std::make_unique<Collate>(at);
      node->operand = std::move(left);
      node->collation = Name("a collation name");
      return node;
    }
    if (name == "ISNULL" || name == "NOTNULL") {
      auto node = std::make_unique<IsNull>(at);
      // The name alone decides. NOT NULL arrives here as NOTNULL, so `negated` is not consulted.
      node->negated = name == "NOTNULL";
      node->operand = std::move(left);
      return node;
    }
    if (name == "IS") {
      // Inside Parser the plain name Binary means the member function; `struct` selects the tree
      // node.
      auto node = std::make_unique<struct Binary>(at);
      bool isNot = AcceptWord("NOT");
      if (AcceptWord("DISTINCT")) {
        ExpectWord("FROM");
        // DISTINCT FROM is the opposite of IS, so the flag flips: IS DISTINCT FROM becomes "IS
        // NOT", and IS NOT DISTINCT FROM becomes "IS". A test written IS NULL also ends up as this
        // node, with a NULL literal on the right, and not as IsNull.
        isNot = !isNot;
      }
      node->op = isNot ? "IS NOT" : "IS";
      node->left = std::move(left);
      node->right = Binary(kLevelCompare);
      return node;
    }
    if (name == "BETWEEN") {
      auto node = std::make_unique<struct Between>(at);
      node->negated = negated;
      node->operand = std::move(left);
      // The minimum level keeps the bound from taking the AND that separates the two. In x BETWEEN
      // 1 AND 2 AND y, low is 1, high is 2, and the second AND is left to the enclosing loop.
      node->low = Binary(kLevelCompare);
      ExpectWord("AND");
      node->high = Binary(kLevelCompare);
      return node;
    }
    if (name == "IN") return In(std::move(left), negated, at);
    if (name == "LIKE" || name == "GLOB" || name == "MATCH" || name == "REGEXP") {
      auto node = std::make_unique<struct Like>(at);
      node->op = std::string(name);
      node->negated = negated;
      node->operand = std::move(left);
      node->pattern = Binary(kLevelCompare);
      if (AcceptWord("ESCAPE")) node->escape = Binary(kLevelCompare);
      return node;
    }
    auto node = std::make_unique<struct Binary>(at);
    node->op = std::string(name);
    node->left = std::move(left);
    // One level higher than the operator itself makes it left-associative: in a - b - c the right
    // side stops at the second minus, which gives (a - b) - c.
    node->right = Binary(op.level + 1);
    return node;
  }

  ExprPtr In(ExprPtr left, bool negated, size_t at) {
    if (!AcceptSymbol("(")) {
      // The form IN table: the name is checked for syntax and then dropped, and `select` is not
      // set, which is how this form differs from a real sub-select.
      auto node = std::make_unique<InSelect>(at);
      node->negated = negated;
      node->operand = std::move(left);
      Name("a list in parentheses or a table name");
      if (AcceptSymbol(".")) Name("a table name");
      return node;
    }
    if (Peek().IsWord("SELECT") || Peek().IsWord("WITH") || Peek().IsWord("VALUES")) {
      auto node = std::make_unique<InSelect>(at);
      node->negated = negated;
      node->operand = std::move(left);
      node->select = SelectStatement();
      ExpectSymbol(")");
      return node;
    }
    auto node = std::make_unique<InList>(at);
    node->negated = negated;
    node->operand = std::move(left);
    // An empty list is accepted, as in SQLite, so `items` may be empty.
    if (!AcceptSymbol(")")) {
      do {
        node->items.push_back(Expression());
      } while (AcceptSymbol(","));
      ExpectSymbol(")");
    }
    return node;
  }

  ExprPtr Prefix() {
    const Nesting nesting(*this);
    const Token& token = Peek();
    const size_t at = token.offset;
    if (token.IsWord("NOT")) {
      Take();
      auto node = std::make_unique<Unary>(at);
      node->op = "NOT";
      // Reads a whole comparison but stops before AND and OR, which are weaker than NOT.
      node->operand = Binary(kLevelNot);
      return node;
    }
    if (token.IsSymbol("-") || token.IsSymbol("+") || token.IsSymbol("~")) {
      auto node = std::make_unique<Unary>(at);
      node->op = Take().text;
      // Recurses into Prefix and not Binary, so a sign covers only its own operand: -a * b is (-a)
      // * b. The sign is not folded into a number; -5 is a Unary over the literal 5.
      node->operand = Prefix();
      return node;
    }
    return Primary();
  }

  ExprPtr LiteralOf(Literal::Type type, std::string text, size_t at) {
    auto node = std::make_unique<Literal>(at);
    node->type = type;
    node->text = std::move(text);
    return node;
  }

  ExprPtr Primary() {
    const Token& token = Peek();
    const size_t at = token.offset;
    switch (token.kind) {
      case TokenKind::kInteger:
        return LiteralOf(Literal::Type::kInteger, Take().text, at);
      case TokenKind::kReal:
        return LiteralOf(Literal::Type::kReal, Take().text, at);
      case TokenKind::kString:
        return LiteralOf(Literal::Type::kText, Take().text, at);
      case TokenKind::kBlob:
        return LiteralOf(Literal::Type::kBlob, Take().text, at);
      case TokenKind::kParameter:
        // Unsupported and Fail do not return, so these cases do not fall through to the next
        // label.
        Unsupported(at, "a parameter");
      case TokenKind::kQuotedName:
        return ColumnReference();
      case TokenKind::kSymbol:
        if (token.IsSymbol("(")) return Parenthesised();
        Fail("an expression");
      case TokenKind::kEnd:
        Fail("an expression");
      case TokenKind::kWord:
        break;
    }
    // Matched before column names and calls. TRUE and FALSE are integer literals whose text is the
    // word and not a digit, so a reader of kInteger must expect both.
    static const struct {
      std::string_view word;
      Literal::Type type;
      const char* text;
    } kKeywordLiterals[] = {
        {"NULL", Literal::Type::kNull, ""},
        {"TRUE", Literal::Type::kInteger, "TRUE"},
        {"FALSE", Literal::Type::kInteger, "FALSE"},
        {"CURRENT_TIME", Literal::Type::kCurrentTime, ""},
        {"CURRENT_DATE", Literal::Type::kCurrentDate, ""},
        {"CURRENT_TIMESTAMP", Literal::Type::kCurrentTimestamp, ""},
    };
    for (const auto& entry : kKeywordLiterals) {
      if (token.IsWord(entry.word)) {
        Take();
        return LiteralOf(entry.type, entry.text, at);
      }
    }
    // CAST and EXISTS count as keywords only before a parenthesis; otherwise they can still be
    // column names.
    if (token.IsWord("CAST") && Peek(1).IsSymbol("(")) return CastExpression();
    if (token.IsWord("CASE")) return CaseExpression();
    if (token.IsWord("EXISTS") && Peek(1).IsSymbol("(")) {
      Take();
      Take();
      auto node = std::make_unique<Exists>(at);
      node->select = SelectStatement();
      ExpectSymbol(")");
      return node;
    }
    if (token.IsWord("RAISE")) Unsupported(at, "RAISE");
    // Tested before the clause words, so that functions sharing a name with one, such as like(a,
    // b) or glob(a, b), can be called.
    if (Peek(1).IsSymbol("(")) return FunctionCall();
    // Catches a missing expression, as in SELECT FROM t, which would otherwise give a column
    // called FROM. A following dot shows that the word is a qualifier, so it passes.
    if (IsClauseWord(token) && !Peek(1).IsSymbol(".")) Fail("an expression");
    return ColumnReference();
  }

  ExprPtr Parenthesised() {
    const size_t at = Take().offset;
    if (Peek().IsWord("SELECT") || Peek().IsWord("WITH") || Peek().IsWord("VALUES")) {
      auto node = std::make_unique<ScalarSelect>(at);
      node->select = SelectStatement();
      ExpectSymbol(")");
      return node;
    }
    ExprPtr inner = Expression();
    if (Peek().IsSymbol(",")) Unsupported(at, "a row value");
    ExpectSymbol(")");
    // Parentheses leave no node of their own; the shape of the tree alone carries the grouping.
    return inner;
  }

  ExprPtr ColumnReference() {
    auto node = std::make_unique<Column>(Peek().offset);
    std::vector<std::string> parts;
    bool quoted = false;
    do {
      const Token& token = Peek();
      if (token.kind != TokenKind::kWord && token.kind != TokenKind::kQuotedName) Fail("a name");
      // Overwritten for each part, so it describes the last one, the column name itself. The raw
      // character is checked because backquotes and brackets also quote names, while SQLite may
      // take only the double-quoted form for a string.
      quoted = token.kind == TokenKind::kQuotedName && m_sql[token.offset] == '"';
      parts.push_back(Take().text);
    } while (parts.size() < 3 && AcceptSymbol("."));
    // Parts are assigned from the right: c is a name, b.c adds the table, a.b.c adds the schema.
    node->name = parts.back();
    node->quoted = quoted;
    if (parts.size() >= 2) node->table = parts[parts.size() - 2];
    if (parts.size() == 3) node->schema = parts[0];
    return node;
  }

  ExprPtr FunctionCall() {
    auto node = std::make_unique<Function>(Peek().offset);
    node->name = Take().text;
    ExpectSymbol("(");
    if (AcceptSymbol("*")) {
      node->star = true;
    } else if (!Peek().IsSymbol(")")) {
      // DISTINCT is stored once for the call, not for each argument.
      if (AcceptWord("DISTINCT")) {
        node->distinct = true;
      } else {
        AcceptWord("ALL");
      }
      do {
        node->args.push_back(Expression());
      } while (AcceptSymbol(","));
      if (Peek().IsWord("ORDER")) Unsupported(Peek().offset, "ORDER BY inside a function");
    }
    ExpectSymbol(")");
    if (Peek().IsWord("FILTER")) {
      Take();
      // The contents of FILTER and OVER are discarded. This flag is the only sign that the call
      // differs from a plain one, so whoever reads the node must check it.
      node->windowOrFilter = true;
      SkipParenthesised();
    }
    if (Peek().IsWord("OVER")) {
      Take();
      node->windowOrFilter = true;
      if (Peek().IsSymbol("(")) {
        SkipParenthesised();
      } else {
        Name("a window name");
      }
    }
    return node;
  }

  ExprPtr CastExpression() {
    auto node = std::make_unique<Cast>(Take().offset);
    ExpectSymbol("(");
    node->operand = Expression();
    ExpectWord("AS");
    // A type name is words with an optional (n) or (n, m).
    while (Peek().kind == TokenKind::kWord || Peek().kind == TokenKind::kQuotedName) {
      if (!node->type.empty()) node->type += ' ';
      // The type is rebuilt from tokens, with one blank between words and none inside the
      // parentheses: "DECIMAL ( 10 , 2 )" becomes "DECIMAL(10,2)".
      node->type += Take().text;
    }
    if (node->type.empty()) Fail("a type name");
    if (Peek().IsSymbol("(")) {
      node->type += '(';
      Take();
      while (!Peek().IsSymbol(")")) {
        if (Peek().kind == TokenKind::kEnd) Fail("')'");
        node->type += Take().text;
      }
      Take();
      node->type += ')';
    }
    ExpectSymbol(")");
    return node;
  }

  ExprPtr CaseExpression() {
    auto node = std::make_unique<Case>(Take().offset);
    // Without an operand each WHEN is a condition of its own; with one, it is a value to compare
    // with the operand.
    if (!Peek().IsWord("WHEN")) node->operand = Expression();
    while (AcceptWord("WHEN")) {
      // Each branch nests one level deeper in the translation.
      if (m_depth + static_cast<int>(node->whens.size()) >= kMaxDepth) {
        Fail("at most " + std::to_string(kMaxDepth) + " branches");
      }
      ExprPtr when = Expression();
      ExpectWord("THEN");
      node->whens.emplace_back(std::move(when), Expression());
    }
    if (node->whens.empty()) Fail("WHEN");
    if (AcceptWord("ELSE")) node->otherwise = Expression();
    ExpectWord("END");
    return node;
  }

  // Not owned: the text must outlive the parser, which reads it for error positions and for the
  // quote character in ColumnReference.
  std::string_view m_sql;
  std::vector<Token> m_tokens;
  // Index of the next unread token. It only grows, and stops at the last token.
  size_t m_at = 0;
  // Grammar calls now open, counted by Nesting and compared with kMaxDepth.
  int m_depth = 0;
};

// Shared frame of the three entry points: tokenizes, runs one grammar method and turns a Failure
// into the error text. A tokenizer error returns before a Parser exists, so the parser sees only
// complete token lists. Callers must check that `error` is empty before using `value`.
template <typename T, typename Step>
Parsed<T> Run(std::string_view sql, Step step) {
  Parsed<T> result;
  TokenList tokens = Tokenize(sql);
  if (!tokens.error.empty()) {
    result.error = tokens.error;
    return result;
  }
  Parser parser(sql, std::move(tokens.tokens));
  try {
    result.value = step(parser);
  } catch (Failure& failure) {
    result.error = std::move(failure.message);
  }
  return result;
}

}  // namespace

// Reads a whole CREATE VIEW statement, with an optional closing semicolon.
Parsed<CreateView> ParseCreateView(std::string_view sql) {
  return Run<CreateView>(sql, [](Parser& parser) { return parser.CreateViewStatement(); });
}

Parsed<std::unique_ptr<Select>> ParseSelect(std::string_view sql) {
  return Run<std::unique_ptr<Select>>(sql, [](Parser& parser) { return parser.WholeSelect(); });
}

// Takes an expression alone; a trailing semicolon makes it fail.
Parsed<ExprPtr> ParseExpression(std::string_view sql) {
  return Run<ExprPtr>(sql, [](Parser& parser) { return parser.WholeExpression(); });
}

}  // namespace zvdump::sql
