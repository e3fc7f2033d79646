// Key values as the script writes them, and texts checked character by
// character.
#include "zvdump/scan/SourceProbes.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "zvdump/plan/CharsetRepertoires.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

// The value as a string column receives it; false for NULL and for what
// becomes NULL.
bool WrittenForm(const SqliteRowCursor& rows, int column, std::string& out) {
  switch (rows.Type(column)) {
    case StorageClass::kNull:
      return false;
    case StorageClass::kInteger:
      out = IntegerText(rows.Integer(column));
      return true;
    case StorageClass::kReal: {
      const auto text = RealText(rows.Real(column));
      if (!text) return false;
      out = *text;
      return true;
    }
    default:
      out = std::string(rows.Bytes(column));
      return true;
  }
}

// The fold as SqliteSource::KeysRepeat numbers it, or -1 when it has none
// for it.
int SqliteFold(TextFold fold) {
  switch (fold) {
    case TextFold::kNone:
      return 0;
    case TextFold::kAsciiCase:
      return 1;
    case TextFold::kTrailingBlanks:
      return 2;
    default:
      return -1;
  }
}

// The rows' keys over `parts`, each folded and written with its length first
// so that parts cannot run into each other; rows with a NULL part are left
// out. `each` returns true to stop.
void ForEachKey(SqliteSource& source, const SqliteTable& table, const std::vector<KeyPart>& parts,
                const std::function<bool(const std::string&)>& each) {
  std::vector<int> columns;
  for (const KeyPart& part : parts) columns.push_back(part.column);
  const auto rows = source.OpenColumns(table, columns);
  std::string key;
  std::string value;
  while (rows->Next()) {
    key.clear();
    bool complete = true;
    for (size_t i = 0; i < parts.size() && complete; ++i) {
      complete = WrittenForm(*rows, static_cast<int>(i), value);
      value = FoldedText(value, parts[i].fold);
      key += std::to_string(value.size()) + ":" + value;
    }
    if (complete && each(key)) return;
  }
}

}  // namespace

std::string FoldedText(std::string_view text, TextFold fold) {
  std::string folded;
  if (Folds(fold, TextFold::kIgnorableControls)) {
    for (const char c : text) {
      if (!IsIgnorableControl(static_cast<unsigned char>(c))) folded += c;
    }
  } else {
    folded = std::string(text);
  }
  if (Folds(fold, TextFold::kAsciiCase)) folded = AsciiLower(folded);
  if (Folds(fold, TextFold::kTrailingBlanks)) {
    while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  }
  return folded;
}

bool KeyValuesCollide(SqliteSource& source, const SqliteTable& table,
                      const std::vector<KeyPart>& parts) {
  std::vector<int> columns;
  std::vector<int> folds;
  bool inSqlite = true;
  for (const KeyPart& part : parts) {
    columns.push_back(part.column);
    folds.push_back(SqliteFold(part.fold));
    inSqlite = inSqlite && !part.mixed && folds.back() >= 0;
  }
  if (inSqlite) return source.KeysRepeat(table, columns, folds);
  // Two rows with the same key have the same hash: only the rows whose hash
  // another row has too are compared whole.
  const std::hash<std::string> hash;
  std::vector<size_t> hashes;
  ForEachKey(source, table, parts, [&](const std::string& key) {
    hashes.push_back(hash(key));
    return false;
  });
  std::sort(hashes.begin(), hashes.end());
  std::vector<size_t> shared;
  for (size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i] == hashes[i - 1] && (shared.empty() || shared.back() != hashes[i])) {
      shared.push_back(hashes[i]);
    }
  }
  if (shared.empty()) return false;
  std::vector<size_t>().swap(hashes);
  std::unordered_set<std::string> seen;
  bool repeated = false;
  ForEachKey(source, table, parts, [&](const std::string& key) {
    if (!std::binary_search(shared.begin(), shared.end(), hash(key))) return false;
    repeated = !seen.insert(key).second;
    return repeated;
  });
  return repeated;
}

bool TextsFitRepertoire(SqliteSource& source, const SqliteTable& table, int column,
                        std::string_view set) {
  const auto rows = source.OpenColumns(table, {column});
  while (rows->Next()) {
    if (rows->Type(0) != StorageClass::kText) continue;
    const std::string_view text = rows->Bytes(0);
    for (size_t at = 0; at < text.size();) {
      const auto lead = static_cast<unsigned char>(text[at]);
      const size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
      const Utf8Scan scan = ScanUtf8(text.substr(at, length));
      if (!scan.valid || !RepertoireHolds(set, scan.maxCodePoint)) return false;
      at += length;
    }
  }
  return true;
}

bool TextsHoldIgnorableControls(SqliteSource& source, const SqliteTable& table, int column) {
  const auto rows = source.OpenColumns(table, {column});
  while (rows->Next()) {
    if (rows->Type(0) != StorageClass::kText) continue;
    const std::string_view text = rows->Bytes(0);
    // In UTF-8 these bytes stand only for themselves.
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return IsIgnorableControl(static_cast<unsigned char>(c)); })) {
      return true;
    }
  }
  return false;
}

}  // namespace zvdump
