// Planning a database: columns, keys, foreign keys, names, defaults.
#include "zvdump/plan/SchemaPlanner.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/ZVString.h"
#include "zvdump/plan/CollationPlanner.h"
#include "zvdump/plan/KeyPlanner.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/plan/Renamer.h"
#include "zvdump/plan/TextTypes.h"
#include "zvdump/run/TableThreads.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

using Level = Notice::Level;

// fitsScript stays empty for a UTF-8 script, which MendName reads as no limit by code page.
// fileName stays false, as fits columns and keys; PlannedNames sets it for tables.
NameRules RulesOf(const PlanOptions& options) {
  NameRules rules;
  rules.refusedChars = options.refusedChars;
  if (!options.page.utf8) rules.fitsScript = options.page.fits;
  return rules;
}

// The names a list of tables (or of one table's columns) gets, as PlanNames
// gives them.
std::vector<std::string> PlannedNames(const std::vector<std::string>& names,
                                      const std::string& stem, const PlanOptions& options,
                                      std::vector<std::string>& whys, bool fileNames = false) {
  // A fresh name space for each call means that names meet only within their own list: two tables
  // may both have a column id, one table may not have it twice.
  NameSpace space;
  NameRules rules = RulesOf(options);
  rules.fileName = fileNames;
  return PlanNames(names, stem, rules, options.strictNames, space, whys);
}

// Any other collation, one registered by an application included, counts as binary.
TextCollation CollationOf(const std::string& sqliteCollation) {
  if (sqlite3_stricmp(sqliteCollation.c_str(), "NOCASE") == 0) return TextCollation::kNoCase;
  if (sqlite3_stricmp(sqliteCollation.c_str(), "RTRIM") == 0) return TextCollation::kRtrim;
  return TextCollation::kBinary;
}

