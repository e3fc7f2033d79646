// Fuzzes the MySQL column type model: a type text (the first line of the
// input, UTF-8) parsed into its parts, built back, and a default (the rest of
// the input) read by the type's data kind.
#include <string>
#include <string_view>

#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "core/ZVVariant.h"
#include "fuzz/ZVFuzzTarget.h"
#include "platform/ZVString.h"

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
  CZVMySQLDumpFieldInfo copy(field);
  static_cast<void>(copy.operator==(field));
  return 0;
}
