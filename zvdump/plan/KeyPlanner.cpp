// Key lengths, shared foreign-key types and row sizes of the plan.
#include "zvdump/plan/KeyPlanner.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/ZVString.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// The longest value a key column must hold whole: characters for text, bytes
// for binary.
int64_t NeedLength(const ColumnPlan& column) {
  const int64_t need =
      column.type.kind == MySqlKind::kBinary ? column.stats.MaxBytes() : column.stats.MaxChars();
  // An empty column, or one of empty strings only, still counts as 1, so the lengths built from
  // this result never drop to zero.
  return std::max<int64_t>(need, 1);
}

// Bytes that one unit of a column's length takes: a text length counts characters, so it is
// multiplied by the charset's bytes per character, while other kinds count 1. Dividing a byte
// budget by this gives a length, and multiplying a length by it gives bytes.
int64_t UnitBytes(const MySqlType& type, const CharsetInfo& charset) {
  return type.kind == MySqlKind::kText ? CharBytes(type, charset) : 1;
}

// Starts from a fresh type, so the old length is dropped and only kind, charset and collation
// carry over. Call it with string types only: whatever is not binary gets the LONGTEXT keyword.
MySqlType LongOf(const MySqlType& type) {
  MySqlType wide;
  wide.kind = type.kind;
  wide.keyword = type.kind == MySqlKind::kBinary ? "LONGBLOB" : "LONGTEXT";
  wide.charset = type.charset;
  wide.collation = type.collation;
  return wide;
}

// Columns that must be indexed whole. Membership in a plain index does not count, as
// FitPlainIndexes can give such a column a prefix instead. It reads the flags on the column, not
// the table's indexes, so code that changes a key's role has to keep the flags in step.
bool IsWholeKeyColumn(const ColumnPlan& column) {
  return column.inPrimaryKey || column.inUniqueKey || column.inForeignKey;
}

// Each entry must be a real column position; the -1 that FindColumn gives for an unknown name has
// to be sorted out before the call.
int64_t KeyCost(const TablePlan& table, const std::vector<int>& columns, const CharsetInfo& cs) {
  int64_t cost = 0;
  for (int c : columns) cost += KeyBytes(table.columns[c].type, cs);
  return cost;
}

std::vector<int> PartColumns(const IndexPlan& index) {
  std::vector<int> columns;
  for (const auto& part : index.parts) columns.push_back(part.column);
  return columns;
}

std::string KeyName(const IndexPlan& index) {
  if (index.primary) return "the primary key";
  return "key '" + index.name + "'";
}

bool IsIntegerLike(const MySqlType& type) {
  return type.kind == MySqlKind::kInteger || type.kind == MySqlKind::kBoolean;
}

// Whether InnoDB takes the two types as the two ends of a foreign key.
bool Matches(const MySqlType& a, const MySqlType& b) {
  // A boolean and an integer are compared by keyword and sign, not by kind, since InnoDB wants
  // fixed-size integer ends of equal size and sign.
  if (IsIntegerLike(a) && IsIntegerLike(b)) {
    return a.keyword == b.keyword && a.isUnsigned == b.isUnsigned;
  }
  if (a.kind != b.kind) return false;
  if (a.kind == MySqlKind::kDecimal) return a.length == b.length && a.scale == b.scale;
  // Lengths are left out on purpose: InnoDB lets the two ends of a string key differ in length,
  // but not in charset or collation. That is why FitUniqueKeys can shorten one end without making
  // the pair mismatch here.
  if (a.kind == MySqlKind::kText) return a.charset == b.charset && a.collation == b.collation;
  return true;
}

// Also true for a column that holds no texts at all, as zero texts equal zero integer texts.
// Stored integers are not looked at because they do no harm to an integer type.
bool HoldsOnlyIntegerTexts(const ColumnStats& stats) {
  return stats.reals + stats.blobs + stats.invalidTexts == 0 && stats.texts == stats.integerTexts;
}

// The length a string type shared with another column needs.
int64_t SharedStringLength(const ColumnPlan& column) {
  // A column that already has a length keeps it, so sharing a type does not cut what was planned.
  // A long string or a non-string has no usable length and falls back to its longest stored value.
  if (column.type.IsString() && !column.type.IsLong()) return column.type.length;
  return NeedLength(column);
}