// The plan's tables by their SQLite names, folded as SQLite compares names
// (ASCII letters only); the first of a name wins.
class TablesBySource {
 public:
  // Holds pointers into plan.tables, so the plan's table list must not grow or shrink while this
  // is in use, and each table needs its source set first.
  explicit TablesBySource(DatabasePlan& plan) {
    m_tables.reserve(plan.tables.size());
    for (auto& table : plan.tables) m_tables.emplace(AsciiLower(table.source->name), &table);
  }
  // The table planned from the SQLite table named `name`, or null.
  TablePlan* Find(const std::string& name) const {
    const auto found = m_tables.find(AsciiLower(name));
    return found == m_tables.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string, TablePlan*> m_tables;  // not owned: the plan's
};

void PlanColumns(TablePlan& table, const TableStats& stats, const CharsetInfo& charset,
                 const PlanOptions& options, std::vector<Notice>& notices) {
  // Plans one column for each source column, in the same order. The rest of the planning depends
  // on this: rowidAlias, key columns and index parts are source positions used directly on
  // table.columns.
  const SqliteTable& source = *table.source;
  std::vector<std::string> sourceNames;
  for (const auto& column : source.columns) sourceNames.push_back(column.name);
  std::vector<std::string> whys;
  const std::vector<std::string> names = PlannedNames(sourceNames, "column_", options, whys);
  table.columns.reserve(source.columns.size());
  for (size_t i = 0; i < source.columns.size(); ++i) {
    const SqliteColumn& column = source.columns[i];
    ColumnPlan plan;
    plan.name = names[i];
    if (!whys[i].empty()) {
      notices.push_back(MakeNotice(Level::kWarning, table.name, plan.name, whys[i]));
    }
    plan.sourceCollation = CollationOf(column.collation);
    plan.declaredType = column.declaredType;
    // The rowid alias is the column SQLite numbers by itself, so it becomes the AUTO_INCREMENT
    // one. A table without an alias has a negative value here, which no position equals.
    plan.autoIncrement = static_cast<int>(i) == source.rowidAlias;
    plan.nullable = !column.notNull;
    // A column without statistics keeps the empty ones and is planned as if it held nothing.
    if (i < stats.columns.size()) plan.stats = stats.columns[i];

    const DeclaredType declared = ReadDeclaredType(column.declaredType);
    MapContext context{charset, plan.autoIncrement, nullptr, options.detectDates};
    if (options.textsFit) {
      // The question is asked with the SQLite table and position, not the planned names. The
      // lambda holds references to locals of this loop and must not outlive the iteration.
      context.textsFitCharset = [&options, &source, i, &charset] {
        return options.textsFit(source, static_cast<int>(i), charset.name);
      };
    }
    // The first mapping looks at the stored values alone; its kind decides whether the default may
    // count as one more value.
    ColumnMapping mapping = MapColumn(declared, plan.stats, context);
    plan.sourceDefault = ReadSqliteDefault(column.defaultSql);
    // A default of the column's own kind widens the type as a value would.
    ColumnStats withDefault = plan.stats;
    // For instance, a column of small integers with a default of 100000 is mapped a second time
    // with that number counted in. An AUTO_INCREMENT column is left out, as its values come from
    // the counter.
    if (!plan.autoIncrement &&
        AddDefaultToStats(plan.sourceDefault, mapping.type.kind, withDefault)) {
      ColumnMapping wider = MapColumn(declared, withDefault, context);
      // The wider mapping is taken only when the kind stays the same and the type really differs,
      // so a default can enlarge a column but not turn it into another kind. The statistics are
      // replaced along with it, keeping type and statistics in step for later steps.
      if (wider.type.kind == mapping.type.kind && !(wider.type == mapping.type)) {
        mapping = wider;
        mapping.change += " (its default included)";
        plan.stats = withDefault;
      }
    }
    plan.type = mapping.type;
    if (!mapping.change.empty()) {
      notices.push_back(MakeNotice(Level::kNote, table.name, plan.name, mapping.change));
    }
    if (!mapping.note.empty()) {
      notices.push_back(MakeNotice(Level::kNote, table.name, plan.name, mapping.note));
    }
    if (!options.textType.empty() && !plan.autoIncrement) {
      MySqlType chosen;
      // Applied after the mapping, so the chosen text type is weighed against a type already known
      // to hold the stored values. An option that ReadTextType cannot read leaves the mapped type
      // alone.
      if (ReadTextType(options.textType, chosen)) {
        NarrowTextColumn(table.name, plan, chosen, charset, notices);
      }
    }
    if (!mapping.warning.empty()) {
      notices.push_back(MakeNotice(Level::kWarning, table.name, plan.name, mapping.warning));
    }
    // SQLite never stores NULL in a NOT NULL column: only damage to the file does.
    if (column.notNull && plan.stats.nulls > 0) {
      // An error, not a warning: the rows could not be loaded into a NOT NULL column, and making
      // it nullable would hide that the source is damaged.
      notices.push_back(MakeNotice(
          Level::kError, table.name, plan.name,
          "the source is corrupt: the column is NOT NULL, yet " + std::to_string(plan.stats.nulls) +
              (plan.stats.nulls == 1 ? " row holds" : " rows hold") +
              " NULL in it (PRAGMA integrity_check of the file tells more)"));
    }
    if (column.generated) {
      notices.push_back(MakeNotice(Level::kNote, table.name, plan.name,
                                   "is a generated column; its values are copied as plain values"));
    }
    if (plan.stats.nonFiniteReals > 0) {
      notices.push_back(MakeNotice(
          Level::kWarning, table.name, plan.name,
          std::to_string(plan.stats.nonFiniteReals) + " infinite or NaN values become NULL"));
      // The script will write NULL for these values, which a NOT NULL column would refuse. If the
      // column is in the primary key, PlanIndexes demotes that key to a unique one, so
      // FinishColumn does not take the nullability away again.
      if (!plan.nullable) {
        plan.nullable = true;
        notices.push_back(
            MakeNotice(Level::kWarning, table.name, plan.name, "made nullable to take them"));
      }
    }
    table.columns.push_back(std::move(plan));
  }
}

// Whether `index` repeats the columns of a key planned before it; it is then
// left out, and makes that key unique where it was unique itself.
bool RepeatsKey(TablePlan& table, const IndexPlan& index, const std::string& sourceName,
                std::vector<Notice>& notices) {
  // Keys repeat each other when the same columns stand in the same order: (a, b) repeats (a, b)
  // but not (b, a). Sort direction is not compared, so (a) and (a DESC) are written once.
  for (auto& earlier : table.indexes) {
    if (earlier.parts.size() != index.parts.size()) continue;
    bool same = true;
    for (size_t i = 0; i < index.parts.size() && same; ++i) {
      same = earlier.parts[i].column == index.parts[i].column;
    }
    if (!same) continue;
    // Dropping a unique index in favour of a plain one would lose the constraint, so it moves to
    // the key that stays: an index on (email) followed by a unique one on (email) leaves a single
    // unique key. A primary key is unique already.
    if (index.unique && !earlier.unique && !earlier.primary) earlier.unique = true;
    const std::string what = earlier.primary        ? "the primary key"
                             : earlier.name.empty() ? "an earlier key"
                                                    : "key '" + earlier.name + "'";
    notices.push_back(
        MakeNotice(Level::kNote, table.name, "",
                   "index '" + sourceName + "' repeats the columns of " + what + "; written once"));
    return true;
  }
  return false;
}

void PlanIndexes(TablePlan& table, std::vector<Notice>& notices) {
  const SqliteTable& source = *table.source;
  // The primary key is planned before the others, which keeps it first in the list and lets
  // RepeatsKey measure later indexes against it.
  if (!source.primaryKey.empty()) {
    IndexPlan key;
    bool nulls = false;
    bool nonFinite = false;
    for (int c : source.primaryKey) {
      key.parts.push_back(IndexPartPlan{c, false, 0});
      nulls = nulls || table.columns[c].stats.nulls > 0;
      nonFinite = nonFinite || table.columns[c].stats.nonFiniteReals > 0;
    }
    // SQLite lets NULL into a primary key that is not the rowid alias; MySQL does not. A unique
    // key takes several NULLs and still keeps the other values apart. It has no name here, so
    // NameKeys makes one from its columns.
    if (nulls || nonFinite) {
      key.unique = true;
      notices.push_back(MakeNotice(Level::kWarning, table.name, "",
                                   nulls ? "the primary key holds NULL values; kept as a unique key"
                                         : "the primary key holds infinite or NaN values, which "
                                           "become NULL; kept as a unique key"));
    } else {
      key.primary = true;
    }
    table.indexes.push_back(std::move(key));
  }
  for (const auto& index : source.indexes) {
    // A negative column marks a part that is not a plain column; one such part leaves out the
    // whole index.
    const bool onExpression = std::any_of(index.parts.begin(), index.parts.end(),
                                          [](const SqliteIndexPart& p) { return p.column < 0; });
    if (onExpression) {
      notices.push_back(MakeNotice(Level::kWarning, table.name, "",
                                   "index '" + index.name + "' on an expression is not converted"));
      continue;
    }
    IndexPlan plan;
    // An index behind a UNIQUE constraint takes the constraint's name, which may be empty;
    // NameKeys then builds one.
    plan.name = index.origin == IndexOrigin::kCreateIndex ? index.name : index.constraintName;
    // A partial unique index constrains only the rows it covers. Widened to all rows it would
    // refuse valid data: two rows may share an email when the index covers only those with deleted
    // = 0.
    plan.unique = index.unique && !index.partial;
    if (index.partial) {
      notices.push_back(
          MakeNotice(index.unique ? Level::kWarning : Level::kNote, table.name, "",
                     "partial index '" + index.name + "' becomes a plain index over all rows"));
    }
    for (const auto& part : index.parts) {
      plan.parts.push_back(IndexPartPlan{part.column, part.descending, 0});
      ColumnPlan& column = table.columns[part.column];
      // The column takes the first collation other than binary that it or one of its indexes has;
      // later indexes do not change it. This happens before RepeatsKey, so an index left out as a
      // repeat still counts.
      if (column.sourceCollation == TextCollation::kBinary) {
        column.sourceCollation = CollationOf(part.collation);
      }
    }
    if (RepeatsKey(table, plan, index.name, notices)) continue;
    table.indexes.push_back(std::move(plan));
  }
}

// Resolves each key from SQLite's names to planned ones. All tables must have their columns by
// now, since a parent may stand after its child in the list. A key that cannot be resolved is
// dropped with a warning, and its rows are still converted.
void PlanForeignKeys(DatabasePlan& plan, std::vector<Notice>& notices) {
  const TablesBySource bySource(plan);
  for (auto& table : plan.tables) {
    for (const auto& key : table.source->foreignKeys) {
      TablePlan* parent = bySource.Find(key.parentTable);
      const std::string what = "the foreign key to '" + key.parentTable + "'";
      if (!parent) {
        notices.push_back(MakeNotice(Level::kWarning, table.name, "",
                                     what + " is dropped: that table is not converted"));
        continue;
      }
      ForeignKeyPlan foreign;
      foreign.name = key.name;
      foreign.parentTable = parent->name;
      foreign.columns = key.columns;
      // Both sides must have the same number of columns, as they are paired by position.
      bool resolved = key.columns.size() == key.parentColumns.size();
      for (const auto& name : key.parentColumns) {
        const int p = name.empty() ? -1 : parent->source->FindColumn(name);
        if (p < 0) {
          resolved = false;
          break;
        }
        // The source position found under the SQLite name is used on the planned columns, so a
        // parent column renamed by PlanColumns is stored here under its new name.
        foreign.parentColumns.push_back(parent->columns[p].name);
      }
      if (!resolved || std::find(key.columns.begin(), key.columns.end(), -1) != key.columns.end()) {
        notices.push_back(MakeNotice(Level::kWarning, table.name, "",
                                     what + " is dropped: its columns cannot be found"));
        continue;
      }
      foreign.onUpdate = ForeignAction(key.onUpdate);
      foreign.onDelete = ForeignAction(key.onDelete);
      // 3 is SET NULL in ForeignAction's numbering. MySQL refuses that action on a NOT NULL
      // column, so the referencing columns are opened to NULL.
      if (foreign.onUpdate == 3 || foreign.onDelete == 3) {
        for (int c : foreign.columns) {
          if (table.columns[c].nullable) continue;
          table.columns[c].nullable = true;
          notices.push_back(MakeNotice(Level::kWarning, table.name, table.columns[c].name,
                                       "made nullable: " + what + " sets it to NULL"));
        }
      }
      table.foreignKeys.push_back(std::move(foreign));
    }
  }
}

// Rebuilds the three flags from the keys as they stand, so it has to run again whenever keys have
// changed.
void MarkKeyRoles(DatabasePlan& plan) {
  PlanTablesByName byName(plan);
  for (auto& table : plan.tables) {
    // All flags are cleared in a loop of their own because a foreign key also marks columns of its
    // parent. Clearing each table just before marking it would wipe the marks set by a child
    // earlier in the list.
    for (auto& column : table.columns) {
      column.inPrimaryKey = column.inUniqueKey = column.inForeignKey = false;
    }
  }
  for (auto& table : plan.tables) {
    for (const auto& index : table.indexes) {
      for (const auto& part : index.parts) {
        // A primary key planned here has unique false, so its columns get inUniqueKey only when a
        // unique key uses them too.
        if (index.primary) table.columns[part.column].inPrimaryKey = true;
        if (index.unique) table.columns[part.column].inUniqueKey = true;
      }
    }
    for (const auto& key : table.foreignKeys) {
      for (int c : key.columns) table.columns[c].inForeignKey = true;
      if (TablePlan* parent = byName.Find(key.parentTable)) {
        for (const auto& name : key.parentColumns) {
          const int p = parent->FindColumn(name);
          if (p >= 0) parent->columns[p].inForeignKey = true;
        }
      }
    }
  }
}

// Why a key's name from the source became another.
std::string KeyRenameWhy(const std::string& before, const NameRules& rules, const char* others) {
  // The causes are tested from the most particular to the general; a name that is neither reserved
  // nor mended can only have changed because it met another.
  if (EqualsNoCaseUtf8(before, "PRIMARY"))
    return "MySQL keeps the name PRIMARY for the primary key";
  if (MendName(before, "", rules) != before) {
    const NameFault fault = CheckName(before, rules.fitsScript);
    return "the name " + (fault != NameFault::kNone
                              ? DescribeNameFault(fault)
                              : std::string("holds one of the characters | ' \" \\ : / * < >, "
                                            "which the driver refuses"));
  }
  return std::string("the name meets ") + others + " once case is ignored";
}

// Index names from the source where MySQL and the driver take them (mended
// otherwise), else made of the columns; foreign keys keep their constraint
// names, unique in the database as InnoDB wants them, or get fk_TABLE_n.
// With `notices`, a name of the source that changes is reported.
void NameKeys(DatabasePlan& plan, const PlanOptions& options, std::vector<Notice>* notices) {
  // PlanDatabase runs this twice, the second time without notices once AddParentIndexes is done.
  // Each run claims all names afresh, and a name settled in the first run is an ordinary input to
  // the second.
  const NameRules rules = RulesOf(options);
  // One space for the whole database, while the indexes get a new one for each table: two tables
  // may each have an index by_date, but not each a foreign key fk_owner.
  NameSpace foreignNames;
  const auto report = [&](const TablePlan& table, const char* what, const std::string& before,
                          const std::string& after, const char* others) {
    // A key that had no name in the source gets one silently; only a changed name is worth a
    // warning.
    if (!notices || before.empty() || before == after) return;
    notices->push_back(MakeNotice(Level::kWarning, table.name, "",
                                  std::string(what) + " '" + after + "' renamed from '" + before +
                                      "': " + KeyRenameWhy(before, rules, others)));
  };
  for (auto& table : plan.tables) {
    NameSpace used;
    for (auto& index : table.indexes) {
      if (index.primary) continue;
      const std::string before = index.name;
      std::string base;
      if (!index.name.empty() && !EqualsNoCaseUtf8(index.name, "PRIMARY")) {
        base = MendName(index.name, "key", rules);
      } else {
        // Columns user_id and day give user_id_day. An index called PRIMARY in the source is named
        // this way too.
        for (const auto& part : index.parts) {
          base += (base.empty() ? "" : "_") + table.columns[part.column].name;
        }
        base = MendName(base, "key", rules);
      }
      index.name = used.Claim(base);
      report(table, "index", before, index.name, "another index of the table");
    }
    for (size_t k = 0; k < table.foreignKeys.size(); ++k) {
      ForeignKeyPlan& key = table.foreignKeys[k];
      const std::string before = key.name;
      std::string base;
      if (!key.name.empty()) {
        base = MendName(key.name, "fk", rules);
      } else {
        const std::string suffix = "_" + std::to_string(k + 1);
        // The table's part is cut so that fk_ and the number always fit: the second key of orders
        // becomes fk_orders_2. The number is the key's place in its table, counted from 1.
        base = "fk_" + std::string(PrefixChars(table.name, kMaxNameChars - 3 - suffix.size())) +
               suffix;
      }
      // A name no index of the table has either: InnoDB may name an index after it.
      std::string name = foreignNames.Claim(base);
      while (!used.Take(name)) name = foreignNames.Claim(base);
      key.name = name;
      report(table, "foreign key", before, key.name,
             "another foreign key of the database or an index of the table");
    }
  }
}

// AUTO_INCREMENT=n where SQLite's counter has handed out ids past the largest
// one stored, so that MySQL does not hand them out again.
void PlanCounter(TablePlan& table, std::vector<Notice>& notices) {
  // Acts only on a counter that is ahead of the data. With 10 as the largest id, a counter at 10
  // needs nothing, while one at 15 gives a start of 16. An emptied table keeps its counter too, as
  // no integer is stored to compare with.
  const SqliteTable& source = *table.source;
  if (!source.sequence || source.rowidAlias < 0) return;
  const ColumnPlan& id = table.columns[source.rowidAlias];
  if (!id.autoIncrement || *source.sequence <= 0) return;
  if (id.stats.integers > 0 && *source.sequence <= id.stats.intMax) return;
  // The next number would overflow a signed 64-bit integer.
  if (*source.sequence == std::numeric_limits<int64_t>::max()) return;
  table.autoIncrementStart = *source.sequence + 1;
  notices.push_back(MakeNotice(
      Level::kNote, table.name, id.name,
      "continues the AUTOINCREMENT counter at " + std::to_string(table.autoIncrementStart)));
}

void CheckNames(const DatabasePlan& plan, const PlanOptions& options,
                std::vector<Notice>& notices) {
  // An empty function tells CheckName that the script's code page sets no limit, as in RulesOf.
  const auto fits = options.page.utf8 ? std::function<bool(std::string_view)>() : options.page.fits;
  // Names are judged as the script will write them, so lower-casing comes before both the check
  // and the comparison.
  auto shown = [&](const std::string& name) { return options.lowerCase ? LowerUtf8(name) : name; };
  auto check = [&](const std::string& table, const std::string& column, const std::string& name) {
    // An empty column means the name is a table's, which also switches on the limit for file
    // names.
    const NameFault fault = CheckName(shown(name), fits, column.empty());
    if (fault == NameFault::kNone) return;
    notices.push_back(MakeNotice(Level::kError, table, column,
                                 (column.empty() ? "the table name " : "the column name ") +
                                     DescribeNameFault(fault) + "; MySQL refuses it"));
  };
  // Names as MySQL and the library compare them: ignoring case.
  std::map<std::string, std::string> tables;
  for (const auto& table : plan.tables) {
    check(table.name, "", table.name);
    // When the name is already there, emplace changes nothing and returns the earlier entry, whose
    // original spelling goes into the message. PlanNames has already parted such names unless
    // strict naming kept them all.
    const auto [other, added] = tables.emplace(LowerUtf8(shown(table.name)), table.name);
    if (!added) {
      notices.push_back(
          MakeNotice(Level::kError, table.name, "",
                     "has the same name as table '" + other->second + "' once case is ignored"));
    }
    std::map<std::string, std::string> columns;
    for (const auto& column : table.columns) {
      check(table.name, column.name, column.name);
      const auto [same, fresh] = columns.emplace(LowerUtf8(shown(column.name)), column.name);
      if (!fresh) {
        notices.push_back(MakeNotice(Level::kError, table.name, column.name,
                                     "has the same name as column '" + same->second +
                                         "' once case is ignored, as MySQL compares names"));
      }
    }
    if (options.refuseEngineColumns)
      RefuseColumnsTheEngineLacks(table, plan.engine, plan.charset, notices);
    // Counts the planned columns against the limit of the chosen engine, so the same table may
    // pass with another engine.
    if (static_cast<int>(table.columns.size()) > plan.engine.maxColumns) {
      notices.push_back(MakeNotice(Level::kError, table.name, "",
                                   "has " + std::to_string(table.columns.size()) + " columns; " +
                                       plan.engine.name + " takes at most " +
                                       std::to_string(plan.engine.maxColumns)));
    }
  }
}

// What --where leaves out: a table's own rows, and the parents that rows of
// other tables may then refer to in vain (the script loads them with the
// foreign-key checks off).
void NoteSelectedRows(DatabasePlan& plan, std::vector<Notice>& notices) {
  PlanTablesByName byName(plan);
  for (const TablePlan& table : plan.tables) {
    // The planner only reports here: the filter has already shaped table.rows, which came in with
    // the statistics.
    if (!table.source->rowFilter.empty()) {
      notices.push_back(MakeNotice(Level::kNote, table.name, "",
                                   "--where selects " + std::to_string(table.rows) +
                                       (table.rows == 1 ? " row" : " rows") + " of it"));
    }
    for (const ForeignKeyPlan& key : table.foreignKeys) {
      const TablePlan* parent = byName.Find(key.parentTable);
      if (!parent || parent->source->rowFilter.empty() || parent == &table) continue;
      notices.push_back(
          MakeNotice(Level::kWarning, table.name, "",
                     "foreign key '" + key.name + "' refers to table '" + parent->name +
                         "', whose rows --where selects: its rows may refer to rows left out"));
    }
  }
}

void CheckStatementSizes(const TablePlan& table, std::vector<Notice>& notices) {
  // Three outcomes: up to the default packet size nothing is said, up to the largest packet there
  // is a warning with the option to use, beyond that an error, since no server setting could load
  // the row.
  if (table.maxStatementBytes <= kDefaultMaxPacketBytes) return;
  if (table.maxStatementBytes > kLargestMaxPacketBytes) {
    notices.push_back(MakeNotice(
        Level::kError, table.name, "",
        "row " + std::to_string(table.maxStatementRow) + " needs a statement of " +
            std::to_string(table.maxStatementBytes) +
            " bytes, more than the 1 GiB that max_allowed_packet takes at most: the row cannot "
            "be loaded into MariaDB or MySQL (leave the table out with --exclude, or shorten "
            "its values in the source)"));
    return;
  }
  const int64_t mib = 1024 * 1024;
  // Rounds up to whole MiB and adds one to spare: 20,000,000 bytes are 19.07 MiB, rounded up to
  // 20, so the advice is 21M.
  const int64_t needed = (table.maxStatementBytes + mib - 1) / mib + 1;
  notices.push_back(MakeNotice(
      Level::kWarning, table.name, "",
      "row " + std::to_string(table.maxStatementRow) + " needs a statement of " +
          std::to_string(table.maxStatementBytes) + " bytes, more than the default 16 MiB " +
          "packet: load the script with mariadb --max-allowed-packet=" + std::to_string(needed) +
          "M, on a server whose max_allowed_packet is at least as large"));
}

}  // namespace

