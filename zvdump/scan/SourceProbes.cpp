// Key values as the script writes them, and texts checked character by
// character.
#include "zvdump/scan/SourceProbes.h"

#include <unordered_set>

#include "zvdump/plan/CharsetRepertoires.h"
#include "zvdump/text/Utf8Text.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {
namespace {

void Fold(std::string& text, TextFold fold) {
  if (fold == TextFold::kAsciiCase) {
    text = AsciiLower(text);
  } else if (fold == TextFold::kTrailingBlanks) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
}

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

}  // namespace

bool KeyValuesCollide(SqliteSource& source, const SqliteTable& table,
                      const std::vector<KeyPart>& parts) {
  std::vector<int> columns;
  std::vector<int> folds;
  bool mixed = false;
  for (const KeyPart& part : parts) {
    columns.push_back(part.column);
    folds.push_back(part.fold == TextFold::kAsciiCase        ? 1
                    : part.fold == TextFold::kTrailingBlanks ? 2
                                                             : 0);
    mixed = mixed || part.mixed;
  }
  if (!mixed) return source.KeysRepeat(table, columns, folds);
  const auto rows = source.OpenColumns(table, columns);
  std::unordered_set<std::string> seen;
  std::string key;
  std::string value;
  while (rows->Next()) {
    key.clear();
    bool complete = true;
    for (size_t i = 0; i < parts.size() && complete; ++i) {
      complete = WrittenForm(*rows, static_cast<int>(i), value);
      Fold(value, parts[i].fold);
      // Each part with its length first, so parts cannot run into each other.
      key += std::to_string(value.size()) + ":" + value;
    }
    if (complete && !seen.insert(key).second) return true;
  }
  return false;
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

}  // namespace zvdump
