// The generator's choices: values at the edges of each storage class, columns
// of each affinity and collation, and expressions built from the operators
// and functions the translation knows.
#include "difftest/ViewGenerator.h"

#include <iterator>

namespace zvtest {
namespace {

// The least 64-bit integer is spelled as a subtraction because SQLite reads the digits
// 9223372036854775808 as a real. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
const char* const kIntegers[] = {"0",
                                 "1",
                                 "-1",
                                 "7",
                                 "-5",
                                 "3",
                                 "100",
                                 "(-9223372036854775807 - 1)",
                                 "9223372036854775807",
                                 "9007199254740993",
                                 "4294967296"};
// Whole reals such as 3.0 become integers in a column of INTEGER or NUMERIC affinity. The two
// values near 9.22e18 round to 2^63 and -2^63 as doubles, and the positive one is just past the
// largest 64-bit integer.
const char* const kReals[] = {"0.0",
                              "-0.0",
                              "1.5",
                              "-2.25",
                              "1e308",
                              "-1e308",
                              "1e-300",
                              "0.1",
                              "3.0",
                              "2.5",
                              "9.2233720368547758e18",
                              "-9.2233720368547758e18"};
// Pairs that differ only in case or in a trailing space tell the NOCASE and RTRIM collations from
// the plain one. '10', '1e3' and '-0' look like numbers, so a numeric affinity may convert them.
const char* const kTexts[] = {"''",   "'a'", "'A'",  "'b'",   "'B'",  "'abc'", "'ABC'",
                              "'x '", "'x'", "'10'", "'1e3'", "' y'", "'Zz'",  "'-0'"};
const char* const kBlobs[] = {"x''", "x'00'", "x'41'", "x'ff00'", "x'6162'"};

struct ColumnShape {
  const char* declaration;
  GeneratedColumn::Kind kind;
};

// Shapes are drawn evenly, so repeated kinds weigh more: three of the eight are text. NUMERIC
// counts as mixed, like a column without a type, because it keeps text that is no number as text.
const ColumnShape kShapes[] = {
    {"INTEGER", GeneratedColumn::Kind::kInteger},
    {"REAL", GeneratedColumn::Kind::kReal},
    {"TEXT", GeneratedColumn::Kind::kText},
    {"TEXT COLLATE NOCASE", GeneratedColumn::Kind::kText},
    {"TEXT COLLATE RTRIM", GeneratedColumn::Kind::kText},
    {"BLOB", GeneratedColumn::Kind::kBlob},
    {"", GeneratedColumn::Kind::kMixed},
    {"NUMERIC", GeneratedColumn::Kind::kMixed},
};

// "||" must stay last: Typed draws from the first five entries alone when it needs a number.
const char* const kArithmetic[] = {"+", "-", "*", "/", "%", "||"};
const char* const kComparisons[] = {"=", "!=", "<", "<=", ">", ">=", "IS", "IS NOT"};
const char* const kUnaryFunctions[] = {"abs",   "length", "upper", "lower", "trim",
                                       "ltrim", "rtrim",  "hex",   "round", "likely"};
const char* const kListFunctions[] = {"coalesce", "min", "max", "ifnull", "nullif", "instr"};
const char* const kTextFunctions[] = {"upper", "lower", "trim", "ltrim", "rtrim"};
const char* const kNumberFunctions[] = {"abs", "round", "likely", "length"};
const char* const kCasts[] = {"INTEGER", "REAL", "TEXT", "NUMERIC", "BLOB"};

// The index wraps, so callers can pass Below(100) for an array of any length up to 100. The first
// entries come up slightly more often: of 11 integers, "0" has ten of the hundred draws and the
// others nine.
template <size_t N>
const char* Pick(const char* const (&options)[N], size_t at) {
  return options[at % N];
}

// An integer for an expression: -2^63 only as data, since negated as a
// literal MySQL folds it into an unsigned integer, one more of the overflows
// the tester counts apart.
std::string ExpressionInteger(size_t at) {
  const std::string integer = Pick(kIntegers, at);
  return integer.starts_with("(-9223372036854775807") ? "-9223372036854775807" : integer;
}

}  // namespace

// Each call moves m_state on, so one more or one fewer draw anywhere changes every case generated
// after it from the same seed.
uint64_t ViewGenerator::Next() {
  // splitmix64: the same sequence from the same seed everywhere.
  uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
  // The products overflow by design: unsigned arithmetic wraps modulo 2^64 on every platform.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// A value to be stored in a column of this kind. Integer columns draw from kIntegers directly and
// so can hold -2^63, which Literal never gives.
std::string ViewGenerator::Value(GeneratedColumn::Kind kind) {
  if (OneIn(6)) return "NULL";
  switch (kind) {
    case GeneratedColumn::Kind::kInteger:
      return Pick(kIntegers, Below(100));
    case GeneratedColumn::Kind::kReal:
      return Pick(kReals, Below(100));
    case GeneratedColumn::Kind::kText:
      return Pick(kTexts, Below(100));
    case GeneratedColumn::Kind::kBlob:
      return Pick(kBlobs, Below(100));
    case GeneratedColumn::Kind::kMixed:
      break;
  }
  return Literal();
}

// A literal of any storage class for use inside expressions. The last case adds the small integers
// 0 to 9, so that equal values meet more often.
std::string ViewGenerator::Literal() {
  switch (Below(5)) {
    case 0:
      return ExpressionInteger(Below(100));
    case 1:
      return Pick(kReals, Below(100));
    case 2:
      return Pick(kTexts, Below(100));
    case 3:
      return OneIn(3) ? "NULL" : Pick(kBlobs, Below(100));
    default:
      return std::to_string(Below(10));
  }
}

// The result follows DEFAULT directly: SQLite takes a literal or a signed number bare, but wants
// any other expression in parentheses, which the last two cases add.
std::string ViewGenerator::DefaultExpression() {
  static const char* const kFunctions[] = {"abs", "length", "upper", "hex", "round", "typeof"};
  switch (Below(4)) {
    case 0:
      return Literal();
    case 1: {
      // A signed number, as SQLite's DEFAULT takes one without parentheses.
      const std::string number =
          OneIn(2) ? ExpressionInteger(Below(100)) : Pick(kReals, Below(100));
      // 7 becomes -7, while -5 stays as it is, since a second minus would make "--" and start a
      // comment.
      return number.starts_with("-") ? number : "-" + number;
    }
    case 2:
      // The spaces around the operator keep a minus apart from a negative literal, as in (3 - -5).
      return "(" + Literal() + " " + Pick(kArithmetic, Below(100)) + " " + Literal() + ")";
    default:
      return "(" + std::string(Pick(kFunctions, Below(100))) + "(" + Literal() + "))";
  }
}

GeneratedDatabase ViewGenerator::Database() {
  GeneratedDatabase database;
  const size_t tables = 2 + Below(2);
  for (size_t t = 0; t < tables; ++t) {
    // The reference holds for the whole round because the vector grows only at the start of the
    // next one.
    GeneratedTable& table = database.tables.emplace_back();
    table.name = "t" + std::to_string(t);
    const size_t columns = 2 + Below(4);
    database.sql += "CREATE TABLE " + table.name + " (id INTEGER PRIMARY KEY";
    for (size_t c = 0; c < columns; ++c) {
      const ColumnShape& shape = kShapes[Below(std::size(kShapes))];
      table.columns.push_back({"c" + std::to_string(c), shape.declaration, shape.kind});
      database.sql +=
          ", c" + std::to_string(c) + (*shape.declaration ? " " : "") + shape.declaration;
    }
    database.sql += ");\n";
    // Three to eight rows, with ids counted from 1. View relies on the ids staying below 100 when
    // it joins two tables' rows.
    const size_t rows = 3 + Below(6);
    for (size_t r = 1; r <= rows; ++r) {
      database.sql += "INSERT INTO " + table.name + " VALUES (" + std::to_string(r);
      for (const GeneratedColumn& column : table.columns) database.sql += ", " + Value(column.kind);
      database.sql += ");\n";
    }
  }
  return database;
}

// While m_checking is set, id is not offered: in a trigger's body the columns are reachable only
// through NEW and OLD, and Trigger has already put those prefixes into the names.
std::string ViewGenerator::Column(const GeneratedTable& table) {
  if (!m_checking && OneIn(8)) return "id";
  return table.columns[Below(table.columns.size())].name;
}

std::string ViewGenerator::Leaf(const GeneratedTable& table, Type type) {
  // Blob and mixed columns can be chosen only here, since the typed search below skips them.
  if (type == Type::kAny) return OneIn(3) ? Literal() : Column(table);
  std::vector<std::string> columns;
  for (const GeneratedColumn& column : table.columns) {
    const bool number = column.kind == GeneratedColumn::Kind::kInteger ||
                        column.kind == GeneratedColumn::Kind::kReal;
    // For kNumber this keeps integer and real columns, for kText the text columns. A blob column
    // passes the first test for kText but fails the second.
    if ((type == Type::kNumber) == number &&
        (number || column.kind == GeneratedColumn::Kind::kText)) {
      columns.push_back(column.name);
    }
  }
  if (type == Type::kNumber && !m_checking) columns.push_back("id");
  // One time in three, or when the table has no column of the type, a literal is used instead.
  if (!columns.empty() && !OneIn(3)) return columns[Below(columns.size())];
  if (type == Type::kText) return Pick(kTexts, Below(100));
  return OneIn(2) ? ExpressionInteger(Below(100)) : Pick(kReals, Below(100));
}

// The type drawn here is handed down through the operands, so most operators meet values of the
// kind they expect.
std::string ViewGenerator::Expression(const GeneratedTable& table, int depth) {
  const Type types[] = {Type::kNumber, Type::kText, Type::kAny};
  return Typed(table, depth, types[Below(std::size(types))]);
}

std::string ViewGenerator::Typed(const GeneratedTable& table, int depth, Type type) {
  // Depth bounds the nesting, and a third of the calls stop early for variety. Depth can arrive
  // negative, because Condition subtracts one from a depth that may already be zero.
  if (depth <= 0 || OneIn(3)) return Leaf(table, type);
  const auto sub = [&] { return Typed(table, depth - 1, type); };
  // The seventh choice, a negation, is for kAny alone; numbers have theirs in case 5 and text has
  // none.
  switch (Below(type == Type::kAny ? 7 : 6)) {
    case 0:
      if (type == Type::kText) return "(" + sub() + " || " + sub() + ")";
      if (type == Type::kNumber) {
        return "(" + sub() + " " + Pick(kArithmetic, Below(5)) + " " + sub() + ")";
      }
      return "(" + sub() + " " + Pick(kArithmetic, Below(100)) + " " + sub() + ")";
    case 1:
      if (type == Type::kText)
        return std::string(Pick(kTextFunctions, Below(100))) + "(" + sub() + ")";
      if (type == Type::kNumber) {
        return std::string(Pick(kNumberFunctions, Below(100))) + "(" + sub() + ")";
      }
      return std::string(Pick(kUnaryFunctions, Below(100))) + "(" + sub() + ")";
    case 2: {
      // At least two arguments are always given, since SQLite treats min and max with a single one
      // as aggregates. The type is a guide and no promise: instr gives an integer even where text
      // was asked for.
      const char* function = Pick(kListFunctions, Below(100));
      std::string call = std::string(function) + "(" + sub() + ", " + sub();
      const std::string name = function;
      // Only these three take a third argument. The name is held as a std::string so that ==
      // compares characters and not pointers.
      if ((name == "coalesce" || name == "min" || name == "max") && OneIn(2)) call += ", " + sub();
      return call + ")";
    }
    case 3:
      return "CASE WHEN " + Condition(table, depth - 1) + " THEN " + sub() + " ELSE " + sub() +
             " END";
    case 4:
      return "iif(" + Condition(table, depth - 1) + ", " + sub() + ", " + sub() + ")";
    case 5:
      if (type == Type::kText) {
        // The start runs from 1 to 3 and the length from 0 to 3, so the result can be empty, as in
        // substr(c1, 3, 0).
        return OneIn(2) ? "substr(" + sub() + ", " + std::to_string(1 + Below(3)) + ", " +
                              std::to_string(Below(4)) + ")"
                        : "replace(" + sub() + ", " + sub() + ", " + sub() + ")";
      }
      if (type == Type::kNumber) return "(-" + sub() + ")";
      // Casts are left to kAny because they would change the type the other two keep to.
      return "CAST(" + sub() + " AS " + Pick(kCasts, Below(100)) + ")";
    default:
      return "(-" + sub() + ")";
  }
}

std::string ViewGenerator::Condition(const GeneratedTable& table, int depth) {
  // Half the conditions are on numbers, three in eight on text and one in eight on anything. Both
  // sides of a comparison share the type.
  const Type type = OneIn(2) ? Type::kNumber : (OneIn(4) ? Type::kAny : Type::kText);
  const auto sub = [&] { return Typed(table, depth - 1, type); };
  // For numbers and text this may also be a column, as Leaf decides; for kAny it is a true
  // literal.
  const auto literal = [&] { return type == Type::kAny ? Literal() : Leaf(table, type); };
  switch (Below(6)) {
    case 0:
      // Depth does not end this recursion. It ends because one draw in six comes here and makes
      // two more, a third of a condition on average; giving this case more weight lengthens the
      // conditions quickly.
      return "(" + Condition(table, depth - 1) + (OneIn(2) ? " AND " : " OR ") +
             Condition(table, depth - 1) + ")";
    case 1:
      // The bounds are not put in order, so a range such as BETWEEN 7 AND -5 can be empty.
      return "(" + sub() + " BETWEEN " + literal() + " AND " + literal() + ")";
    case 2:
      return "(" + sub() + " IN (" + literal() + ", " + literal() + "))";
    case 3:
      // No text in kTexts holds % or _, so the pattern must match the whole value, and SQLite
      // ignores the case of ASCII letters: 'a' LIKE 'A' is true.
      return "(" + Typed(table, depth - 1, Type::kText) + " LIKE " + Pick(kTexts, Below(100)) + ")";
    case 4:
      return "(NOT " + Typed(table, depth - 1, Type::kNumber) + ")";
    default:
      return "(" + sub() + " " + Pick(kComparisons, Below(100)) + " " + sub() + ")";
  }
}

// The rows are returned through candidates and not written as SQL; the caller inserts them and
// numbers them from 1.
GeneratedTable ViewGenerator::CheckTable(std::vector<std::vector<std::string>>& candidates) {
  GeneratedTable table;
  table.name = "t";
  const size_t columns = 1 + Below(3);
  for (size_t c = 0; c < columns; ++c) {
    const ColumnShape& shape = kShapes[Below(std::size(kShapes))];
    table.columns.push_back({"c" + std::to_string(c), shape.declaration, shape.kind});
  }
  candidates.clear();
  // Six is the least the trigger test can work with: it updates ids 1 to 3 and deletes ids 4 to 6.
  const size_t rows = 6 + Below(6);
  for (size_t r = 0; r < rows; ++r) {
    std::vector<std::string>& row = candidates.emplace_back();
    for (const GeneratedColumn& column : table.columns) row.push_back(Value(column.kind));
  }
  return table;
}

GeneratedCheck ViewGenerator::Check(const std::vector<std::vector<std::string>>& candidates,
                                    const GeneratedTable& table) {
  GeneratedCheck check;
  // The flag is raised only while the condition is built and must be lowered again, or later views
  // from this generator would never use id.
  m_checking = true;
  check.condition = Condition(table, 2);
  m_checking = false;
  check.sql = "CREATE TABLE t (id INTEGER PRIMARY KEY";
  for (const GeneratedColumn& column : table.columns) {
    check.sql += ", " + column.name + (column.declaration.empty() ? "" : " ") + column.declaration;
  }
  check.sql += ", CHECK (" + check.condition + "));\n";
  for (size_t r = 0; r < candidates.size(); ++r) {
    // A candidate that breaks the CHECK is skipped without an error and leaves a gap in the ids:
    // if the first fails, the second is still stored as id 2.
    check.sql += "INSERT OR IGNORE INTO t VALUES (" + std::to_string(r + 1);
    for (const std::string& value : candidates[r]) check.sql += ", " + value;
    check.sql += ");\n";
  }
  return check;
}

// Five new rows, each cell taken from a random kept row but from its own column, so the values fit
// the column's kind. From (1, 'a') and (7, 'b') with firstId 3 can come (3, 7, 'a'). The kept rows
// must all have the same length.
std::vector<std::string> ViewGenerator::Probes(const std::vector<std::vector<std::string>>& kept,
                                               size_t firstId) {
  std::vector<std::string> probes;
  if (kept.empty()) return probes;
  for (size_t p = 0; p < 5; ++p) {
    std::string probe = "(" + std::to_string(firstId + p);
    for (size_t c = 0; c < kept[0].size(); ++c) probe += ", " + kept[Below(kept.size())][c];
    probes.push_back(probe + ")");
  }
  return probes;
}

// Every form of view gives a distinct id in each row, which identifies the row whatever order an
// engine returns.
GeneratedView ViewGenerator::View(const GeneratedDatabase& database, const std::string& name) {
  const GeneratedTable& table = database.tables[Below(database.tables.size())];
  // The list starts with a comma because it always follows the id column.
  const auto projection = [&](const GeneratedTable& from) {
    std::string list;
    const size_t columns = 1 + Below(3);
    for (size_t c = 0; c < columns; ++c) {
      list += ", " + (OneIn(2) ? Condition(from, 2) : Expression(from, 2)) + " AS e" +
              std::to_string(c);
    }
    return list;
  };
  const std::string where = OneIn(2) ? " WHERE " + Condition(table, 2) : "";
  std::string select;
  switch (Below(5)) {
    case 0: {
      // Groups by a column; the least id of each group is its key.
      const std::string key = Column(table);
      const std::string column = Column(table);
      const char* const aggregates[] = {"min", "max", "count", "sum", "total", "avg"};
      select = "SELECT min(id) AS id, count(*) AS n, " +
               std::string(aggregates[Below(std::size(aggregates))]) + "(" + column +
               ") AS a, count(" + column + ") AS k FROM " + table.name + where + " GROUP BY " + key;
      break;
    }
    case 1:
      // Sorting by the unique id settles which rows the LIMIT keeps; without it the engines could
      // rightly choose different ones.
      select = "SELECT id" + projection(table) + " FROM " + table.name + where +
               " ORDER BY id DESC LIMIT " + std::to_string(1 + Below(4));
      break;
    case 2: {
      const GeneratedTable& other = database.tables[Below(database.tables.size())];
      std::string first;
      std::string second;
      const size_t columns = 1 + Below(2);
      for (size_t c = 0; c < columns; ++c) {
        first += ", " + Expression(table, 1) + " AS e" + std::to_string(c);
        second += ", " + Expression(other, 1);
      }
      // Tables have at most eight rows, so adding 100 keeps the second half's ids apart from the
      // first's, even when both halves read the same table. The second half needs no aliases, as a
      // UNION takes its names from the first.
      select = "SELECT id" + first + " FROM " + table.name + where + " UNION ALL SELECT id + 100" +
               second + " FROM " + other.name;
      break;
    }
    // Two of the five draws land here, so the plain form is the most frequent.
    default:
      select = "SELECT id" + projection(table) + " FROM " + table.name + where;
  }
  return {name, select};
}

}  // namespace zvtest
