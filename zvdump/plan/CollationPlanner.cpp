// Collations from SQLite's, kept binary where they would merge stored keys,
// and keys that would refuse their own rows made plain indexes.
#include "zvdump/plan/CollationPlanner.h"

namespace zvdump {
namespace {

using Level = Notice::Level;

bool HasMixedClasses(const ColumnStats& stats) {
  const int classes = (stats.integers > 0) + (stats.reals > 0) + (stats.texts > 0) +
                      (stats.blobs + stats.invalidTexts > 0);
  return classes > 1;
}

TextFold FoldOf(const MySqlType& type) {
  if (type.kind != MySqlKind::kText) return TextFold::kNone;
  return type.collation == TextCollation::kNoCase  ? TextFold::kAsciiCase
         : type.collation == TextCollation::kRtrim ? TextFold::kTrailingBlanks
                                                   : TextFold::kNone;
}

}  // namespace

void PlanCollationsAndKeys(TablePlan& table, const PlanOptions& options,
                           std::vector<Notice>& notices) {
  std::vector<bool> inUnique(table.columns.size(), false);
  for (const auto& index : table.indexes) {
    if (!index.primary && !index.unique) continue;
    for (const auto& part : index.parts) inUnique[part.column] = true;
  }
  for (size_t c = 0; c < table.columns.size(); ++c) {
    ColumnPlan& column = table.columns[c];
    if (column.sourceCollation == TextCollation::kBinary || column.type.kind != MySqlKind::kText) {
      continue;
    }
    if (column.sourceCollation == TextCollation::kNoCase && inUnique[c] &&
        column.stats.maxCodePoint > 0x7f) {
      notices.push_back(MakeNotice(Level::kWarning, table.name, column.name,
                                   "is COLLATE NOCASE in a key but holds characters beyond ASCII, "
                                   "which MySQL's case-insensitive collation folds where SQLite "
                                   "does not; kept binary, so the key tells their case apart"));
      continue;
    }
    column.type.collation = column.sourceCollation;
  }

  auto collide = [&](const IndexPlan& index) {
    std::vector<KeyPart> parts;
    bool risky = false;
    for (const auto& part : index.parts) {
      const ColumnPlan& column = table.columns[part.column];
      const TextFold fold = FoldOf(column.type);
      const bool mixed = column.type.IsString() && HasMixedClasses(column.stats);
      parts.push_back(KeyPart{part.column, fold, mixed});
      risky = risky || fold != TextFold::kNone || mixed;
    }
    if (!risky) return false;
    return !options.keyCollides || options.keyCollides(*table.source, parts);
  };
  for (auto& index : table.indexes) {
    if ((!index.primary && !index.unique) || !collide(index)) continue;
    bool folded = false;
    for (const auto& part : index.parts) {
      ColumnPlan& column = table.columns[part.column];
      if (FoldOf(column.type) == TextFold::kNone) continue;
      column.type.collation = TextCollation::kBinary;
      folded = true;
      notices.push_back(MakeNotice(
          Level::kWarning, table.name, column.name,
          "kept binary: its collation would make stored values of " +
              std::string(index.primary ? "the primary key" : "key '" + index.name + "'") +
              " equal that SQLite keeps apart"));
    }
    if (folded && !collide(index)) continue;
    notices.push_back(MakeNotice(
        Level::kWarning, table.name, "",
        std::string(index.primary ? "the primary key" : "key '" + index.name + "'") +
            " holds values that MySQL would take as equal (values of different kinds, such as "
            "1, '1' and x'31', written into one column); kept as a plain index"));
    index.primary = false;
    index.unique = false;
  }
}

}  // namespace zvdump