// A type both ends of a foreign key can have, holding the values of both.
MySqlType SharedType(const ColumnPlan& a, const ColumnPlan& b) {
  MySqlType shared;
  if (IsIntegerLike(a.type) && IsIntegerLike(b.type)) {
    // The charset plays no part in the size of an integer, so a default one will do. On a tie the
    // first column's type is taken.
    const MySqlType& wider =
        KeyBytes(a.type, CharsetInfo()) >= KeyBytes(b.type, CharsetInfo()) ? a.type : b.type;
    shared.kind = MySqlKind::kInteger;
    // Neither sign's range covers the other's at the same size. SQLite integers are signed 64-bit
    // numbers, so a signed BIGINT holds the values of both ends.
    if (a.type.isUnsigned != b.type.isUnsigned) {
      shared.keyword = "BIGINT";
    } else {
      shared.keyword = wider.keyword;
      shared.isUnsigned = wider.isUnsigned;
    }
    return shared;
  }
  if (a.type.kind == MySqlKind::kDecimal && b.type.kind == MySqlKind::kDecimal) {
    // The digits before and after the point are widened separately, so neither end loses any.
    // DECIMAL(10,2) and DECIMAL(8,4) have 8 and 4 digits before the point; with scale 4 the shared
    // type is DECIMAL(12,4).
    const int scale = std::max(a.type.scale, b.type.scale);
    const int digits = std::max(a.type.length - a.type.scale, b.type.length - b.type.scale);
    if (digits + scale <= kMaxDecimalPrecision) {
      shared.kind = MySqlKind::kDecimal;
      shared.keyword = "DECIMAL";
      shared.length = digits + scale;
      shared.scale = scale;
    } else {
      // No DECIMAL has enough digits for both ends, so both become DOUBLE, at the price of exact
      // decimal values.
      shared.kind = MySqlKind::kDouble;
      shared.keyword = "DOUBLE";
    }
    return shared;
  }
  const bool aInt = IsIntegerLike(a.type);
  const bool bInt = IsIntegerLike(b.type);
  const auto integerTexts = [](const ColumnPlan& c) {
    // The stringForAKey test leaves out columns that UnifyForeignKeys itself turned into strings.
    // Without it, one key could make a column a string and another turn it back into an integer,
    // and repeated passes would never settle.
    return c.type.kind == MySqlKind::kText && !c.stringForAKey && HoldsOnlyIntegerTexts(c.stats);
  };
  if ((aInt && integerTexts(b)) || (bInt && integerTexts(a))) {
    shared.kind = MySqlKind::kInteger;
    shared.keyword = "BIGINT";
    return shared;
  }
  // One blob or invalid text on either side is enough to make both ends binary, even if both are
  // declared as text, because a text type could not store those bytes.
  const bool binary =
      a.type.kind == MySqlKind::kBinary || b.type.kind == MySqlKind::kBinary ||
      a.stats.blobs + a.stats.invalidTexts + b.stats.blobs + b.stats.invalidTexts > 0;
  MySqlType base;
  base.kind = binary ? MySqlKind::kBinary : MySqlKind::kText;
  if (!binary && (!a.type.charset.empty() || !b.type.charset.empty())) base.charset = "utf8mb4";
  // Differing collations are dropped, not chosen between; both ends then get the same empty one,
  // which is what Matches needs.
  if (!binary && a.type.collation == b.type.collation) base.collation = a.type.collation;
  return KeyString(base, std::max(SharedStringLength(a), SharedStringLength(b)));
}

