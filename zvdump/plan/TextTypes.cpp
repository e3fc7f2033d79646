// Narrowing LONGTEXT columns to the text type the command line chose.
#include "zvdump/plan/TextTypes.h"

#include "zvdump/planfile/PlanTypes.h"

namespace zvdump {

// Refused text leaves `type` as it was. The upper bound on a VARCHAR length is that of one byte
// per character; what a wider character set allows is checked later, by NarrowTextColumn through
// RowBytes.
bool ReadTextType(const std::string& text, MySqlType& type) {
  MySqlType read;
  if (!ReadPlanType(text, read) || read.kind != MySqlKind::kText) return false;
  static const char* const kKeywords[] = {"TEXT", "MEDIUMTEXT", "LONGTEXT", "VARCHAR"};
  for (const char* keyword : kKeywords) {
    if (read.keyword != keyword) continue;
    if (read.keyword == "VARCHAR" && (read.length < 1 || read.length > kMaxRowBytes)) return false;
    type = read;
    return true;
  }
  return false;
}

void NarrowTextColumn(const std::string& table, ColumnPlan& column, const MySqlType& chosen,
                      const CharsetInfo& charset, std::vector<Notice>& notices) {
  if (column.type.kind != MySqlKind::kText || column.type.keyword != "LONGTEXT") return;
  MySqlType narrow = chosen;
  // The mapper's character set and collation go in first, so that the comparison, the misfit check
  // and the row size below all see the type the column would really get.
  narrow.charset = column.type.charset;
  narrow.collation = column.type.collation;
  if (narrow == column.type) return;
  const std::string name = narrow.TypeText();
  // The mapper gave the column a set that holds its texts; only lengths are
  // left to check.
  std::string misfit =
      DataMisfit(narrow, column.stats, charset, [](const std::string&) { return true; });
  // With 4 bytes per character a VARCHAR(20000) counts 20000 * 4 + 2 = 80002 bytes, more than a
  // row takes, even when every stored text is short.
  if (misfit.empty() && narrow.keyword == "VARCHAR" && RowBytes(narrow, charset) > kMaxRowBytes) {
    misfit = "a " + name + " of " + (narrow.charset.empty() ? charset.name : narrow.charset) +
             " is longer than a MySQL row can be";
  }
  if (!misfit.empty()) {
    notices.push_back(MakeNotice(Notice::Level::kError, table, column.name,
                                 "cannot be " + name + " (--text-type): " + misfit +
                                     "; choose a wider --text-type, or leave it out for LONGTEXT"));
    // The column stays LONGTEXT after the error.
    return;
  }
  column.type = narrow;
}

}  // namespace zvdump