// Derives what the script writes after the type, so the column's type and key flags must be final.
// Modifiers, extra and default are built afresh on each call, but the notices are appended again.
void FinishColumn(const std::string& table, ColumnPlan& column, const CharsetInfo& charset,
                  std::vector<Notice>& notices, bool noteChangedDefault) {
  // Must precede PlaceDefault, which is told whether the column takes NULL.
  if (column.inPrimaryKey) column.nullable = false;
  column.modifiers = column.type.Modifiers(charset);
  column.extra = column.autoIncrement ? "AUTO_INCREMENT" : "";
  // A server that warns of an integer's display width gets none.
  const bool integer =
      column.type.kind == MySqlKind::kInteger || column.type.kind == MySqlKind::kBoolean;
  // Clearing the length drops the width from the type's text, so INT(11) would be written INT.
  if (integer && !InfoOf(charset.target).integerDisplayWidth) column.type.length = 0;
  column.defaultValue = PlaceDefault(column.sourceDefault, column.type, column.nullable,
                                     column.autoIncrement, charset.target);
  if (column.type.kind == MySqlKind::kText &&
      column.defaultValue.placement != DefaultPlan::Placement::kNone &&
      !column.defaultValue.isNull) {
    // SQLite stores the default through the column's affinity: a numeric
    // one makes a number of a whole real or of a number's text, a REAL one
    // a real of an integer, which the text column would hold as written.
    using Kind = SqliteDefault::Kind;
    const SqliteDefault& value = column.sourceDefault;
    const Affinity affinity = AffinityOf(column.declaredType);
    const bool numeric = affinity == Affinity::kInteger || affinity == Affinity::kNumeric;
    // A text counts as a number when SQLite's number reader accepts it. For example, DEFAULT '007'
    // on an INTEGER column is stored by SQLite as 7, whereas the text column would hold 007.
    const bool numberText =
        value.kind == Kind::kText && ReadSqliteNumber(value.value, false).kind != Kind::kNone;
    const bool changes =
        ((numeric || affinity == Affinity::kReal) && numberText) ||
        (numeric && value.kind == Kind::kReal && std::trunc(value.real) == value.real &&
         value.real > -9.2233720368547758e18 && value.real < 9.2233720368547758e18) ||
        (affinity == Affinity::kReal && value.kind == Kind::kInteger);
    if (changes) {
      // Starting from an empty plan clears the placement and the value, so nothing of the default
      // reaches the script; only the reason is kept, for the warning below.
      column.defaultValue = DefaultPlan();
      column.defaultValue.dropped = "default " + value.value +
                                    " dropped: the column's affinity makes another value of it in "
                                    "SQLite than the text the column would hold";
    }
  }
  if (!column.defaultValue.dropped.empty()) {
    notices.push_back(MakeNotice(Level::kWarning, table, column.name, column.defaultValue.dropped));
  }
  // The flag silences only the note about a changed form; a dropped default is reported in any
  // case.
  if (noteChangedDefault && !column.defaultValue.changed.empty()) {
    notices.push_back(MakeNotice(Level::kNote, table, column.name, column.defaultValue.changed));
  }
  // Stands after the affinity test, which may have cleared the default. MakeField writes extra as
  // it is and does not look at this placement again.
  if (column.defaultValue.placement == DefaultPlan::Placement::kExtra) {
    column.extra += (column.extra.empty() ? "" : " ") + column.defaultValue.value;
  }
}