// The widest a TEXT or BLOB column `c` may be in the keys it is in: each key's
// room under the engine's limit, less its columns of fixed size, shared
// evenly by its columns that have no length yet; the narrowest of them.
int64_t KeyRoom(const TablePlan& table, int c, const DatabasePlan& plan,
                const std::vector<const ForeignKeyPlan*>& referencing) {
  const CharsetInfo& cs = plan.charset;
  const int64_t budget = plan.engine.maxKeyBytes;
  // Starts from the room the column would have alone in a key. The result is in the column's own
  // unit, characters for text and bytes for binary, and each key below can only lower it.
  int64_t room = budget / UnitBytes(table.columns[c].type, cs);
  auto share = [&](const std::vector<int>& columns) {
    if (std::find(columns.begin(), columns.end(), c) == columns.end()) return;
    int64_t fixed = 0;
    int64_t open = 0;
    for (int other : columns) {
      const MySqlType& type = table.columns[other].type;
      if (type.IsString() && type.IsLong()) {
        ++open;
      } else {
        fixed += KeyBytes(type, cs);
      }
    }
    // With a budget of 3072 bytes, 72 of them taken by fixed columns, and two open text columns at
    // 4 bytes a character, each gets 3000 / 2 = 1500 bytes, or 375 characters. The floor of 1
    // covers a key in which no column is open, which happens when the column asked about already
    // has a length.
    const int64_t bytes = std::max<int64_t>(budget - fixed, 0) / std::max<int64_t>(open, 1);
    room = std::min(room, bytes / UnitBytes(table.columns[c].type, cs));
  };
  for (const auto& index : table.indexes) {
    // Plain indexes set no bound here, since they can index a prefix of the column.
    if (index.primary || index.unique) share(PartColumns(index));
  }
  for (const auto& key : table.foreignKeys) share(key.columns);
  for (const ForeignKeyPlan* key : referencing) {
    if (key->parentTable != table.name) continue;
    std::vector<int> columns;
    for (const auto& name : key->parentColumns) columns.push_back(table.FindColumn(name));
    share(columns);
  }
  // A key limit may leave more room than a table row has, so the row size caps the result as well.
  return std::min<int64_t>(room, (kMaxRowBytes - 3) / UnitBytes(table.columns[c].type, cs));
}

}  // namespace

// The result is indexed like plan.tables and holds pointers into the tables' foreignKeys vectors.
// Adding or erasing tables or foreign keys, as FitForeignKeysToParentKeys does, leaves those
// pointers dangling, so build it again after such a step.
ReferencingKeys KeysByParent(const DatabasePlan& plan) {
  ReferencingKeys referencing(plan.tables.size());
  // Names folded as EqualsNoCase compares them.
  std::unordered_map<std::u16string, std::vector<size_t>> positions;
  for (size_t t = 0; t < plan.tables.size(); ++t) {
    positions[zv::ToLower(zv::Utf8ToUtf16(plan.tables[t].name))].push_back(t);
  }
  for (const auto& child : plan.tables) {
    for (const auto& key : child.foreignKeys) {
      const auto parents = positions.find(zv::ToLower(zv::Utf8ToUtf16(key.parentTable)));
      // A foreign key to a table outside the plan appears in no list.
      if (parents == positions.end()) continue;
      for (size_t t : parents->second) referencing[t].push_back(&key);
    }
  }
  return referencing;
}

