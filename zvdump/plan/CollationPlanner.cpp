// Collations from SQLite's, kept binary where they would merge stored keys
// or ignore what SQLite compares, and keys that would refuse their own rows
// made plain indexes.
#include "zvdump/plan/CollationPlanner.h"

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

using Level = Notice::Level;

// The set a key column moves to when its own pads (on MySQL the only one
// with NO PAD collations; LookupCharset says whether it has them).
constexpr std::string_view kNoPadHome = "utf8mb4";

// Blobs and invalid texts count as one class: 5 integers and 2 texts are mixed, 3 blobs and 1
// invalid text are not. Mixing matters in string columns, where values that SQLite keeps apart by
// class may end up as the same bytes.
bool HasMixedClasses(const ColumnStats& stats) {
  const int classes = (stats.integers > 0) + (stats.reals > 0) + (stats.texts > 0) +
                      (stats.blobs + stats.invalidTexts > 0);
  return classes > 1;
}

std::string KeyName(const IndexPlan& index) {
  return index.primary ? "the primary key" : "key '" + index.name + "'";
}

// Plans one table in place. FoldOf and SetOf read the column types as they stand at the moment, so
// each change of a collation or set shows in the next Collides call. That is why Run can try a
// remedy and simply ask again.
class Planner {
 public:
  // Table, options and notices are held by reference and must outlive the planner; the table's set
  // is looked up once and kept.
  Planner(TablePlan& table, const PlanOptions& options, std::vector<Notice>& notices)
      : m_table(table),
        m_options(options),
        m_notices(notices),
        m_charset(LookupCharset(options.charset, options.target)) {}

  void Run();

 private:
  // The set column `c` is written in: its own, or the table's.
  CharsetInfo SetOf(int c) const {
    const MySqlType& type = m_table.columns[c].type;
    return type.charset.empty() ? m_charset : LookupCharset(type.charset, m_options.target);
  }
  // What MySQL leaves out when it compares values of column `c`.
  TextFold FoldOf(int c) const;
  // Whether a text of column `c` holds an ignorable control.
  bool HoldsIgnorables(int c) const {
    // Without a callback to look at the rows, any column with texts is assumed to hold such
    // controls, which leads to the cautious choice.
    if (m_table.columns[c].stats.texts == 0) return false;
    return !m_options.textsHoldIgnorables || m_options.textsHoldIgnorables(*m_table.source, c);
  }
  // The collation column `c` takes in `set`: SQLite's, unless the column
  // holds what that collation compares otherwise (with a warning why).
  TextCollation ChooseCollation(int c, const CharsetInfo& set, bool inKey);
  // Whether two stored rows of `index` would hold the same key in MySQL.
  bool Collides(const IndexPlan& index) const;
  // Moves the parts of `index` that ignore trailing blanks only because
  // their set pads to a set that keeps them apart; false when none moved.
  bool KeepBlanksApart(const IndexPlan& index);
  void NotePaddedTexts();

  TablePlan& m_table;
  const PlanOptions& m_options;
  std::vector<Notice>& m_notices;
  const CharsetInfo m_charset;  // the table's
};

// Case beyond ASCII has no flag here: ChooseCollation already turns key columns with such
// characters binary.
TextFold Planner::FoldOf(int c) const {
  const MySqlType& type = m_table.columns[c].type;
  if (type.kind != MySqlKind::kText) return TextFold::kNone;
  const CharsetInfo set = SetOf(c);
  // Padding belongs to the set, so even a binary collation ignores trailing blanks there: 'a'
  // equals 'a '.
  const TextFold padding = set.noPad ? TextFold::kNone : TextFold::kTrailingBlanks;
  switch (type.collation) {
    case TextCollation::kNoCase:
      return padding | TextFold::kAsciiCase |
             (set.noCaseIgnoresControls ? TextFold::kIgnorableControls : TextFold::kNone);
    case TextCollation::kRtrim:
      // RTRIM ignores trailing blanks by its own meaning, whether the set pads or not.
      return TextFold::kTrailingBlanks;
    case TextCollation::kBinary:
      break;
  }
  return padding;
}

