// The checks of an edited plan.
#include "zvdump/planfile/PlanValidation.h"

#include "zvdump/plan/SchemaPlanner.h"

#include <algorithm>
#include <set>

#include "zvdump/plan/NameCheck.h"
#include "zvdump/planfile/PlanTypes.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// Gathers every fault it finds in an edited plan as error notices instead of stopping at the
// first. Run passes over the tables once: it checks names and their uniqueness, then hands each
// table to helpers for key sizes, foreign keys and row size. The helpers append to one shared
// list, which Run gives away at the end, so an instance serves a single run. Foreign keys look up
// their parent among all the tables given, so a parent may stand before or after the table that
// refers to it.
class Checker {
 public:
  Checker(const std::vector<EditedTable>& tables,
          const std::function<bool(std::string_view)>& fitsScript)
      : m_tables(tables), m_fits(fitsScript) {}

  std::vector<Notice> Run() {
    std::set<std::string> tableNames;
    std::set<std::string> keyNames;  // foreign keys are named per database
    for (const EditedTable& edited : m_tables) {
      const TablePlan& table = *edited.table;
      Name(table.name, "table", table.name, "");
      // LowerUtf8 folds the names first, so "Orders" and "orders" count as one table. The insert
      // fails for the later of the two, which is the one reported.
      if (!tableNames.insert(LowerUtf8(table.name)).second) {
        m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, "",
                                       "is a second table of that name in the plan"));
      }
      // Made anew for each table, as is the index set below, so two tables may each have a column
      // "id". The foreign key set stands outside the loop and so spans all tables.
      std::set<std::string> columns;
      for (const ColumnPlan& column : table.columns) {
        Name(column.name, "column", table.name, column.name);
        if (!columns.insert(LowerUtf8(column.name)).second) {
          m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, column.name,
                                         "is a second column of that name"));
        }
      }
      std::set<std::string> indexes;
      for (const IndexPlan& index : table.indexes) {
        // MySQL itself names the primary key PRIMARY, so its name in the plan is not checked.
        if (index.primary) continue;
        Name(index.name, "index", table.name, "");
        // PRIMARY is taken in any letter case, so "Primary" is refused even as the first name in
        // the table.
        if (LowerUtf8(index.name) == "primary" || !indexes.insert(LowerUtf8(index.name)).second) {
          m_notices.push_back(
              MakeNotice(Notice::Level::kError, table.name, "",
                         "index '" + index.name + "' is a second index of that name"));
        }
      }
      for (const ForeignKeyPlan& key : table.foreignKeys) {
        Name(key.name, "foreign key", table.name, "");
        // InnoDB names the key's index after it, and PRIMARY is the primary key's.
        if (LowerUtf8(key.name) == "primary") {
          m_notices.push_back(MakeNotice(
              Notice::Level::kError, table.name, "",
              "foreign key '" + key.name + "' takes the name of the primary key; rename it"));
        } else if (!keyNames.insert(LowerUtf8(key.name)).second) {
          m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, "",
                                         "foreign key '" + key.name +
                                             "' is a second foreign key of "
                                             "that name in the database"));
        }
      }
      // These run even after name faults, so that one pass reports everything wrong with the
      // table.
      Keys(edited);
      ForeignKeys(edited);
      RowSize(edited);
      // The plan may move a table to an engine that keeps no TEXT or BLOB.
      if (edited.engine.known)
        RefuseColumnsTheEngineLacks(*edited.table, edited.engine, edited.charset, m_notices);
    }
    // A member is not moved by a plain return; without std::move the whole list would be copied.
    return std::move(m_notices);
  }

 private:
  // `what` is both the word shown in the message and the switch for the table case of CheckName.
  // `column` is empty for tables, indexes and foreign keys, whose notices belong to the table as a
  // whole.
  void Name(const std::string& name, const char* what, const std::string& table,
            const std::string& column) {
    // The driver's own characters are the library's check (CheckDescriptions).
    const NameFault fault = CheckName(name, m_fits, std::string_view(what) == "table");
    if (fault == NameFault::kNone) return;
    m_notices.push_back(MakeNotice(Notice::Level::kError, table, column,
                                   std::string("the ") + what + " name '" + name + "' " +
                                       DescribeNameFault(fault) + "; MySQL refuses it"));
  }

  // Checks each part of a key against its column's type and adds up the bytes of all parts, since
  // the engine's limit is for the whole key. A part already reported still counts, so one key can
  // give several notices.
  void Keys(const EditedTable& edited) {
    const TablePlan& table = *edited.table;
    for (const IndexPlan& index : table.indexes) {
      const std::string label =
          index.primary ? std::string("the primary key") : "index '" + index.name + "'";
      int64_t bytes = 0;
      for (const IndexPartPlan& part : index.parts) {
        // part.column is a position in this table's columns and must be valid, as it is not
        // checked here.
        const ColumnPlan& column = table.columns[static_cast<size_t>(part.column)];
        const MySqlType& type = column.type;
        // A subPart of 0 means that the whole column is keyed.
        if (part.subPart == 0 && IsLobType(type)) {
          m_notices.push_back(
              MakeNotice(Notice::Level::kError, table.name, column.name,
                         label + " needs a key length over a " + type.keyword +
                             " column; give the column a VARCHAR or VARBINARY type"));
        } else if (part.subPart > 0 &&
                   (!type.IsString() || (!IsLobType(type) && part.subPart > type.length))) {
          // Reached for a prefix on a type that is no string, or one longer than the column:
          // length 40 takes a prefix of 40 but not 41. TEXT and BLOB types are exempt from the
          // length comparison.
          m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, column.name,
                                         label + " keys the first " + std::to_string(part.subPart) +
                                             " characters, which " + type.TypeText() +
                                             " cannot give"));
        }
        // A prefix counts characters for text and bytes otherwise. At 4 bytes a character, a
        // prefix of 20 adds 80 bytes on a text column and 20 on a binary one.
        const int64_t perChar = type.kind == MySqlKind::kText ? CharBytes(type, edited.charset) : 1;
        bytes += part.subPart > 0 ? part.subPart * perChar : KeyBytes(type, edited.charset);
      }
      if (bytes > edited.engine.maxKeyBytes) {
        m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, "",
                                       label + " takes " + std::to_string(bytes) + " bytes; " +
                                           edited.engine.name + " keys take at most " +
                                           std::to_string(edited.engine.maxKeyBytes)));
      }
    }
  }

  // Compares names exactly, letter case included. The pointer leads into the caller's vector.
  const EditedTable* Find(const std::string& name) const {
    for (const EditedTable& edited : m_tables) {
      if (edited.table->name == name) return &edited;
    }
    return nullptr;
  }

  // Whether MySQL pairs a referencing column of `a` with a referenced one of `b`.
  static bool Pairs(const MySqlType& a, const CharsetInfo& setA, const MySqlType& b,
                    const CharsetInfo& setB) {
    const auto integer = [](const MySqlType& t) {
      return t.kind == MySqlKind::kInteger || t.kind == MySqlKind::kBoolean;
    };
    // BOOLEAN is a TINYINT in MySQL, hence it follows the integer rules: INT pairs neither with
    // BIGINT nor with INT UNSIGNED.
    if (integer(a) || integer(b)) {
      return integer(a) && integer(b) && a.keyword == b.keyword && a.isUnsigned == b.isUnsigned;
    }
    if (a.kind == MySqlKind::kText || b.kind == MySqlKind::kText) {
      // An empty charset means the column takes its table's, so it is resolved before comparing.
      // Lengths play no part: VARCHAR(40) pairs with VARCHAR(80).
      const std::string ownA = a.charset.empty() ? setA.name : a.charset;
      const std::string ownB = b.charset.empty() ? setB.name : b.charset;
      return a.kind == b.kind && ownA == ownB && a.collation == b.collation;
    }
    if (a.kind == MySqlKind::kBinary) return b.kind == MySqlKind::kBinary;
    // The other types must agree in full, so DECIMAL(10,2) does not pair with DECIMAL(12,2).
    return a.TypeText() == b.TypeText();
  }

  void ForeignKeys(const EditedTable& edited) {
    const TablePlan& table = *edited.table;
    for (const ForeignKeyPlan& key : table.foreignKeys) {
      const EditedTable* parent = Find(key.parentTable);
      if (!parent) continue;  // dropped before, with a warning
      // Positions of the referenced columns in the key's order, for the index check after the
      // loop.
      std::vector<int> parentColumns;
      for (size_t i = 0; i < key.columns.size() && i < key.parentColumns.size(); ++i) {
        const ColumnPlan& column = table.columns[static_cast<size_t>(key.columns[i])];
        const int p = parent->table->FindColumn(key.parentColumns[i]);
        if (p < 0) continue;
        parentColumns.push_back(p);
        const ColumnPlan& referenced = parent->table->columns[static_cast<size_t>(p)];
        if (!Pairs(column.type, edited.charset, referenced.type, parent->charset)) {
          m_notices.push_back(MakeNotice(
              Notice::Level::kError, table.name, column.name,
              "foreign key '" + key.name + "' pairs this " + column.type.TypeText() +
                  " column with " + parent->table->name + "." + referenced.name + ", a " +
                  referenced.type.TypeText() + " column; MySQL needs types of one kind"));
        }
      }
      // InnoDB needs an index of the parent that begins with the referenced columns in the same
      // order. For a key to (a, b), an index on (a, b, c) serves, but (b, a) or (c, a, b) does
      // not.
      const bool indexed = std::any_of(parent->table->indexes.begin(), parent->table->indexes.end(),
                                       [&](const IndexPlan& i) {
                                         // Also keeps parts[k] below within bounds.
                                         if (i.parts.size() < parentColumns.size()) return false;
                                         for (size_t k = 0; k < parentColumns.size(); ++k) {
                                           if (i.parts[k].column != parentColumns[k]) return false;
                                         }
                                         return true;
                                       });
      if (!indexed) {
        m_notices.push_back(MakeNotice(Notice::Level::kError, table.name, "",
                                       "foreign key '" + key.name + "' refers to columns of " +
                                           parent->table->name + " that the plan gives no index"));
      }
    }
  }

  void RowSize(const EditedTable& edited) {
    int64_t bytes = 0;
    for (const ColumnPlan& column : edited.table->columns) {
      // TEXT and BLOB contents do not count toward MySQL's row limit, so such a column adds a flat
      // 12 bytes whatever its size.
      bytes += IsLobType(column.type) ? 12 : RowBytes(column.type, edited.charset);
    }
    if (bytes > kMaxRowBytes) {
      m_notices.push_back(MakeNotice(Notice::Level::kError, edited.table->name, "",
                                     "rows take up to " + std::to_string(bytes) +
                                         " bytes with the plan's types; MySQL takes at most " +
                                         std::to_string(kMaxRowBytes)));
    }
  }

  // Held by reference, like the predicate below, so both must outlive the Checker.
  const std::vector<EditedTable>& m_tables;
  const std::function<bool(std::string_view)>& m_fits;
  std::vector<Notice> m_notices;
};

}  // namespace

// The Checker lives only for this expression, and its notices are moved out before it goes. An
// empty result means that no check found a fault.
std::vector<Notice> ValidateEditedPlan(const std::vector<EditedTable>& tables,
                                       const std::function<bool(std::string_view)>& fitsScript) {
  return Checker(tables, fitsScript).Run();
}

}  // namespace zvdump
