// Both sides read, each cell made comparable, and the verdicts told.
#include "zvdump/verify/Verifier.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "core/ZVFieldInfo.h"
#include "core/ZVTableInfo.h"
#include "core/query/ZVQueryInfo.h"
#include "platform/ZVString.h"
#include "zvdump/source/CellReader.h"
#include "zvdump/source/SqliteRowCursor.h"
#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/verify/ViewOrder.h"
#include "zvdump/write/DirectoryWriter.h"

namespace zvdump {
namespace {

using Field = ServerSession::FieldKind;
using ServerRow = ServerSession::StreamedRow;

// How the two sides of a cell are compared: integers by their decimal
// text, doubles to the bit, decimals by their exact value, and texts and
// blobs byte for byte.
enum class CompareAs { kInteger, kReal, kDecimal, kBytes };

// A table's comparison is fixed by its planned type, before a row is read. Booleans go with the
// integers, and kinds not listed here are compared byte for byte.
CompareAs ForColumn(const MySqlType& type) {
  switch (type.kind) {
    case MySqlKind::kInteger:
    case MySqlKind::kBoolean:
      return CompareAs::kInteger;
    case MySqlKind::kDouble:
      return CompareAs::kReal;
    case MySqlKind::kDecimal:
      return CompareAs::kDecimal;
    default:
      return CompareAs::kBytes;
  }
}

// The same choice for a view, made from the field kinds the server reports with its result, so it
// can be made only once Stream has filled them.
CompareAs ForField(Field field) {
  switch (field) {
    case Field::kInteger:
      return CompareAs::kInteger;
    case Field::kReal:
      return CompareAs::kReal;
    case Field::kDecimal:
      return CompareAs::kDecimal;
    default:
      return CompareAs::kBytes;
  }
}

// The kind ReadCell gives a view's column, whose type the plan does not know.
ValueKind ViewValues(CompareAs compare) {
  // SourceForm takes real and decimal forms from the cell's storage class as well as from this
  // kind, so integers and reals can share kNumber, while decimals keep a kind of their own.
  switch (compare) {
    case CompareAs::kInteger:
    case CompareAs::kReal:
      return ValueKind::kNumber;
    case CompareAs::kDecimal:
      return ValueKind::kDecimal;
    default:
      return ValueKind::kText;
  }
}

// A cell made comparable: a tag and what follows it. NULL is the tag alone.
constexpr char kNullTag = 'N';
// The server's text is taken as it stands, without normalising: "7" and "07" would count as
// different.
constexpr char kIntegerTag = 'I';  // the decimal text
constexpr char kRealTag = 'R';     // the double's eight bytes
// The text after this tag has gone through DecimalForm, so equal values have equal bytes whatever
// scale the server pads them to.
constexpr char kDecimalTag = 'D';
// Also the fallback for a cell that does not suit its column's comparison. Since the tag is part
// of the form, a text "5" never equals an integer 5.
constexpr char kBytesTag = 'B';

// The string starts as nine tag characters, and the last eight are then overwritten by the bits.
// Comparing bits tells 0.0 from -0.0. The bytes are in the machine's own order, so sorted forms
// are not in numeric order; equality is all the callers need.
std::string RealForm(double value) {
  std::string form(1 + sizeof value, kRealTag);
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  std::memcpy(form.data() + 1, &bits, sizeof bits);
  return form;
}

// The reverse of RealForm. It reads eight bytes after the tag without a check, so `form` must
// carry kRealTag.
double RealOf(const std::string& form) {
  uint64_t bits = 0;
  std::memcpy(&bits, form.data() + 1, sizeof bits);
  return std::bit_cast<double>(bits);
}

// A decimal's exact value in one spelling: no leading zeros, no trailing
// zeros after the point, no point without digits after it, no "-0".
std::string DecimalForm(std::string_view text) {
  // Traced: "-007.10" drops its sign, then the leading zeros of the whole part and the last zero
  // of the fraction, and becomes "D-7.1".
  bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  // Without a point `point` is npos, and substr(0, npos) takes the whole text as the integer part.
  const size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // ".5" has no integer part; with the zero put in, it matches "0.5".
  if (whole.empty()) whole = "0";
  // Tested after the zeros are stripped, so "-0.00" becomes plain "D0" and equals "0".
  if (whole == "0" && fraction.empty()) negative = false;
  std::string form(1, kDecimalTag);
  if (negative) form += '-';
  form += whole;
  if (!fraction.empty()) form.append(".").append(fraction);
  return form;
}

std::string Tagged(char tag, std::string_view bytes) {
  std::string form(1, tag);
  form.append(bytes);
  return form;
}

std::string BytesForm(std::string_view bytes) {
  return Tagged(kBytesTag, bytes);
}

// What the server gives, made comparable.
std::string ServerForm(CompareAs compare, const std::optional<std::string_view>& cell) {
  // NULL is told from an empty text here: the first is "N" alone, the second is "B" with nothing
  // after it.
  if (!cell) return std::string(1, kNullTag);
  if (compare == CompareAs::kReal) {
    double value = 0;
    const char* end = cell->data() + cell->size();
    // std::from_chars ignores the locale. The whole cell must be consumed; a text with a tail, or
    // one out of range, falls through to the bytes form and so cannot equal a double of the
    // source.
    const auto read = std::from_chars(cell->data(), end, value);
    if (read.ec == std::errc() && read.ptr == end) return RealForm(value);
  } else if (compare == CompareAs::kDecimal) {
    return DecimalForm(*cell);
  } else if (compare == CompareAs::kInteger) {
    return Tagged(kIntegerTag, *cell);
  }
  return BytesForm(*cell);
}

// What the server must hold for the source's cell, as the row writer writes
// it; `change` says so when the conversion changes the value itself.
std::string SourceForm(const SqliteRowCursor& cursor, int column, CompareAs compare,
                       const Cell& cell, std::string& change) {
  // SourceRow passes the same string for each cell, so a note left from the cell before would be
  // counted again.
  change.clear();
  // `nulled` parts a NaN or an infinity turned into NULL from a NULL that was stored: both expect
  // NULL on the server, but just the first is a change to report.
  if (cell.form == CellForm::kNull) {
    if (cell.nulled) change = "a NaN or an infinity is written as NULL";
    return std::string(1, kNullTag);
  }
  // SQLite keeps a storage class with each value, not with the column, so the class is asked for
  // each cell and the column's comparison alone does not decide.
  const StorageClass stored = cursor.Type(column);
  if (compare == CompareAs::kReal &&
      (stored == StorageClass::kReal || stored == StorageClass::kInteger)) {
    // An integer bound for a DOUBLE column is compared as the double it becomes. Above 2^53 the
    // cast rounds: 9007199254740993 turns into 9007199254740992.
    const double value = stored == StorageClass::kReal
                             ? cursor.Real(column)
                             : static_cast<double>(cursor.Integer(column));
    // -0.0 == 0 is true, so only the sign bit shows it. As RealForm compares bits, expecting -0.0
    // here would make the server's 0 a difference instead of an expected change.
    if (value == 0 && std::signbit(value)) {
      change = "a DOUBLE column holds negative zero as zero";
      return RealForm(0.0);
    }
    return RealForm(value);
  }
  if (compare == CompareAs::kDecimal &&
      (stored == StorageClass::kReal || stored == StorageClass::kInteger)) {
    // The cell's text and the server's may differ in scale, such as "1.5" and "1.50"; DecimalForm
    // brings both to "D1.5".
    return DecimalForm(cell.text);
  }
  // Other storage classes in an integer column take the bytes form below, whose tag alone sets
  // them apart from an integer on the server.
  if (compare == CompareAs::kInteger && stored == StorageClass::kInteger) {
    return Tagged(kIntegerTag, cell.text);
  }
  return BytesForm(cell.text);
}

// Limits the report only; cells are compared at full length.
constexpr size_t kShownBytes = 60;

// A comparable cell as a reader sees it.
std::string Shown(const std::string& form) {
  // Reads the tag, so `form` must not be empty. Each form made above has at least its tag.
  switch (form[0]) {
    case kNullTag:
      return "NULL";
    case kRealTag:
      // RealText gives nothing for NaN and the infinities, hence the substitute text.
      return RealText(RealOf(form)).value_or("(not finite)");
    case kDecimalTag:
    case kIntegerTag:
      return form.substr(1);
    default:
      break;
  }
  const std::string_view bytes = std::string_view(form).substr(1);
  // If the head is shorter than the bytes, the text was cut, and the closing quote is followed by
  // dots.
  const std::string_view head = PrefixChars(bytes, kShownBytes);
  return "'" + Printable(head) + (head.size() < bytes.size() ? "'..." : "'");
}

// A row of comparable cells in one string, each after its length, so that
// rows sort and compare whole.
void AppendCell(std::string& row, const std::string& form) {
  // The length counts the tag: "I42" is stored as "3:I42". Tags alone would not part the cells:
  // the texts "aBb", "c" and "a", "bBc" would both give "BaBbBc".
  row += std::to_string(form.size());
  row += ':';
  row += form;
}

// The reverse of AppendCell. "3:I421:N" gives size 3 and "I42", then goes on at offset 5 with size
// 1 and "N". A colon inside a cell does no harm, because the search starts at a length, and the
// cell is then skipped by its size.
std::vector<std::string> CellsOf(const std::string& row) {
  std::vector<std::string> cells;
  size_t at = 0;
  while (at < row.size()) {
    const size_t colon = row.find(':', at);
    // std::stoul throws on text that does not begin with a number, so only rows built by
    // AppendCell may come here.
    const size_t size = std::stoul(row.substr(at, colon - at));
    cells.push_back(row.substr(colon + 1, size));
    at = colon + 1 + size;
  }
  return cells;
}

std::string ShownRow(const std::string& row) {
  std::string shown = "(";
  for (const std::string& cell : CellsOf(row)) {
    if (shown.size() > 1) shown += ", ";
    shown += Shown(cell);
  }
  return shown + ")";
}

// The list stops growing at kListedDifferences, while the callers count in separate fields. The
// totals therefore stay exact when the list is cut short.
void Note(std::vector<CellDifference>& list, CellDifference difference) {
  if (list.size() < kListedDifferences) list.push_back(std::move(difference));
}

std::string Qualified(const std::string& database, const std::string& name) {
  return QuotedName(database) + "." + QuotedName(name);
}

// The names of the server's columns of `table`, in their order; none when
// it has no such table or view.
std::vector<std::string> ServerColumns(ServerSession& session, const std::string& database,
                                       const std::string& table) {
  // The casts to BINARY compare the names byte for byte, whatever the collation, so names that
  // differ only in case stay apart. The order by position matters because ColumnsMatch compares
  // the lists in order.
  return session.Column(
      "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE CAST(TABLE_SCHEMA AS BINARY) = " +
      BytesLiteral(database) + " AND CAST(TABLE_NAME AS BINARY) = " + BytesLiteral(table) +
      " ORDER BY ORDINAL_POSITION");
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// Whether the server's columns are `expected`; a problem of `verdict` when
// they are not.
bool ColumnsMatch(ServerSession& session, const std::string& database,
                  const std::vector<std::string>& expected, ObjectVerdict& verdict,
                  const std::string& addedKey = "") {
  // Looks the object up by verdict.name, which must already hold the name on the server.
  std::vector<std::string> found = ServerColumns(session, database, verdict.name);
  // The key column the conversion added has no cells in the source.
  if (!addedKey.empty()) std::erase(found, addedKey);
  // information_schema gives no rows for a table that does not exist, so an empty list is read as
  // a missing table.
  if (found.empty()) {
    verdict.problems.push_back("not on the server");
    return false;
  }
  // Names, count and order must all agree, because the comparisons that follow pair cells by
  // position. A false result must keep the caller from comparing rows.
  if (found == expected) return true;
  verdict.problems.push_back("its columns on the server are (" + Printable(NameList(found)) +
                             "), not (" + Printable(NameList(expected)) + ")");
  return false;
}

// One table or view on both sides: the source's cursor, how each column is
// read and compared, and the server's query.
struct Sides {
  // The three lists run in parallel: entry c belongs to column c of the source cursor and to
  // column c of the server's result.
  std::vector<std::string> columns;  // the server's names
  // Left empty for a view, and filled in CompareRowSets once the server's fields are known.
  std::vector<ValueKind> reads;      // ReadCell's kind for each column
  std::vector<CompareAs> compares;   // empty: by the server's fields (a view)
};

// The source row under `cursor` made comparable, its expected changes noted
// under `key`.
std::string SourceRow(const SqliteRowCursor& cursor, const Sides& sides,
                      const std::vector<CompareAs>& compares, const ScriptPage& page,
                      std::unique_ptr<Cell[]>& cells, const std::string& key,
                      ObjectVerdict& verdict) {
  // `cells` needs at least one slot for each of the columns, and is reused from row to row. Call
  // this once for each source row: it also counts the expected changes, and a second call would
  // count them twice.
  std::string row;
  std::string change;
  for (size_t c = 0; c < sides.columns.size(); ++c) {
    const int column = static_cast<int>(c);
    ReadCell(cursor, column, sides.reads[c], page, cells[c]);
    const std::string form = SourceForm(cursor, column, compares[c], cells[c], change);
    if (!change.empty()) {
      ++verdict.expectedChanges;
      // What is shown is the form expected on the server, not the source's own value: a NaN
      // appears as NULL, negative zero as the text of 0.0.
      Note(verdict.expected, {key, sides.columns[c], change, Shown(form)});
    }
    AppendCell(row, form);
  }
  return row;
}

// `compares` must have an entry for each cell of the row; it is indexed without a check.
std::string ServerRowForm(const ServerRow& row, const std::vector<CompareAs>& compares) {
  std::string form;
  for (size_t c = 0; c < row.size(); ++c) AppendCell(form, ServerForm(compares[c], row[c]));
  return form;
}

std::vector<CompareAs> ComparesOf(const Sides& sides, const std::vector<Field>& fields) {
  // A table brings its comparisons from the plan; only a view goes on to the server's fields.
  if (!sides.compares.empty()) return sides.compares;
  std::vector<CompareAs> compares;
  for (const Field field : fields) compares.push_back(ForField(field));
  return compares;
}

// In key order on both sides: the source by rowid, the server by the
// column that holds it.
void CompareOrdered(const DirectoryInput& input, SqliteSource& source, const SqliteTable& table,
                    int keyColumn, const Sides& sides, ServerSession& session,
                    const std::string& query, ObjectVerdict& verdict) {
  // A merge of two streams in ascending key order, holding one row of each side at a time. With
  // source keys 1, 2, 4 and server keys 1, 3, 4, row 2 is missing, row 3 is extra, and rows 1 and
  // 4 are compared cell by cell.
  std::unique_ptr<SqliteRowCursor> cursor;
  if (const auto bounds = source.RowidBounds(table)) {
    cursor = source.OpenRows(table, bounds->first, bounds->second);
  }
  // While `more` is true, the cursor stands on a source row not yet accounted for. Without rowid
  // bounds there is no cursor, `more` is false, and each server row counts as extra.
  bool more = cursor && cursor->Next();
  auto cells = std::make_unique<Cell[]>(sides.columns.size());
  const std::string& keyName = sides.columns[static_cast<size_t>(keyColumn)];
  const auto keyText = [&](int64_t key) { return keyName + "=" + std::to_string(key); };
  // Records the current source row as absent from the server and moves on. It uses the cursor
  // unchecked, so call it only while `more` is true.
  const auto missing = [&] {
    const std::string key = keyText(cursor->Integer(keyColumn));
    const std::string row =
        SourceRow(*cursor, sides, sides.compares, input.page, cells, key, verdict);
    ++verdict.sourceRows;
    ++verdict.missingRows;
    Note(verdict.differences, {key, "", ShownRow(row), "(no row)"});
    more = cursor->Next();
  };
  // Stream fills this, but the comparison here goes by the plan's types in sides.compares.
  std::vector<Field> fields;
  session.Stream(query, fields, [&](const ServerRow& row) {
    ++verdict.serverRows;
    const std::optional<std::string_view>& keyCell = row[static_cast<size_t>(keyColumn)];
    int64_t key = 0;
    // A NULL key or one that does not read as an integer matches no source row: it is reported as
    // extra, and the cursor stays where it is.
    const bool keyRead =
        keyCell &&
        std::from_chars(keyCell->data(), keyCell->data() + keyCell->size(), key).ec == std::errc();
    while (keyRead && more && cursor->Integer(keyColumn) < key) missing();
    const std::string serverRow = ServerRowForm(row, sides.compares);
    // The loop above has passed the smaller source keys, so a cursor on another key stands on a
    // larger one: the source has no row with this key. The cursor is not moved, since its row may
    // match a later server row.
    if (!keyRead || !more || cursor->Integer(keyColumn) != key) {
      ++verdict.extraRows;
      const std::string shownKey =
          keyCell ? keyName + "=" + Printable(*keyCell) : keyName + "=NULL";
      Note(verdict.differences, {shownKey, "", "(no row)", ShownRow(serverRow)});
      return true;
    }
    const std::string sourceKey = keyText(key);
    // Both rows are split into cells again so that a difference can be told with its column.
    const std::vector<std::string> expected =
        CellsOf(SourceRow(*cursor, sides, sides.compares, input.page, cells, sourceKey, verdict));
    const std::vector<std::string> got = CellsOf(serverRow);
    for (size_t c = 0; c < expected.size(); ++c) {
      // Counts cells of rows found on both sides; missing and extra rows add nothing here.
      ++verdict.cells;
      if (expected[c] == got[c]) continue;
      ++verdict.differingCells;
      Note(verdict.differences, {sourceKey, sides.columns[c], Shown(expected[c]), Shown(got[c])});
    }
    ++verdict.sourceRows;
    // Source rows still unread when the stream ends have keys beyond the server's last one, and
    // the loop after the stream reports them as missing.
    more = cursor->Next();
    return true;
  });
  while (more) missing();
}

// As two multisets of rows, each held whole and sorted; with `orderColumns`,
// also as two sequences whose runs must follow each other alike.
void CompareRowSets(const DirectoryInput& input, SqliteRowCursor& cursor, const Sides& sides,
                    ServerSession& session, const std::string& query, ObjectVerdict& verdict,
                    const std::vector<size_t>& orderColumns = {}) {
  // Without a common key the rows cannot be paired as they arrive, so both sides are held in
  // memory in full.
  std::vector<std::string> server;
  std::vector<Field> fields;
  std::vector<CompareAs> compares;
  session.Stream(query, fields, [&](const ServerRow& row) {
    // The fields are known by the time the first row arrives, so a view's comparisons are settled
    // here, once.
    if (compares.empty()) compares = ComparesOf(sides, fields);
    server.push_back(ServerRowForm(row, compares));
    return true;
  });
  // With no rows on the server the callback never ran; the source rows still need comparisons to
  // be read by.
  if (compares.empty()) compares = ComparesOf(sides, fields);
  verdict.serverRows = static_cast<int64_t>(server.size());
  std::vector<std::string> source;
  auto cells = std::make_unique<Cell[]>(sides.columns.size());
  // A copy, because `sides` is constant and a view's kinds of reading have to be filled in from
  // the server's fields.
  Sides read = sides;
  if (read.compares.empty()) {
    read.reads.clear();
    for (const CompareAs compare : compares) read.reads.push_back(ViewValues(compare));
  }
  while (cursor.Next()) {
    const std::string key = "row " + std::to_string(cursor.RowNumber());
    source.push_back(SourceRow(cursor, read, compares, input.page, cells, key, verdict));
  }
  verdict.sourceRows = static_cast<int64_t>(source.size());
  std::optional<CellDifference> misorder;
  // Must come before the sorts below, which destroy the order being checked.
  if (!orderColumns.empty()) {
    OrderRuns sourceRuns(orderColumns);
    OrderRuns serverRuns(orderColumns);
    for (const std::string& row : source) sourceRuns.Add(CellsOf(row));
    for (const std::string& row : server) serverRuns.Add(CellsOf(row));
    if (const std::optional<int64_t> row = sourceRuns.FirstMisorder(serverRuns)) {
      // The row found may lie past the end of one side, so each side is looked up only within its
      // own size.
      const auto at = static_cast<size_t>(*row);
      // Stored counting from 1, as 0 stands for rows in order.
      verdict.misorderedRow = *row + 1;
      misorder = CellDifference{"row " + std::to_string(*row + 1), "",
                                at < source.size() ? ShownRow(source[at]) : "(no row)",
                                at < server.size() ? ShownRow(server[at]) : "(no row)"};
    }
  }
  // Sorted as plain strings, so the order means nothing to a reader. The merge below needs only
  // that both sides are sorted alike.
  std::sort(server.begin(), server.end());
  std::sort(source.begin(), source.end());
  size_t s = 0;
  size_t t = 0;
  const int64_t width = static_cast<int64_t>(sides.columns.size());
  // Equal rows are paired one for one, so duplicates count. Source A, A, B against server A, B, B
  // pairs one A and one B and leaves one A missing and one B extra.
  while (s < source.size() || t < server.size()) {
    if (s < source.size() && t < server.size() && source[s] == server[t]) {
      // Only whole equal rows get here. A row with one changed cell shows up as one missing and
      // one extra row, and differingCells is not touched.
      verdict.cells += width;
      ++s;
      ++t;
    } else if (t == server.size() || (s < source.size() && source[s] < server[t])) {
      ++verdict.missingRows;
      // There is no key to name the row by, so its full contents take the key's place.
      Note(verdict.differences, {ShownRow(source[s]), "", "a row", "(none)"});
      ++s;
    } else {
      // Reached when the source is used up or the server's row sorts first.
      ++verdict.extraRows;
      Note(verdict.differences, {ShownRow(server[t]), "", "(none)", "a row"});
      ++t;
    }
  }
  // Rows missing or extra put every later one out of place: the order is
  // told only of the same rows.
  if (verdict.missingRows != 0 || verdict.extraRows != 0) {
    verdict.misorderedRow = 0;
  } else if (misorder) {
    Note(verdict.differences, std::move(*misorder));
  }
}

std::string SelectList(const std::vector<std::string>& columns) {
  std::string list;
  for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + QuotedName(column);
  return list;
}

// The rowid column that is the whole primary key of `plan`, or -1.
int RowidKey(const TablePlan& plan) {
  const SqliteTable& table = *plan.source;
  // The merge in CompareOrdered needs an integer rowid that a source column exposes; without one
  // the table is compared as a set.
  if (table.withoutRowid || table.rowidAlias < 0) return -1;
  for (const IndexPlan& index : plan.indexes) {
    // The key must be this single column. As one part of a longer key, its values could repeat on
    // the server, and the merge pairs one row with one key.
    if (index.primary && index.parts.size() == 1 && index.parts[0].column == table.rowidAlias) {
      return table.rowidAlias;
    }
  }
  return -1;
}

// `described` is the library's description of `plan`, whose names are those
// written (in lower case with --lower-case). `source` reads the rows: the
// source's own connection or a sibling of it.
ObjectVerdict VerifyTable(const DirectoryInput& input, SqliteSource& source, const TablePlan& plan,
                          const CZVTableInfo& described, ServerSession& session,
                          const std::string& database) {
  ObjectVerdict verdict;
  // The name on the server comes from the library's description, as it may differ from the
  // source's; ColumnsMatch and the query below both use it.
  verdict.name = zv::Utf16ToUtf8(described.GetName());
  verdict.sourceName = plan.source->name;
  if (verdict.name != verdict.sourceName) {
    verdict.renames.push_back("table '" + verdict.sourceName + "' is '" + verdict.name + "'");
  }
  Sides sides;
  for (size_t c = 0; c < plan.columns.size(); ++c) {
    const ColumnPlan& column = plan.columns[c];
    // If the description has fewer columns than the plan, the plan's own name stands in.
    const std::string name =
        c < described.Fields.size() ? zv::Utf16ToUtf8(described.Fields[c]->GetName()) : column.name;
    sides.columns.push_back(name);
    sides.reads.push_back(column.type.Values());
    sides.compares.push_back(ForColumn(column.type));
    const std::string& sourceName = plan.source->columns[c].name;
    if (sourceName != name) {
      verdict.renames.push_back("column '" + sourceName + "' is '" + name + "'");
    }
  }
  if (!ColumnsMatch(session, database, sides.columns, verdict, plan.addedKey)) {
    // The rows are not compared, but the source is still counted so that the report can give its
    // size.
    verdict.sourceRows = source.CountRows(*plan.source);
    return verdict;
  }
  // Naming the columns fixes their order and leaves out a key column the conversion added, which
  // has no counterpart in the source.
  const std::string select =
      "SELECT " + SelectList(sides.columns) + " FROM " + Qualified(database, verdict.name);
  const int key = RowidKey(plan);
  if (key >= 0) {
    verdict.ordered = true;
    // Set before the call below, whose query is ordered by this name.
    verdict.key = sides.columns[static_cast<size_t>(key)];
    CompareOrdered(input, source, *plan.source, key, sides, session,
                   select + " ORDER BY " + QuotedName(verdict.key), verdict);
  } else {
    const auto cursor = source.OpenRows(*plan.source);
    CompareRowSets(input, *cursor, sides, session, select, verdict);
  }
  return verdict;
}

// An exact match anywhere in the list wins over an earlier view whose name differs only in case.
// The pointer leads into `schema` and lasts no longer than its list does.
const SqliteView* FindView(const SqliteSchema& schema, const std::string& name) {
  for (const SqliteView& view : schema.viewDefinitions) {
    if (view.name == name) return &view;
  }
  for (const SqliteView& view : schema.viewDefinitions) {
    if (EqualsNoCaseUtf8(view.name, name)) return &view;
  }
  return nullptr;
}

ObjectVerdict VerifyView(const DirectoryInput& input, const CZVQueryInfo& query,
                         ServerSession& session, const std::string& database) {
  ObjectVerdict verdict;
  verdict.view = true;
  verdict.name = zv::Utf16ToUtf8(query.GetName());
  verdict.sourceName = zv::Utf16ToUtf8(query.GetSrcName());
  if (verdict.name != verdict.sourceName) {
    verdict.renames.push_back("view '" + verdict.sourceName + "' is '" + verdict.name + "'");
  }
  const SqliteView* view = FindView(input.source.Schema(), verdict.sourceName);
  if (!view) {
    verdict.problems.push_back("not in the source");
    return verdict;
  }
  // The view read as a table of its columns.
  SqliteTable table;
  table.name = view->name;
  std::vector<int> positions;
  for (const std::string& column : view->columns) {
    // The size before the column is added is its position, so the positions run 0, 1, 2 and so on.
    positions.push_back(static_cast<int>(table.columns.size()));
    table.columns.emplace_back();
    table.columns.back().name = column;
  }
  const std::vector<std::string> found = ServerColumns(session, database, verdict.name);
  if (found.empty()) {
    verdict.problems.push_back("not on the server");
    return verdict;
  }
  // Only the number of columns must agree: a view's columns are paired by position, and the report
  // uses the server's names.
  if (found.size() != view->columns.size()) {
    verdict.problems.push_back("it has " + std::to_string(found.size()) +
                               " columns on the server, " + std::to_string(view->columns.size()) +
                               " in the source");
    return verdict;
  }
  Sides sides;
  // The other two lists stay empty, which makes CompareRowSets go by the server's fields.
  sides.columns = found;
  // With no order columns the view is compared as a set only.
  const std::vector<size_t> order = OrderColumns(query);
  verdict.ordered = !order.empty();
  for (const size_t column : order) {
    // A position beyond the server's columns adds an empty name instead of reading past the list.
    verdict.key += (verdict.key.empty() ? "" : ", ") + (column < found.size() ? found[column] : "");
  }
  const auto cursor = input.source.OpenColumns(table, positions);
  // No ORDER BY is added, because the order in which the view itself gives its rows is part of
  // what is compared.
  CompareRowSets(input, *cursor, sides, session,
                 "SELECT * FROM " + Qualified(database, verdict.name), verdict, order);
  return verdict;
}

}  // namespace

bool VerifyResult::Differs() const {
  // One object on the server that the conversion does not know is enough, even when each table and
  // view agrees.
  return !strangers.empty() ||
         std::any_of(objects.begin(), objects.end(), [](const auto& o) { return o.Differs(); });
}

VerifyResult VerifyDatabase(const DirectoryInput& input, ServerSession& session,
                            const std::string& database, unsigned workers,
                            const SessionOpener& open) {
  VerifyResult result;
  const auto& described = input.descriptions.Tables;
  // Plans and descriptions are paired by index, so only the part both lists have is verified.
  const size_t count = std::min(input.plan.tables.size(), described.size());
  // Sized before any thread starts: each table writes to its own slot, and the vector is not
  // reallocated meanwhile.
  result.objects.resize(count);
  // No more workers than tables: 8 workers for 3 tables give 3.
  const unsigned wanted = static_cast<unsigned>(std::min<size_t>(workers, count));
  std::vector<std::unique_ptr<SqliteSource>> readers;
  if (wanted > 1 && open) readers = OpenChunkReaders(input.source, wanted);
  // Taken with a single worker, without an opener, or when no readers were opened: the caller's
  // own session and source then do all the tables in turn.
  if (readers.empty()) {
    for (size_t t = 0; t < count; ++t) {
      result.objects[t] =
          VerifyTable(input, input.source, input.plan.tables[t], *described[t], session, database);
    }
  } else {
    // A session and a source connection for each thread, tables taken in turn.
    std::vector<std::unique_ptr<ServerSession>> sessions;
    // All sessions are opened before the first thread starts, so if `open` throws, no running
    // thread is left behind.
    for (size_t w = 0; w < readers.size(); ++w) sessions.push_back(open());
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    std::vector<std::thread> threads;
    for (size_t w = 0; w < readers.size(); ++w) {
      // `w` is captured by value because the loop changes it. The rest is captured by reference
      // and outlives the threads, which are joined below.
      threads.emplace_back([&, w] {
        try {
          // The atomic increment gives each index to one thread only. After a failure the other
          // threads finish the table they are on and take no more.
          for (size_t t = next++; t < count && !failed; t = next++) {
            result.objects[t] = VerifyTable(input, *readers[w], input.plan.tables[t], *described[t],
                                            *sessions[w], database);
          }
        } catch (...) {
          // An exception that left a thread's function would end the program, so it is kept here
          // and thrown again by the calling thread.
          std::lock_guard<std::mutex> lock(errorMutex);
          // `exchange` returns false only to the first thread that fails, so a later error does
          // not replace the first.
          if (!failed.exchange(true)) firstError = std::current_exception();
        }
      });
    }
    // All threads must be joined before the rethrow: destroying a std::thread that is still
    // joinable ends the program.
    for (std::thread& thread : threads) thread.join();
    if (firstError) std::rethrow_exception(firstError);
  }
  // Views follow on the caller's session, after the tables, and are appended, which is safe now
  // that no thread writes to the vector.
  for (const CZVQueryInfo* view : input.views) {
    result.objects.push_back(VerifyView(input, *view, session, database));
  }
  // Runs last, since it needs the names of all tables and views verified.
  // information_schema.TABLES lists views too, so an unknown view is found as well.
  for (const std::string& name :
       session.Column("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                      "CAST(TABLE_SCHEMA AS BINARY) = " +
                      BytesLiteral(database) + " ORDER BY TABLE_NAME")) {
    const bool known = std::any_of(result.objects.begin(), result.objects.end(),
                                   [&](const ObjectVerdict& o) { return o.name == name; });
    if (!known) result.strangers.push_back(name);
  }
  return result;
}

std::string VerifyText(const VerifyResult& result, const std::string& database) {
  std::string text;
  // Counts objects, not cells or rows, for the closing line.
  int64_t differing = 0;
  for (const ObjectVerdict& object : result.objects) {
    text += std::string(object.view ? "view " : "table ") + Printable(object.name);
    if (object.name != object.sourceName) text += " (from " + Printable(object.sourceName) + ")";
    text += ": " + std::to_string(object.sourceRows) + " rows";
    // The server's count is given only when it differs from the source's.
    if (object.serverRows != object.sourceRows) {
      text += " (" + std::to_string(object.serverRows) + " on the server)";
    }
    text += ", " + std::to_string(object.cells) + " cells, " +
            std::to_string(object.differingCells) + " differing";
    if (object.missingRows != 0) text += ", " + std::to_string(object.missingRows) + " missing";
    if (object.extraRows != 0) text += ", " + std::to_string(object.extraRows) + " extra";
    if (object.misorderedRow != 0) {
      text += ", out of order from row " + std::to_string(object.misorderedRow);
    }
    if (object.expectedChanges != 0) {
      text += ", " + std::to_string(object.expectedChanges) + " changed by the conversion";
    }
    text += object.ordered ? " (in " + Printable(object.key) + " order)" : " (as a set of rows)";
    text += object.Differs() ? ": DIFFERS\n" : ": same\n";
    if (object.Differs()) ++differing;
    for (const std::string& problem : object.problems) text += "  " + problem + "\n";
    for (const CellDifference& d : object.differences) {
      // The key goes through Printable here, while `source` and `server` are added as they are,
      // since Shown has already made their bytes printable.
      text += "  " + Printable(d.key);
      // The column is empty when the difference concerns a whole row, such as a missing one.
      if (!d.column.empty()) text += ", column " + Printable(d.column);
      text += ": source " + d.source + ", server " + d.server + "\n";
    }
    // For an expected change `source` holds the description of the change, and `server` is not
    // printed.
    for (const CellDifference& d : object.expected) {
      text += "  expected: " + Printable(d.key) + ", column " + Printable(d.column) + ": " +
              d.source + "\n";
    }
    for (const std::string& rename : object.renames) {
      text += "  expected: " + Printable(rename) + "\n";
    }
  }
  for (const std::string& name : result.strangers) {
    text += "not in the conversion: " + Printable(name) + "\n";
  }
  if (!result.Differs()) {
    text += "The database '" + Printable(database) + "' holds what the source does (" +
            std::to_string(result.objects.size()) + " tables and views).\n";
  } else {
    // Objects outside the conversion are counted apart, so this line may say that 0 tables and
    // views differ.
    text += "The database '" + Printable(database) +
            "' differs from the source: " + std::to_string(differing) + " of " +
            std::to_string(result.objects.size()) + " tables and views, " +
            std::to_string(result.strangers.size()) + " objects not in the conversion.\n";
  }
  return text;
}

std::string VerifyJson(const VerifyResult& result, const std::string& database) {
  using Json = nlohmann::ordered_json;
  // Used for both the differences and the expected changes. The lists are capped by Note, so a
  // reader should take totals from the counts, not from the length of these arrays.
  const auto differences = [](const std::vector<CellDifference>& list) {
    Json all = Json::array();
    for (const CellDifference& d : list) {
      all.push_back(
          {{"key", d.key}, {"column", d.column}, {"source", d.source}, {"server", d.server}});
    }
    return all;
  };
  Json objects = Json::array();
  for (const ObjectVerdict& o : result.objects) {
    // The ordered JSON type keeps the members in the order written here.
    objects.push_back({{"name", o.name},
                       {"source", o.sourceName},
                       {"kind", o.view ? "view" : "table"},
                       {"compared", !o.ordered ? "as a set of rows"
                                    : o.view   ? "in its order"
                                               : "in key order"},
                       {"key", o.key},
                       {"sourceRows", o.sourceRows},
                       {"serverRows", o.serverRows},
                       {"cells", o.cells},
                       {"differingCells", o.differingCells},
                       {"missingRows", o.missingRows},
                       {"extraRows", o.extraRows},
                       {"misorderedRow", o.misorderedRow},
                       {"expectedChanges", o.expectedChanges},
                       {"same", !o.Differs()},
                       {"problems", o.problems},
                       {"differences", differences(o.differences)},
                       {"expected", differences(o.expected)},
                       {"renames", o.renames}});
  }
  // "same" at this level also takes in the objects listed under "notInConversion", so it can be
  // false while each object's own "same" is true.
  const Json json = {{"database", database},
                     {"same", !result.Differs()},
                     {"objects", objects},
                     {"notInConversion", result.strangers}};
  // Bytes that are not UTF-8 are already shown as escapes; nothing is dropped.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace zvdump