TextCollation Planner::ChooseCollation(int c, const CharsetInfo& set, bool inKey) {
  ColumnPlan& column = m_table.columns[c];
  // A collation asked for replaces the column's own. Only NOCASE can fold more in MySQL than in
  // SQLite, so the others return at once and the checks below concern NOCASE alone.
  if (m_options.collation) {
    if (*m_options.collation != TextCollation::kNoCase) return *m_options.collation;
  } else if (column.sourceCollation != TextCollation::kNoCase) {
    return column.sourceCollation;
  }
  // Asked for by --collation, a collation that would change what the column
  // keeps apart is refused rather than replaced.
  const auto forcedMisfit = [&](const std::string& why) {
    m_notices.push_back(MakeNotice(Level::kError, m_table.name, column.name,
                                   "cannot compare case-insensitively (--collation " +
                                       set.noCaseCollation + "): " + why +
                                       "; leave --collation out for SQLite's comparison"));
    // The error carries the refusal; binary is returned so that planning can go on and report
    // further columns.
    return TextCollation::kBinary;
  };
  // The refusals for a forced collation come before the matching warnings below, which would
  // otherwise replace it by binary. Example: SQLite's NOCASE keeps 'É' and 'é' apart, MySQL's may
  // make them one key.
  if (inKey && column.stats.maxCodePoint > 0x7f && m_options.collation) {
    return forcedMisfit(
        "it is in a key and holds characters beyond ASCII, whose case MySQL folds where "
        "SQLite does not");
  }
  // Unlike the case test, this one is not limited to keys, since plain comparisons would change
  // too. The set's flag is tested first, which spares a look at the rows where it cannot matter.
  if (set.noCaseIgnoresControls && HoldsIgnorables(c) && m_options.collation) {
    return forcedMisfit("it holds control characters that " + set.noCaseCollation +
                        " weighs as nothing");
  }
  if (inKey && column.stats.maxCodePoint > 0x7f) {
    m_notices.push_back(MakeNotice(Level::kWarning, m_table.name, column.name,
                                   "is COLLATE NOCASE in a key but holds characters beyond ASCII, "
                                   "which MySQL's case-insensitive collation folds where SQLite "
                                   "does not; kept binary, so the key tells their case apart"));
    return TextCollation::kBinary;
  }
  if (set.noCaseIgnoresControls && HoldsIgnorables(c)) {
    m_notices.push_back(MakeNotice(
        Level::kWarning, m_table.name, column.name,
        "is COLLATE NOCASE but holds control characters that MySQL's case-insensitive collation " +
            set.noCaseCollation +
            " weighs as nothing ('a' followed by U+0001 would equal 'a'); kept binary, so "
            "comparisons tell them apart, and ASCII case too"));
    return TextCollation::kBinary;
  }
  return TextCollation::kNoCase;
}

// Parts without a fold are passed on too, because two rows collide only when the whole key is
// equal. The rows are asked about only if some part folds or mixes classes; without a callback
// such a key is taken to collide.
bool Planner::Collides(const IndexPlan& index) const {
  std::vector<KeyPart> parts;
  bool risky = false;
  for (const auto& part : index.parts) {
    const ColumnPlan& column = m_table.columns[part.column];
    const TextFold fold = FoldOf(part.column);
    const bool mixed = column.type.IsString() && HasMixedClasses(column.stats);
    parts.push_back(KeyPart{part.column, fold, mixed});
    risky = risky || fold != TextFold::kNone || mixed;
  }
  if (!risky) return false;
  return !m_options.keyCollides || m_options.keyCollides(*m_table.source, parts);
}

// The set changes for the column itself, so every other index and comparison that uses it is
// affected as well.
bool Planner::KeepBlanksApart(const IndexPlan& index) {
  const CharsetInfo home = LookupCharset(kNoPadHome, m_options.target);
  if (!home.noPad) return false;
  bool moved = false;
  for (const auto& part : index.parts) {
    ColumnPlan& column = m_table.columns[part.column];
    // An RTRIM part is left alone since SQLite ignores its trailing blanks too, and a part whose
    // set does not pad has nothing to gain.
    if (column.type.kind != MySqlKind::kText || column.type.collation == TextCollation::kRtrim ||
        SetOf(part.column).noPad) {
      continue;
    }
    // Read before the set is replaced, as SetOf would return the new one afterwards.
    const std::string padded = SetOf(part.column).name;
    column.type.charset = std::string(kNoPadHome);
    if (column.type.collation == TextCollation::kNoCase) {
      // The choice is made again because the new set's case-insensitive collation may weigh
      // controls as nothing where the old one did not; the column may then turn binary. The note
      // below names the collation that results.
      column.type.collation = ChooseCollation(part.column, home, true);
    }
    moved = true;
    m_notices.push_back(MakeNotice(Level::kNote, m_table.name, column.name,
                                   "given character set " + home.name + ", whose " +
                                       CollationName(home, column.type.collation) +
                                       " keeps trailing blanks apart: the collations of " + padded +
                                       " ignore them, and would make stored values of " +
                                       KeyName(index) + " equal that SQLite keeps apart"));
  }
  return moved;
}

// Adds at most one note for the table, at its first text column that still pads, and returns.
void Planner::NotePaddedTexts() {
  for (size_t c = 0; c < m_table.columns.size(); ++c) {
    const ColumnPlan& column = m_table.columns[c];
    if (column.type.kind != MySqlKind::kText || column.type.collation == TextCollation::kRtrim) {
      continue;
    }
    const CharsetInfo set = SetOf(static_cast<int>(c));
    if (set.noPad) continue;
    const CharsetInfo home = LookupCharset(kNoPadHome, m_options.target);
    m_notices.push_back(MakeNotice(
        Level::kNote, m_table.name, "",
        "texts compare ignoring trailing blanks: " + set.name +
            " has only collations that pad on this server, so 'a' equals 'a ' there, in keys "
            "too, where SQLite keeps them apart" +
            (home.noPad ? "; --charset " + home.name + " keeps them apart" : "")));
    return;
  }
}