// Works from the mildest change to the harshest: long key columns first get a length, then keys
// that are too wide are shortened, and only then does a key lose its role or become an error.
// Returns true if a column type or a key's role changed; an error alone does not count as a
// change.
bool FitUniqueKeys(TablePlan& table, const DatabasePlan& plan,
                   const std::vector<const ForeignKeyPlan*>& referencing,
                   std::vector<Notice>& notes, std::vector<Notice>& errors) {
  const CharsetInfo& cs = plan.charset;
  const int64_t budget = plan.engine.maxKeyBytes;
  bool changed = false;
  auto setType = [&](int c, const MySqlType& type, const std::string& why) {
    // Setting the type a column already has is not a change, so a repeated call on a settled table
    // adds no note from here and does not report a change.
    if (table.columns[c].type == type) return;
    table.columns[c].type = type;
    changed = true;
    notes.push_back(ColumnNotice(table, c, "made " + type.TypeText() + " " + why));
  };
  // Shortens the string columns of `columns` to their longest values.
  // Shortens the string columns of `columns` so that the key fits: first to
  // an even share of the room the other columns leave (never below their
  // longest values), then, if that is not enough, to their longest values.
  auto shrink = [&](const std::vector<int>& columns, const std::string& why) {
    int64_t fixed = 0;
    int64_t strings = 0;
    for (int c : columns) {
      const MySqlType& type = table.columns[c].type;
      if (type.IsString() && !type.IsLong()) {
        ++strings;
      } else {
        fixed += KeyBytes(type, cs);
      }
    }
    // Two VARCHAR(500) columns at 4 bytes a character need 4000 bytes. With a budget of 3072 each
    // gets 1536 bytes, so both become 384 characters long if their longest values are no longer
    // than that.
    const int64_t share = std::max<int64_t>(budget - fixed, 0) / std::max<int64_t>(strings, 1);
    for (int c : columns) {
      const ColumnPlan& column = table.columns[c];
      if (!column.type.IsString() || column.type.IsLong()) continue;
      const int64_t length = std::max(NeedLength(column), share / UnitBytes(column.type, cs));
      // Only ever shortens: a column already below its share keeps its length.
      if (column.type.length > length) setType(c, KeyString(column.type, length), why);
    }
    // The even share fails when a column's longest value is above it. If one of two 4-byte text
    // columns needs 450 characters and the other is set to 384, they take 3336 bytes of 3072;
    // cutting the second to a longest value of 100 brings that to 2200.
    if (KeyCost(table, columns, cs) <= budget) return;
    for (int c : columns) {
      const ColumnPlan& column = table.columns[c];
      if (column.type.IsString() && !column.type.IsLong() &&
          column.type.length > NeedLength(column)) {
        setType(c, KeyString(column.type, NeedLength(column)), why);
      }
    }
  };

  for (size_t c = 0; c < table.columns.size(); ++c) {
    const ColumnPlan& column = table.columns[c];
    if (!IsWholeKeyColumn(column) || !column.type.IsString()) continue;
    if (!column.type.IsLong() && KeyBytes(column.type, cs) <= budget) continue;
    // If even the longest stored value is over the limit, no length can help, so the column keeps
    // its type and the loop over the keys decides what becomes of the key.
    if (NeedLength(column) * UnitBytes(column.type, cs) <= budget) {
      // Room for the values to come, not only for those stored.
      const int64_t room =
          std::max(NeedLength(column), KeyRoom(table, static_cast<int>(c), plan, referencing));
      setType(static_cast<int>(c), KeyString(column.type, room), "so that it can be a key column");
    }
  }

  for (auto& index : table.indexes) {
    if (!index.primary && !index.unique) continue;
    const std::vector<int> columns = PartColumns(index);
    if (KeyCost(table, columns, cs) <= budget) continue;
    shrink(columns, "so that " + KeyName(index) + " fits MySQL's key length");
    const int64_t cost = KeyCost(table, columns, cs);
    if (cost <= budget) continue;
    // The fallbacks below either give up the key's uniqueness or make its columns long, and a
    // foreign key can live with neither, so such a key is reported as an error and left as it is.
    const bool needed = std::any_of(columns.begin(), columns.end(),
                                    [&](int c) { return table.columns[c].inForeignKey; });
    if (needed) {
      errors.push_back(ColumnNotice(table, -1,
                                    KeyName(index) + " needs " + std::to_string(cost) +
                                        " bytes, more than the " + std::to_string(budget) + " of " +
                                        plan.engine.name + ", and a foreign key uses it",
                                    Notice::Level::kError));
      continue;
    }
    if (!plan.engine.hashUniqueKeys) {
      // Counted from the longest values, not from the planned types, so that a column still typed
      // as TEXT or BLOB enters the message with what its data really needs.
      int64_t need = 0;
      for (int c : columns) {
        const ColumnPlan& column = table.columns[c];
        need += column.type.IsString() ? NeedLength(column) * UnitBytes(column.type, cs)
                                       : KeyBytes(column.type, cs);
      }
      notes.push_back(ColumnNotice(table, -1,
                                   KeyName(index) + " needs " + std::to_string(need) +
                                       " bytes for its longest values, more than the " +
                                       std::to_string(budget) + " of " + plan.engine.name +
                                       ", and this server has no unique key over longer values; "
                                       "kept as a plain index",
                                   Notice::Level::kWarning));
      // As a plain index it can be cut to prefixes by FitPlainIndexes, but the server no longer
      // rejects duplicates.
      index.primary = false;
      index.unique = false;
      changed = true;
      continue;
    }
    // A primary key cannot be enforced through a hash, but a unique key can, so the primary key
    // changes its role first.
    if (index.primary) {
      index.primary = false;
      index.unique = true;
      changed = true;
      notes.push_back(ColumnNotice(
          table, -1, "the primary key is too long for a MySQL key; kept as a unique key",
          Notice::Level::kWarning));
      // Has to come before the loop below, which would otherwise take these columns for members of
      // a primary key and report an error for each string among them.
      for (int c : columns) table.columns[c].inPrimaryKey = false;
    }
    for (int c : columns) {
      ColumnPlan& column = table.columns[c];
      if (!column.type.IsString() || column.type.IsLong()) continue;
      // Reached when a unique key shares a column with a primary key that is still in place. The
      // primary key needs that column with a length, so it cannot become LONGTEXT or LONGBLOB for
      // the hash.
      if (column.inPrimaryKey) {
        errors.push_back(
            ColumnNotice(table, c, "is in the primary key and in a unique key too long for MySQL",
                         Notice::Level::kError));
        continue;
      }
      setType(c, LongOf(column.type),
              "so that MariaDB enforces " + KeyName(index) + " through a hash");
    }
  }

  // A foreign key has no weaker form to fall back on: it fits after shortening or it is an error.
  for (const auto& key : table.foreignKeys) {
    if (KeyCost(table, key.columns, cs) <= budget) continue;
    shrink(key.columns, "so that foreign key '" + key.name + "' fits MySQL's key length");
    const int64_t cost = KeyCost(table, key.columns, cs);
    if (cost > budget) {
      errors.push_back(ColumnNotice(table, -1,
                                    "the foreign key to '" + key.parentTable + "' needs " +
                                        std::to_string(cost) + " bytes of key, more than the " +
                                        std::to_string(budget) + " of " + plan.engine.name,
                                    Notice::Level::kError));
    }
  }

  // The columns other tables' foreign keys reference need an index over them
  // whole (a prefix cannot back a foreign key), so they fit the limit too.
  for (const ForeignKeyPlan* key : referencing) {
    std::vector<int> columns;
    for (const auto& name : key->parentColumns) columns.push_back(table.FindColumn(name));
    // A referenced name with no column here gives -1, which would index outside table.columns in
    // KeyCost.
    if (std::find(columns.begin(), columns.end(), -1) != columns.end()) continue;
    if (KeyCost(table, columns, cs) <= budget) continue;
    shrink(columns,
           "so that the columns foreign key '" + key->name + "' references fit MySQL's key length");
  }
  return changed;
}