void RefuseColumnsTheEngineLacks(const TablePlan& table, const EngineInfo& engine,
                                 const CharsetInfo& charset, std::vector<Notice>& notices) {
  // Applies to engines that keep their rows in memory, within heapBytes. It is only a warning,
  // because the limit can be raised for the session. 100,000 rows of 300 bytes are 30,000,000
  // bytes, reported as up to 29 MiB.
  if (engine.heapBytes > 0 && table.rows > 0) {
    int64_t rowBytes = 0;
    for (const auto& column : table.columns) rowBytes += RowBytes(column.type, charset);
    if (rowBytes * table.rows > engine.heapBytes) {
      notices.push_back(MakeNotice(
          Level::kWarning, table.name, "",
          "its " + std::to_string(table.rows) + " rows take up to " +
              std::to_string(rowBytes * table.rows / (1024 * 1024) + 1) + " MiB in " + engine.name +
              ", more than the " + std::to_string(engine.heapBytes >> 20) +
              " MiB of a default max_heap_table_size: set it higher in the loading session"));
    }
  }
  // An engine with long columns has nothing more to refuse.
  if (engine.takesLobs) return;
  for (const auto& column : table.columns) {
    // Each long column gets its own error. The hint about --text-type is added only for texts,
    // since that option does not help a binary column.
    if (!column.type.IsLong()) continue;
    const bool text = column.type.kind == MySqlKind::kText;
    notices.push_back(
        MakeNotice(Level::kError, table.name, column.name,
                   "needs " + column.type.TypeText() + ", and " + engine.name +
                       " keeps no TEXT or BLOB column; choose another engine" +
                       (text ? ", or a --text-type VARCHAR(n) that holds its texts" : "")));
  }
}

