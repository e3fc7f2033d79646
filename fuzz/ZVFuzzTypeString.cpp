// Fuzzes the MySQL column type model: a type text (the first line of the
// input, UTF-8) parsed into its parts, built back, and a default (the rest of
// the input) read by the type's data kind.
#include <string>
#include <string_view>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLKeywords.h"
#include "core/ZVTypes.h"
#include "core/ZVVariant.h"
#include "fuzz/ZVFuzzTarget.h"
#include "platform/ZVString.h"

namespace {

// Modifiers of words only: UNSIGNED ZEROFILL, CHARACTER SET latin1, ...
bool IsWords(std::u16string_view text) {
  for (char16_t c : text) {
    const bool word = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                      (c >= u'0' && c <= u'9') || c == u'_' || c == u' ';
    if (!word) return false;
  }
  return true;
}

}  // namespace

ZV_FUZZ_TARGET(type_string) {
  const std::string_view input = zvfuzz::Bytes(data, size);
  const std::size_t lineEnd = input.find('\n');
  const std::u16string type = zv::Utf8ToUtf16(input.substr(0, lineEnd));
  const std::u16string defaultText = lineEnd == std::string_view::npos
                                         ? std::u16string()
                                         : zv::Utf8ToUtf16(input.substr(lineEnd + 1));

  CZVMySQLDumpFieldInfo field(u"c", type, u"auto_increment", defaultText, size & 1);
  const std::u16string built = field.BuildTypeString();
  field.GetSQLTypeString();
  field.GetCorrect();
  field.HaveLength();
  field.NeedLength();
  field.HaveScale();
  field.HaveValue();
  field.HaveDefault();
  field.GetSQLTypeValues();
  if (const CZVVariant* value = field.GetDefault()) value->GetWideString();
  CZVMySQLDumpFieldInfo::GetDataType(type);
  CZVMySQLDumpFieldInfo::CorrectSQLSynonymous(type);

  // The built text parses again, and the parts can be changed one by one.
  CZVMySQLDumpFieldInfo again;
  again.ParseTypeString(built);
  again.BuildTypeString();
  again.SetDefault(defaultText);
  again.SetSQLLength(field.GetSQLLength());
  again.SetSQLScale(field.GetSQLScale());
  again.SetUnsigned(1);
  again.SetSQLTypeValues(field.GetSQLTypeValues());
  again.GetSQLTypeString();
  // A type of a listed keyword that the column accepts comes back the same
  // from its built text (an unlisted keyword and the modifiers are taken as
  // they are, unchecked).
  CZVMySQLDumpFieldInfo typeOnly;
  typeOnly.ParseTypeString(type);
  if (zv::FindKeyword(typeOnly.GetSQLType()) != nullptr &&
      IsWords(typeOnly.GetSQLTypeModifiers()) && !zv::IsTypeError(typeOnly.GetCorrect())) {
    const std::u16string accepted = typeOnly.BuildTypeString();
    CZVMySQLDumpFieldInfo reparsed;
    reparsed.ParseTypeString(accepted);
    zvfuzz::Check(reparsed.BuildTypeString() == accepted,
                  "an accepted type's text parses back to itself");
  }
  CZVMySQLDumpFieldInfo copy(field);
  static_cast<void>(copy.operator==(field));
  return 0;
}