// One pass in table order. A later key may change a column that an earlier key had already
// matched: if A references B and both are INT, and B also references a BIGINT in C, B is widened
// after the pair A and B was checked. So a result of true calls for another pass, and only false
// means that the pairs found in the plan match.
bool UnifyForeignKeys(DatabasePlan& plan, std::vector<Notice>& notes) {
  PlanTablesByName byName(plan);
  bool changed = false;
  for (auto& table : plan.tables) {
    for (const auto& key : table.foreignKeys) {
      TablePlan* parent = byName.Find(key.parentTable);
      if (!parent) continue;
      for (size_t i = 0; i < key.columns.size(); ++i) {
        const int c = key.columns[i];
        const int p = parent->FindColumn(key.parentColumns[i]);
        if (p < 0) continue;
        ColumnPlan& child = table.columns[c];
        ColumnPlan& referenced = parent->columns[p];
        if (Matches(child.type, referenced.type)) continue;
        // Computed as a value before either end is touched, since the loop below overwrites both
        // types it is derived from.
        const MySqlType shared = SharedType(child, referenced);
        const std::string why = "to match the foreign key from '" + table.name + "'.'" +
                                child.name + "' to '" + parent->name + "'.'" + referenced.name +
                                "'";
        // Visits both ends, but changes and notes only the one whose type differs from the shared
        // type.
        for (auto [owner, column, position] :
             {std::tuple{&table, &child, c}, std::tuple{parent, &referenced, p}}) {
          if (column->type == shared) continue;
          // Must run before the type is replaced, as it asks whether the column was a string until
          // now.
          if (shared.IsString() && !column->type.IsString()) column->stringForAKey = true;
          column->type = shared;
          notes.push_back(ColumnNotice(*owner, position, "made " + shared.TypeText() + " " + why));
          // MySQL has no AUTO_INCREMENT on string or decimal columns, so the attribute goes when
          // the key forces such a type.
          if (column->autoIncrement && !IsIntegerLike(shared)) {
            column->autoIncrement = false;
            notes.push_back(ColumnNotice(*owner, position, "is no longer AUTO_INCREMENT " + why,
                                         Notice::Level::kWarning));
          }
        }
        changed = true;
      }
    }
  }
  return changed;
}