// The numbers are stored in ForeignKeyPlan and handed unchanged to the library, and
// PlanForeignKeys tests for 3. Case is ignored, and an unknown word counts as NO ACTION.
int ForeignAction(const std::string& sqliteAction) {
  static const struct {
    std::string_view word;
    int action;
  } kActions[] = {
      {"NO ACTION", 0}, {"RESTRICT", 1}, {"CASCADE", 2}, {"SET NULL", 3}, {"SET DEFAULT", 4},
  };
  for (const auto& row : kActions) {
    if (EqualsNoCaseUtf8(row.word, sqliteAction)) return row.action;
  }
  return 0;
}

// Looks among the planned names, not SQLite's. The parent columns of a ForeignKeyPlan were copied
// from there, so the exact comparison finds them.
int TablePlan::FindColumn(const std::string& columnName) const {
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == columnName) return static_cast<int>(i);
  }
  return -1;
}

// Sees only the notices in this plan; those that CheckDescriptions returns are a separate list.
bool DatabasePlan::HasErrors() const {
  return std::any_of(notices.begin(), notices.end(),
                     [](const Notice& n) { return n.level == Level::kError; });
}

// Walks the list on each call and returns the first match. The pointer is good only as long as the
// table list keeps its size.
TablePlan* DatabasePlan::FindTable(const std::string& tableName) {
  for (auto& table : tables) {
    if (EqualsNoCaseUtf8(table.name, tableName)) return &table;
  }
  return nullptr;
}

