// Small random SQLite databases and views over them, for judging the view
// translation against SQLite itself: the same seed gives the same schema,
// rows and views on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zvtest {

// A column of a generated table: its name, its declaration after the name,
// and the kind of values written into it.
struct GeneratedColumn {
  enum class Kind { kInteger, kReal, kText, kBlob, kMixed };
  std::string name;
  std::string declaration;
  Kind kind;
};

struct GeneratedTable {
  std::string name;
  std::vector<GeneratedColumn> columns;  // after "id INTEGER PRIMARY KEY"
};

struct GeneratedDatabase {
  std::vector<GeneratedTable> tables;
  std::string sql;  // CREATE TABLE and INSERT statements
};

// A view body: a SELECT whose first column "id" holds distinct integers.
struct GeneratedView {
  std::string name;
  std::string select;
};

// A table "t" with one CHECK, and the candidate rows offered to it: SQLite
// keeps those that keep the CHECK.
struct GeneratedCheck {
  std::string condition;
  std::string sql;  // CREATE TABLE and INSERT OR IGNORE statements
};

// A trigger "tr" on a table "t" that writes rows of a log table "lg" (k
// INTEGER PRIMARY KEY, v of a random type) keyed by the row's id, from the
// NEW and OLD values: the log table and the trigger, to run after t's rows.
struct GeneratedTrigger {
  std::string event;  // INSERT, UPDATE or DELETE
  std::string sql;    // CREATE TABLE lg and CREATE TRIGGER statements
};

class ViewGenerator {
 public:
  explicit ViewGenerator(uint64_t seed) : m_state(seed) {}

  GeneratedDatabase Database();
  GeneratedView View(const GeneratedDatabase& database, const std::string& name);
  // A CHECK over `table` with its candidate rows (their ids 1 on).
  GeneratedCheck Check(const std::vector<std::vector<std::string>>& candidates,
                       const GeneratedTable& table);
  // A table for a CHECK and its candidate rows (without the id).
  GeneratedTable CheckTable(std::vector<std::vector<std::string>>& candidates);
  // Rows to offer both engines after the conversion, "(id, ...)", ids from
  // `firstId` on: made of the kept rows' values, so that each fits the
  // column the conversion plans.
  // A DEFAULT's expression: a literal of any class, a signed number, or a
  // constant expression in parentheses.
  std::string DefaultExpression();
  // A trigger on `table` (made by CheckTable).
  GeneratedTrigger Trigger(const GeneratedTable& table);
  std::vector<std::string> Probes(const std::vector<std::vector<std::string>>& kept,
                                  size_t firstId);

 private:
  uint64_t Next();
  size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
  bool OneIn(size_t n) { return Below(n) == 0; }
  std::string Value(GeneratedColumn::Kind kind);
  std::string Literal();
  // Expressions of numbers, of texts, or of anything.
  enum class Type { kNumber, kText, kAny };
  std::string Leaf(const GeneratedTable& table, Type type);
  std::string Typed(const GeneratedTable& table, int depth, Type type);
  std::string Expression(const GeneratedTable& table, int depth);
  std::string Condition(const GeneratedTable& table, int depth);
  std::string Column(const GeneratedTable& table);

  uint64_t m_state;
  // A CHECK is being made: MySQL takes no AUTO_INCREMENT column ("id") there.
  bool m_checking = false;
};

}  // namespace zvtest