// The order matters: collations are chosen first, then each unique key is tested under them and
// mended, and the note on padding comes last, when no column changes its set any more.
void Planner::Run() {
  // Plain indexes do not count, since they accept equal keys.
  std::vector<bool> inUnique(m_table.columns.size(), false);
  for (const auto& index : m_table.indexes) {
    if (!index.primary && !index.unique) continue;
    for (const auto& part : index.parts) inUnique[part.column] = true;
  }
  for (size_t c = 0; c < m_table.columns.size(); ++c) {
    ColumnPlan& column = m_table.columns[c];
    // A column that is binary in SQLite keeps its planned type unless a collation was asked for.
    if (column.type.kind != MySqlKind::kText ||
        (!m_options.collation && column.sourceCollation == TextCollation::kBinary)) {
      continue;
    }
    const int at = static_cast<int>(c);
    column.type.collation = ChooseCollation(at, SetOf(at), inUnique[c]);
  }

  for (auto& index : m_table.indexes) {
    // Changes made for an earlier index stay in the columns, so a later one that shares them is
    // judged with them in place.
    if ((!index.primary && !index.unique) || !Collides(index)) continue;
    // Moving to a set without padding is tried first because it costs no collation. If nothing
    // moved, or the key still collides, the steps below go on with whatever was moved.
    if (KeepBlanksApart(index) && !Collides(index)) continue;
    // False when no collation was asked for. Otherwise the clash is an error and the key keeps its
    // flags, as dropping the asked-for collation silently would hide it.
    if (m_options.collation == TextCollation::kNoCase) {
      m_notices.push_back(MakeNotice(
          Level::kError, m_table.name, "",
          KeyName(index) + " holds values that --collation " + m_charset.noCaseCollation +
              " takes as equal, which SQLite keeps apart; leave --collation out"));
      continue;
    }
    bool folded = false;
    for (const auto& part : index.parts) {
      ColumnPlan& column = m_table.columns[part.column];
      // Only a part that folds through its collation can be helped here. One that is binary
      // already and still folds does so through its set's padding.
      if (FoldOf(part.column) == TextFold::kNone ||
          column.type.collation == TextCollation::kBinary) {
        continue;
      }
      column.type.collation = TextCollation::kBinary;
      folded = true;
      m_notices.push_back(MakeNotice(Level::kWarning, m_table.name, column.name,
                                     "kept binary: its collation would make stored values of " +
                                         KeyName(index) + " equal that SQLite keeps apart"));
    }
    // An RTRIM part made binary may still pad in its set.
    if (folded) KeepBlanksApart(index);
    // Asked again because binary parts do not cure mixed classes: 1 and '1' in one string column
    // still collide and fall through to the plain index.
    if (folded && !Collides(index)) continue;
    m_notices.push_back(MakeNotice(
        Level::kWarning, m_table.name, "",
        KeyName(index) +
            " holds values that MySQL would take as equal (values of different kinds, such as "
            "1, '1' and x'31', written into one column); kept as a plain index"));
    // Both flags go, or the load would stop on the equal keys. HasPrimaryKey in the cluster
    // planner reads `primary`, so a table demoted here counts as having no key unless one is
    // added.
    index.primary = false;
    index.unique = false;
  }
  NotePaddedTexts();
}

}  // namespace

void PlanCollationsAndKeys(TablePlan& table, const PlanOptions& options,
                           std::vector<Notice>& notices) {
  Planner(table, options, notices).Run();
}

// Accepts the short word or the set's own collation name, in any case of letters. `collation` is
// written only on a match, so a caller's earlier value survives a false return.
bool ReadCollationChoice(std::string_view name, const CharsetInfo& charset,
                         TextCollation& collation) {
  const struct {
    std::string_view word;
    // Refers to a string inside `charset`, so the table is built anew for each call and must not
    // be made static.
    const std::string& named;
    TextCollation collation;
  } kChoices[] = {{"binary", charset.binaryCollation, TextCollation::kBinary},
                  {"nocase", charset.noCaseCollation, TextCollation::kNoCase}};
  for (const auto& choice : kChoices) {
    // A set may lack a name for one of the collations; without the test for empty, an empty `name`
    // would match it.
    if (EqualsNoCaseUtf8(name, choice.word) ||
        (!choice.named.empty() && EqualsNoCaseUtf8(name, choice.named))) {
      collation = choice.collation;
      return true;
    }
  }
  return false;
}

std::string CollationChoices(const CharsetInfo& charset) {
  return "binary (" + charset.binaryCollation + ") or nocase (" + charset.noCaseCollation + ")";
}

}  // namespace zvdump