// The index is built by the first call, which makes this unsuited to calls from several threads at
// once. Both sides are folded in the same way, so a lookup agrees with FindTable.
TablePlan* PlanTablesByName::Find(const std::string& name) {
  // Folded as EqualsNoCaseUtf8 compares: each UTF-16 unit by ToLowerChar.
  if (!m_made) {
    m_tables.reserve(m_plan.tables.size());
    for (auto& table : m_plan.tables) {
      m_tables.emplace(zv::ToLower(zv::Utf8ToUtf16(table.name)), &table);  // the first stays
    }
    m_made = true;
  }
  const auto found = m_tables.find(zv::ToLower(zv::Utf8ToUtf16(name)));
  return found == m_tables.end() ? nullptr : found->second;
}

// Runs in stages, each needing the one before: each table on its own, then foreign keys and names
// across tables, then the rounds that settle key types, and last the texts and checks that read
// the final types.
DatabasePlan PlanDatabase(const std::vector<const SqliteTable*>& tables,
                          const std::vector<TableStats>& stats, const PlanOptions& options) {
  DatabasePlan plan;
  plan.target = options.target;
  plan.charset = LookupCharset(options.charset, options.target);
  plan.engine = LookupEngine(options.engine, options.target);
  std::vector<Notice>& notices = plan.notices;

  std::vector<std::string> sourceNames;
  for (const SqliteTable* table : tables) sourceNames.push_back(table->name);
  std::vector<std::string> whys;
  // All table names are settled before the threads start, as each depends on the others. The last
  // argument applies the limit on file names.
  const std::vector<std::string> names = PlannedNames(sourceNames, "table_", options, whys, true);
  // Each table's columns, indexes and counter are its own: many tables are
  // planned on a few threads at once, each with its notices. The source is
  // asked on one thread at a time.
  PlanOptions own = options;
  std::mutex asking;
  if (options.textsFit) {
    // The wrapper replaces the caller's function for the threads only; it lives as long as the
    // locals it refers to, that is, until this function returns.
    own.textsFit = [&](const SqliteTable& table, int column, const std::string& set) {
      const std::lock_guard<std::mutex> lock(asking);
      return options.textsFit(table, column, set);
    };
  }
  // Sized once, before any reference is taken: the threads each fill their own element, and later
  // steps keep pointers into the list.
  plan.tables.resize(tables.size());
  std::vector<std::vector<Notice>> found(tables.size());
  const TableStats empty;
  ForEachTable(tables.size(), [&](size_t t) {
    TablePlan& table = plan.tables[t];
    table.name = names[t];
    if (!whys[t].empty()) found[t].push_back(MakeNotice(Level::kWarning, table.name, "", whys[t]));
    table.source = tables[t];
    // A table beyond the end of the statistics is planned as an empty one.
    const TableStats& tableStats = t < stats.size() ? stats[t] : empty;
    table.rows = tableStats.rows;
    table.maxStatementBytes = tableStats.maxStatementBytes;
    table.maxStatementRow = tableStats.maxStatementRow;
    table.statementBytes = tableStats.statementBytes;
    PlanColumns(table, tableStats, plan.charset, own, found[t]);
    PlanIndexes(table, found[t]);
    PlanCounter(table, found[t]);
  });
  // Notices are joined in table order, so the summary reads the same however the threads ran.
  for (std::vector<Notice>& told : found) {
    for (Notice& notice : told) notices.push_back(std::move(notice));
  }
  PlanForeignKeys(plan, notices);
  // Named this early because later notices quote the names of keys, the one in NoteSelectedRows
  // for instance.
  NameKeys(plan, options, &notices);
  NoteSelectedRows(plan, notices);
  for (auto& table : plan.tables) PlanCollationsAndKeys(table, options, notices);

  // Key lengths and foreign-key types depend on each other; a few rounds
  // settle them (each change only moves a type one way).
  std::vector<Notice> errors;
  const ReferencingKeys referencing = KeysByParent(plan);
  // Ends at the first round that changes nothing, or after eight. Errors are gathered anew each
  // round, so a problem that a later round settles is not reported; the notices of all rounds add
  // up.
  for (int round = 0; round < 8; ++round) {
    errors.clear();
    MarkKeyRoles(plan);
    bool changed = false;
    for (size_t t = 0; t < plan.tables.size(); ++t) {
      // The call stands left of || so that it runs for each table; the other way round, the first
      // change would skip the rest of the tables.
      changed = FitUniqueKeys(plan.tables[t], plan, referencing[t], notices, errors) || changed;
    }
    changed = UnifyForeignKeys(plan, notices) || changed;
    if (!changed) break;
  }
  notices.insert(notices.end(), errors.begin(), errors.end());
  FitForeignKeysToParentKeys(plan, notices);
  AddParentIndexes(plan, notices);
  // Names the indexes that have none yet. No notices this time: renamed source names were reported
  // by the first run.
  NameKeys(plan, options, nullptr);
  // FinishColumn reads inPrimaryKey, so the flags are renewed after the last step that deals with
  // keys across tables.
  MarkKeyRoles(plan);

  for (auto& table : plan.tables) {
    FitRowSize(table, plan, notices);
    FitPlainIndexes(table, plan, notices);
    // Comes after the two Fit steps of its table: it turns the type into text, and a type changed
    // later would leave modifiers and default behind.
    for (auto& column : table.columns) FinishColumn(table.name, column, plan.charset, notices);
    CheckStatementSizes(table, notices);
  }
  CheckNames(plan, options, notices);
  return plan;
}

}  // namespace zvdump
