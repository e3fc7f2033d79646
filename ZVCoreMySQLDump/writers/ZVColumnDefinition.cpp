#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"

namespace zv {
namespace {

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'$' || c >= 0x80;
}

// True when `text` holds the word DEFAULT (any case) outside quotes: the
// attributes carry a DEFAULT clause of their own.
bool HasDefaultWord(std::u16string_view text) {
  constexpr std::u16string_view kWord = u"default";
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      // Skip the quoted part; a backslash escapes the next character and a
      // doubled quote stands for one.
      for (++i; i < text.size(); ++i) {
        if (text[i] == u'\\' && c != u'`') {
          ++i;
        } else if (text[i] == c) {
          if (i + 1 < text.size() && text[i + 1] == c) {
            ++i;
          } else {
            break;
          }
        }
      }
      ++i;
      continue;
    }
    if (!IsWordChar(c)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsWordChar(text[end])) ++end;
    if (EqualsNoCase(text.substr(i, end - i), kWord)) return true;
    i = end;
  }
  return false;
}

}  // namespace

std::u16string_view NullText(const CZVMySQLDumpFieldInfo& field) {
  return field.GetNULLable() ? u"NULL" : u"NOT NULL";
}

void AppendDefaultClause(std::u16string& out, const CZVMySQLDumpFieldInfo& field) {
  if (!field.HaveDefault()) return;
  // A DEFAULT among the type's modifiers or the extra attributes is the
  // column's default; a second one would override it.
  if (HasDefaultWord(field.GetSQLTypeModifiers()) || HasDefaultWord(field.GetSQLTypeExtra())) {
    return;
  }
  const CZVVariant* value = field.GetDefault();
  if (value == nullptr || value->IsNULL()) {
    // A NOT NULL column with a NULL default gets no clause at all.
    if (field.GetNULLable()) out.append(u"DEFAULT NULL");
    return;
  }
  out.append(u"DEFAULT ");
  // An infinite or NaN default is refused: no column holds it, and NULL in
  // its place would change the column the host asked for.
  out.append(BuildDefaultString(*value, NonFiniteNumbers::kRefuse));
}

void AppendColumnDefinition(std::u16string& out, const CZVMySQLDumpFieldInfo& field,
                            std::u16string_view name, int quoteNames) {
  AppendSqlName(out, name, quoteNames);
  out.push_back(u' ');
  out.append(field.BuildTypeString());
  out.push_back(u' ');
  out.append(NullText(field));
  out.push_back(u' ');
  AppendDefaultClause(out, field);
  out.push_back(u' ');
  out.append(field.GetSQLTypeExtra());
}

}  // namespace zv