// InnoDB needs the referenced columns to lead some index of the parent, whole and in the same
// order. A new index is added to the parent at once, so a second foreign key to the same columns
// finds it and adds no duplicate.
void AddParentIndexes(DatabasePlan& plan, std::vector<Notice>& notes) {
  PlanTablesByName byName(plan);
  for (const auto& table : plan.tables) {
    for (const auto& key : table.foreignKeys) {
      TablePlan* parent = byName.Find(key.parentTable);
      if (!parent) continue;
      std::vector<int> columns;
      for (const auto& name : key.parentColumns) columns.push_back(parent->FindColumn(name));
      if (std::find(columns.begin(), columns.end(), -1) != columns.end()) continue;
      const bool covered =
          std::any_of(parent->indexes.begin(), parent->indexes.end(), [&](const IndexPlan& index) {
            // An index on (a, b, c) covers a reference to (a, b), but not one to (b, a) or (b, c).
            // A subPart other than 0 means a prefix, which cannot back a foreign key.
            if (index.parts.size() < columns.size()) return false;
            for (size_t i = 0; i < columns.size(); ++i) {
              if (index.parts[i].column != columns[i] || index.parts[i].subPart != 0) return false;
            }
            return true;
          });
      if (covered) continue;
      IndexPlan index;
      for (int c : columns) index.parts.push_back(IndexPartPlan{c, false, 0});
      parent->indexes.push_back(index);
      notes.push_back(ColumnNotice(*parent, -1,
                                   "gets an index on the columns that '" + table.name +
                                       "' references, as InnoDB needs one"));
    }
  }
}

// Does nothing unless the target server insists that foreign keys reference a primary or unique
// key. Otherwise it drops the keys without such a match and reorders the others to the column
// order of the matching key. Run it after the step that may demote unique keys, or it will match
// against keys that do not last.
void FitForeignKeysToParentKeys(DatabasePlan& plan, std::vector<Notice>& notes) {
  if (!InfoOf(plan.target).foreignKeysToUniqueKeys) return;
  PlanTablesByName byName(plan);
  for (auto& table : plan.tables) {
    // k moves on only when a key is kept; after an erase the next key has slid into the same
    // position.
    for (size_t k = 0; k < table.foreignKeys.size();) {
      ForeignKeyPlan& key = table.foreignKeys[k];
      const TablePlan* parent = byName.Find(key.parentTable);
      std::vector<int> columns;
      if (parent) {
        for (const auto& name : key.parentColumns) columns.push_back(parent->FindColumn(name));
      }
      // The unique key over exactly these columns, in any order.
      const IndexPlan* match = nullptr;
      static const std::vector<IndexPlan> kNone;
      // With no parent in the plan the loop runs over an empty list, so the key ends up without a
      // match and is dropped.
      for (const auto& index : parent ? parent->indexes : kNone) {
        if ((!index.primary && !index.unique) || index.parts.size() != columns.size()) continue;
        const bool same = std::all_of(index.parts.begin(), index.parts.end(), [&](const auto& p) {
          // With equal sizes, finding each part exactly once among the columns makes the two lists
          // the same set. A column referenced twice counts 2 and fails, and so does a -1 for an
          // unknown name, which no part equals.
          return p.subPart == 0 && std::count(columns.begin(), columns.end(), p.column) == 1;
        });
        if (same) {
          match = &index;
          break;
        }
      }
      if (!match) {
        // The note is built before the erase because key refers to the element that is about to
        // go.
        notes.push_back(ColumnNotice(table, -1,
                                     "the foreign key to '" + key.parentTable +
                                         "' is dropped: its columns are no primary "
                                         "or unique key there, which " +
                                         std::string(InfoOf(plan.target).server) +
                                         " needs (SQLite refuses to use such a key too)",
                                     Notice::Level::kWarning));
        table.foreignKeys.erase(table.foreignKeys.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      // Filled in a copy, since reordering in place would overwrite entries still to be read.
      // Child and parent columns move together: (x, y) referencing (b, a), matched by a unique key
      // on (a, b), becomes (y, x) referencing (a, b).
      ForeignKeyPlan ordered = key;
      for (size_t i = 0; i < match->parts.size(); ++i) {
        const size_t from = static_cast<size_t>(
            std::find(columns.begin(), columns.end(), match->parts[i].column) - columns.begin());
        ordered.columns[i] = key.columns[from];
        ordered.parentColumns[i] = key.parentColumns[from];
      }
      key = std::move(ordered);
      ++k;
    }
  }
}

// Greedy: each round measures the row again and changes the one column that saves most, until the
// row fits or nothing more can be saved. The failure goes into notes with level kError, not into a
// separate list, so the caller has to look at the levels.
void FitRowSize(TablePlan& table, const DatabasePlan& plan, std::vector<Notice>& notes) {
  const CharsetInfo& cs = plan.charset;
  // A column is changed at most once, either made long or cut to its longest value, so one round
  // per column is enough, and the extra round checks the result of the last change.
  for (size_t round = 0; round <= table.columns.size(); ++round) {
    int64_t rowBytes = 0;
    int64_t inlineBytes = 0;
    int nullable = 0;
    for (const auto& column : table.columns) {
      rowBytes += RowBytes(column.type, cs);
      inlineBytes += InlineBytes(column.type, cs);
      nullable += column.nullable;
    }
    // One bit for each nullable column, rounded up to whole bytes: 9 nullable columns take (9 + 7)
    // / 8 = 2 bytes.
    rowBytes += (nullable + 7) / 8;
    inlineBytes += (nullable + 7) / 8;
    const bool overRow = rowBytes > kMaxRowBytes;
    const bool overInline =
        plan.engine.innodbRowLimit && inlineBytes > InfoOf(plan.target).maxInnodbInlineBytes;
    if (!overRow && !overInline) return;

    int best = -1;
    int64_t bestSaving = 0;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      const ColumnPlan& column = table.columns[c];
      // A key column cannot become LONGTEXT or LONGBLOB here, as its key needs it whole.
      if (!column.type.IsString() || column.type.IsLong() || IsWholeKeyColumn(column)) continue;
      const MySqlType wide = LongOf(column.type);
      // Savings are measured against the limit that is exceeded; if both are, the full row size is
      // dealt with first and the inline size in a later round.
      const int64_t saving = overRow ? RowBytes(column.type, cs) - RowBytes(wide, cs)
                                     : InlineBytes(column.type, cs) - InlineBytes(wide, cs);
      // Strictly greater, so a change that saves nothing is never chosen and the first column wins
      // a tie.
      if (saving > bestSaving) {
        best = static_cast<int>(c);
        bestSaving = saving;
      }
    }
    // Tried only when no column outside the keys can save anything, since it costs the key columns
    // their room for longer values to come.
    if (best < 0 && overRow) {
      // Key columns give back the room they were given beyond their values.
      for (size_t c = 0; c < table.columns.size(); ++c) {
        const ColumnPlan& column = table.columns[c];
        if (!column.type.IsString() || column.type.IsLong() || !IsWholeKeyColumn(column) ||
            column.type.length <= NeedLength(column)) {
          continue;
        }
        const int64_t saving =
            RowBytes(column.type, cs) - RowBytes(KeyString(column.type, NeedLength(column)), cs);
        if (saving > bestSaving) {
          best = static_cast<int>(c);
          bestSaving = saving;
        }
      }
      if (best >= 0) {
        ColumnPlan& column = table.columns[best];
        column.type = KeyString(column.type, NeedLength(column));
        notes.push_back(ColumnNotice(
            table, best,
            "made " + column.type.TypeText() + " so that the row fits MySQL's row size limit"));
        continue;
      }
    }
    if (best < 0) {
      notes.push_back(ColumnNotice(table, -1,
                                   "a row needs " +
                                       std::to_string(overRow ? rowBytes : inlineBytes) +
                                       " bytes, more than MySQL allows in " + plan.engine.name,
                                   Notice::Level::kError));
      return;
    }
    table.columns[best].type = LongOf(table.columns[best].type);
    notes.push_back(ColumnNotice(table, best,
                                 "made " + table.columns[best].type.TypeText() +
                                     " so that the row fits MySQL's row size limit"));
  }
}

// Gives the string parts of each plain index a prefix where the whole column does not fit. It
// depends on the final column types, so it belongs after the steps that change them.
void FitPlainIndexes(TablePlan& table, const DatabasePlan& plan, std::vector<Notice>& notes) {
  const CharsetInfo& cs = plan.charset;
  const int64_t budget = plan.engine.maxKeyBytes;
  for (auto& index : table.indexes) {
    if (index.primary || index.unique) continue;
    int64_t remaining = budget;
    std::vector<IndexPartPlan*> strings;
    for (auto& part : index.parts) {
      const MySqlType& type = table.columns[part.column].type;
      // Prefixes from an earlier call are cleared, so the result depends only on the present
      // types.
      part.subPart = 0;
      if (type.IsString()) {
        strings.push_back(&part);
      } else {
        remaining -= KeyBytes(type, cs);
      }
    }
    auto unit = [&](const IndexPartPlan* part) {
      return UnitBytes(table.columns[part->column].type, cs);
    };
    // A TEXT or BLOB part may use all that is left: longer values may come.
    auto need = [&](const IndexPartPlan* part) {
      const ColumnPlan& column = table.columns[part->column];
      return column.type.IsLong() ? budget / unit(part) : int64_t{column.type.length};
    };
    // Parts that need the fewest bytes come first, so what they leave over goes to the wider ones.
    // Only the pointers are sorted; the order of the parts in the index stays.
    std::sort(strings.begin(), strings.end(), [&](const IndexPartPlan* a, const IndexPartPlan* b) {
      return need(a) * unit(a) < need(b) * unit(b);
    });
    for (size_t k = 0; k < strings.size(); ++k) {
      IndexPartPlan* part = strings[k];
      const ColumnPlan& column = table.columns[part->column];
      // Of 3072 bytes, a VARCHAR(100) at 4 bytes a character takes 400, less than its share of
      // 1536. A TEXT column after it then gets the remaining 2672 bytes, or 668 characters; served
      // first, it would have had only 384.
      const int64_t share =
          std::max<int64_t>(remaining, 0) / static_cast<int64_t>(strings.size() - k);
      // At least 1, even when the fixed columns have used up the budget, because a subPart of 0
      // would mean the whole column.
      const int64_t chars = std::max<int64_t>(std::min(need(part), share / unit(part)), 1);
      remaining -= chars * unit(part);
      // MySQL refuses a TEXT or BLOB column in an index without a prefix length, so those get one
      // even where nothing is cut. A shorter column that fits keeps 0 and is indexed whole.
      if (column.type.IsLong() || chars < need(part)) {
        part->subPart = static_cast<int>(chars);
        // A prefix is the normal case for long types, so only a column that could have been
        // indexed whole earns a note.
        if (!column.type.IsLong()) {
          notes.push_back(
              ColumnNotice(table, part->column,
                           "indexed by its first " + std::to_string(chars) +
                               (column.type.kind == MySqlKind::kBinary ? " bytes" : " characters") +
                               " in index '" + index.name + "'"));
        }
      }
    }
  }
}

}  // namespace zvdump
