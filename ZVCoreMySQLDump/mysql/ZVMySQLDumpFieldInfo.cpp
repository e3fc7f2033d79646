// MySQL column types: the keyword table, the type-string scan and build, the
// attribute texts, defaults by data kind, validity and comparison.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"

#include <optional>
#include <string_view>

#include "core/ZVDatabaseInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVDateTime.h"
#include "platform/ZVString.h"

namespace {

// Whether a type keyword takes a default.
enum class DefaultRule { kNever, kUnlessAutoIncrement };

// What a type keyword takes. A keyword not listed takes nothing and is text.
struct KeywordProperties {
  std::u16string_view keyword;
  bool haveLength;
  bool needLength;
  bool haveScale;
  bool haveValue;
  DefaultRule haveDefault;
  DataTypes dataType;
};

constexpr DefaultRule kNever = DefaultRule::kNever;
constexpr DefaultRule kUnlessAI = DefaultRule::kUnlessAutoIncrement;

// VARBINARY and BINARY keep their length: MySQL refuses VARBINARY without one
// and reads a bare BINARY as BINARY(1).
// clang-format off
constexpr KeywordProperties kKeywords[] = {
    // keyword        length need   scale  value  default    data kind
    {u"DECIMAL",      true,  false, true,  false, kUnlessAI, zv::kDataTypeNumber},
    {u"FLOAT",        true,  false, true,  false, kUnlessAI, zv::kDataTypeNumber},
    {u"DOUBLE",       true,  false, true,  false, kUnlessAI, zv::kDataTypeNumber},
    {u"BIGINT",       true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"TINYINT",      true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"SMALLINT",     true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"INT",          true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"MEDIUMINT",    true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"YEAR",         true,  false, false, false, kUnlessAI, zv::kDataTypeNumber},
    {u"BOOL",         true,  false, false, false, kUnlessAI, zv::kDataTypeBoolean},
    {u"VARCHAR",      true,  true,  false, false, kUnlessAI, zv::kDataTypeText},
    {u"CHAR",         true,  true,  false, false, kUnlessAI, zv::kDataTypeText},
    {u"DATE",         false, false, false, false, kUnlessAI, zv::kDataTypeDateTime},
    {u"TIME",         false, false, false, false, kUnlessAI, zv::kDataTypeDateTime},
    {u"DATETIME",     false, false, false, false, kUnlessAI, zv::kDataTypeDateTime},
    {u"TIMESTAMP",    false, false, false, false, kUnlessAI, zv::kDataTypeDateTime},
    {u"TINYBLOB",     false, false, false, false, kNever,    zv::kDataTypeBinary},
    {u"MEDIUMBLOB",   false, false, false, false, kNever,    zv::kDataTypeBinary},
    {u"LONGBLOB",     false, false, false, false, kNever,    zv::kDataTypeBinary},
    {u"BLOB",         false, false, false, false, kNever,    zv::kDataTypeBinary},
    {u"VARBINARY",    true,  true,  false, false, kUnlessAI, zv::kDataTypeBinary},
    {u"BINARY",       true,  true,  false, false, kUnlessAI, zv::kDataTypeBinary},
    {u"TINYTEXT",     false, false, false, false, kNever,    zv::kDataTypeText},
    {u"MEDIUMTEXT",   false, false, false, false, kNever,    zv::kDataTypeText},
    {u"LONGTEXT",     false, false, false, false, kNever,    zv::kDataTypeText},
    {u"TEXT",         false, false, false, false, kNever,    zv::kDataTypeText},
    {u"ENUM",         false, false, false, true,  kUnlessAI, zv::kDataTypeText},
    {u"SET",          false, false, false, true,  kUnlessAI, zv::kDataTypeText},
};
// clang-format on

// Keywords MySQL reads as another keyword.
struct Synonym {
  std::u16string_view keyword;
  std::u16string_view standsFor;
};

constexpr Synonym kSynonyms[] = {
    {u"NUMERIC", u"DECIMAL"},
    {u"FIXED", u"DECIMAL"},
    {u"INTEGER", u"INT"},
    {u"REAL", u"DOUBLE"},
};

const KeywordProperties* FindKeyword(std::u16string_view type) {
  for (const KeywordProperties& entry : kKeywords) {
    if (zv::EqualsNoCase(entry.keyword, type)) return &entry;
  }
  return nullptr;
}

// Adds `word` to a blank-separated attribute text, or removes every form of it.
void SetWord(std::u16string& text, std::u16string_view word, int on) {
  if (zv::Contains(text, word)) {
    if (on) return;
    const std::u16string w(word);
    text = zv::ReplaceAll(text, w + u" ", u"");
    text = zv::ReplaceAll(text, u" " + w, u"");
    text = zv::ReplaceAll(text, word, u"");
  } else if (on) {
    if (!text.empty()) text += u' ';
    text += word;
  }
}

// Where the scan of a type text found its "(" and its space.
struct TypeScan {
  std::optional<size_t> paren;
  std::optional<size_t> space;
};

// Scans from position 1: a quote not after a backslash toggles quoting;
// outside quotes the last "(" is kept and the first space ends the scan.
TypeScan ScanTypeString(std::u16string_view s) {
  TypeScan scan;
  bool quoted = false;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == u'\'' && s[i - 1] != u'\\') {
      quoted = !quoted;
    } else if (!quoted && s[i] == u'(') {
      scan.paren = i;
    } else if (!quoted && s[i] == u' ') {
      scan.space = i;
      break;
    }
  }
  return scan;
}

// The text from `first` up to (not including) `end`; empty when the range is
// empty or lies outside the text.
std::u16string_view Range(std::u16string_view s, size_t first, size_t end) {
  if (first >= end || end > s.size()) return {};
  return s.substr(first, end - first);
}

}  // namespace

CZVMySQLDumpFieldInfo::CZVMySQLDumpFieldInfo() : SQLLength(0), SQLScale(0), NULLable(1) {}

CZVMySQLDumpFieldInfo::CZVMySQLDumpFieldInfo(std::u16string name, std::u16string typeString,
                                             std::u16string extra, std::u16string defaultText,
                                             int nullable)
    : SQLLength(0), SQLScale(0), NULLable(nullable) {
  SetName(std::move(name));
  SQLTypeExtra = zv::ToUpper(extra);
  ParseTypeString(std::move(typeString));
  SetDefault(std::move(defaultText));
  SetSrcName(GetName());
  SrcTypeString = GetSQLTypeString();
}

CZVMySQLDumpFieldInfo::CZVMySQLDumpFieldInfo(const CZVMySQLDumpFieldInfo& other)
    : CZVFieldInfo(other),
      SQLType(other.SQLType),
      SQLTypeModifiers(other.SQLTypeModifiers),
      SQLTypeValues(other.SQLTypeValues),
      SQLTypeExtra(other.SQLTypeExtra),
      SrcTypeString(other.SrcTypeString),
      SQLLength(other.SQLLength),
      SQLScale(other.SQLScale),
      NULLable(other.NULLable),
      Default(other.Default) {}

CZVMySQLDumpFieldInfo& CZVMySQLDumpFieldInfo::operator=(const CZVMySQLDumpFieldInfo& other) {
  if (this == &other) return *this;
  ID = other.ID;
  Name = other.Name;
  SrcName = other.SrcName;
  Selected = other.Selected;
  LowerCase = other.LowerCase;
  SQLType = other.SQLType;
  SQLTypeModifiers = other.SQLTypeModifiers;
  SQLTypeValues = other.SQLTypeValues;
  SQLTypeExtra = other.SQLTypeExtra;
  SrcTypeString = other.SrcTypeString;
  SQLLength = other.SQLLength;
  SQLScale = other.SQLScale;
  NULLable = other.NULLable;
  Default = other.Default;
  NoteNameChange();  // the name may have changed: rows written later must see it
  return *this;
}

DBTypes CZVMySQLDumpFieldInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

ZVTypeErrors CZVMySQLDumpFieldInfo::GetCorrect() const {
  if (!TableInfo) return zv::kCorrect;
  const std::u16string name = GetName();
  CZVDatabaseInfo* database = TableInfo->GetDatabaseInfo();
  if (database && zv::ContainsAnyOf(name, database->GetGarbageSymbols())) {
    return zv::kErrorGarbageSymbol;
  }
  if (TableInfo->GetCopyStructure() && GetAutoIncrement()) {
    // MySQL accepts an auto-increment column only as part of a key.
    for (const auto& index : TableInfo->Indexes) {
      if (index && index->GetSelected() && index->GetFieldByName(name)) return zv::kCorrect;
    }
    return zv::kWarningAutoIncrement;
  }
  return zv::kCorrect;
}

CZVMySQLDumpFieldInfo* CZVMySQLDumpFieldInfo::Clone(int /*selectedOnly*/) const {
  return new CZVMySQLDumpFieldInfo(*this);
}

bool CZVMySQLDumpFieldInfo::operator==(const CZVObjectInfo& other) const {
  if (other.GetDBType() != zv::kDBTypeMySQL) return false;
  const auto* x = dynamic_cast<const CZVMySQLDumpFieldInfo*>(&other);
  if (!x) return false;
  if (GetName() != x->GetName()) return false;
  if (!zv::EqualsNoCase(GetSQLType(), x->GetSQLType()) || GetNULLable() != x->GetNULLable() ||
      GetUnsigned() != x->GetUnsigned() || GetAutoIncrement() != x->GetAutoIncrement() ||
      !zv::EqualsNoCase(GetSQLTypeModifiers(), x->GetSQLTypeModifiers())) {
    return false;
  }
  if (x->HaveLength() && GetSQLLength() != x->GetSQLLength()) return false;
  if (x->HaveScale() && GetSQLScale() != x->GetSQLScale()) return false;
  if (x->HaveDefault() && !(*GetDefault() == *x->GetDefault())) return false;
  if (x->HaveValue() && !zv::EqualsNoCase(GetSQLTypeValues(), x->GetSQLTypeValues())) return false;
  return true;
}

bool CZVMySQLDumpFieldInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

int CZVMySQLDumpFieldInfo::HaveLength() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->haveLength;
}

int CZVMySQLDumpFieldInfo::NeedLength() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->needLength;
}

int CZVMySQLDumpFieldInfo::HaveScale() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->haveScale;
}

int CZVMySQLDumpFieldInfo::HaveDefault() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->haveDefault == DefaultRule::kUnlessAutoIncrement && !GetAutoIncrement();
}

int CZVMySQLDumpFieldInfo::HaveValue() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->haveValue;
}

DataTypes CZVMySQLDumpFieldInfo::GetDataType(std::u16string type) {
  const KeywordProperties* entry = FindKeyword(type);
  return entry ? entry->dataType : zv::kDataTypeText;
}

DataTypes CZVMySQLDumpFieldInfo::GetDataType() const {
  return GetDataType(SQLType);
}

std::u16string CZVMySQLDumpFieldInfo::GetSQLTypeString() const {
  std::u16string text = BuildTypeString();
  if (GetAutoIncrement()) text += u" AUTO_INCREMENT";
  text += NULLable ? u", NULL" : u", NOT NULL";
  return text;
}

std::u16string CZVMySQLDumpFieldInfo::GetSrcTypeString() const {
  return SrcTypeString;
}
void CZVMySQLDumpFieldInfo::SetSrcTypeString(std::u16string typeString) {
  SrcTypeString = std::move(typeString);
}

std::u16string CZVMySQLDumpFieldInfo::GetSQLType() const {
  return SQLType;
}
int CZVMySQLDumpFieldInfo::GetSQLLength() const {
  return HaveLength() ? SQLLength : 0;
}
int CZVMySQLDumpFieldInfo::GetSQLScale() const {
  return HaveScale() ? SQLScale : 0;
}
CZVVariant* CZVMySQLDumpFieldInfo::GetDefault() const {
  return &Default;
}
int CZVMySQLDumpFieldInfo::GetNULLable() const {
  return NULLable;
}

int CZVMySQLDumpFieldInfo::GetUnsigned() const {
  return zv::Contains(SQLTypeModifiers, u"UNSIGNED");
}

int CZVMySQLDumpFieldInfo::GetAutoIncrement() const {
  return !SQLTypeExtra.empty() && zv::Contains(SQLTypeExtra, u"AUTO_INCREMENT");
}

void CZVMySQLDumpFieldInfo::SetSQLType(std::u16string type) {
  SQLType = CorrectSQLSynonymous(std::move(type));
}

void CZVMySQLDumpFieldInfo::SetSQLLength(int length) {
  SQLLength = length;
}
void CZVMySQLDumpFieldInfo::SetSQLScale(int scale) {
  SQLScale = scale;
}
void CZVMySQLDumpFieldInfo::SetNULLable(int nullable) {
  NULLable = nullable;
}

void CZVMySQLDumpFieldInfo::SetDefault(std::u16string value) {
  const DataTypes kind = GetDataType();
  switch (kind) {
    case zv::kDataTypeBinary:
      SetNullDefault();
      return;
    case zv::kDataTypeNumber:
    case zv::kDataTypeBoolean:
      if (zv::ParseDouble(value) == 0.0) value = std::u16string(1, u'0');
      break;
    case zv::kDataTypeDateTime:
      if (CZVDateTime::Parse(value).GetStatus() != CZVDateTime::kValid) {
        SetNullDefault();
        return;
      }
      break;
    default:
      break;
  }
  Default.SetWideString(value.c_str(), kind);
}

void CZVMySQLDumpFieldInfo::SetDefault(CZVVariant* value) {
  if (!value || value->IsNULL()) {
    SetNullDefault();
    return;
  }
  const char16_t* text = value->GetWideString();
  SetDefault(std::u16string(text ? text : u""));
}

void CZVMySQLDumpFieldInfo::SetNullDefault() {
  Default.SetWideString(nullptr, GetDataType());
}

void CZVMySQLDumpFieldInfo::SetUnsigned(int isUnsigned) {
  SetWord(SQLTypeModifiers, u"UNSIGNED", isUnsigned);
}

void CZVMySQLDumpFieldInfo::SetAutoIncrement(int autoIncrement) {
  SetWord(SQLTypeExtra, u"AUTO_INCREMENT", autoIncrement);
}

void CZVMySQLDumpFieldInfo::SetSQLTypeModifiers(std::u16string modifiers) {
  SQLTypeModifiers = std::move(modifiers);
}

std::u16string CZVMySQLDumpFieldInfo::GetSQLTypeValues() const {
  return HaveValue() ? SQLTypeValues : std::u16string();
}

void CZVMySQLDumpFieldInfo::SetSQLTypeValues(std::u16string values) {
  SQLTypeValues = std::move(values);
}

void CZVMySQLDumpFieldInfo::SetSQLTypeExtra(std::u16string extra) {
  SQLTypeExtra = zv::ToUpper(extra);
}

std::u16string CZVMySQLDumpFieldInfo::BuildTypeString() const {
  std::u16string text = SQLType;
  if (HaveLength()) {
    if (HaveScale()) {
      if (SQLLength != 0 || SQLScale != 0 || NeedLength()) {
        zv::AppendFormat(text, u"(%d,%d)", {SQLLength, SQLScale});
      }
    } else if (SQLLength != 0 || NeedLength()) {
      zv::AppendFormat(text, u"(%d)", {SQLLength});
    }
  } else if (HaveValue()) {
    text += u"(" + SQLTypeValues + u")";
  }
  if (!SQLTypeModifiers.empty()) text += u" " + SQLTypeModifiers;
  return text;
}

void CZVMySQLDumpFieldInfo::ParseTypeString(std::u16string typeString) {
  SQLType.clear();
  SQLTypeValues.clear();
  SQLTypeModifiers.clear();
  SQLLength = 0;
  SQLScale = 0;
  if (typeString.empty()) return;

  const std::u16string_view s = typeString;
  const TypeScan scan = ScanTypeString(s);
  if (scan.paren) {
    const size_t p = *scan.paren;
    SQLType = CorrectSQLSynonymous(zv::ToUpper(s.substr(0, p)));
    // The character before the space (or the last one) is taken to be the
    // closing parenthesis; a text cut short gives an empty inner part.
    std::u16string_view inner;
    if (scan.space) {
      const size_t q = *scan.space;
      inner = Range(s, p + 1, q - 1);
      SQLTypeModifiers = zv::ToUpper(s.substr(q + 1));
    } else {
      inner = Range(s, p + 1, s.size() - 1);
    }
    if (HaveValue()) {
      SQLTypeValues = std::u16string(inner);
    } else if (HaveLength() && HaveScale()) {
      const size_t comma = inner.find(u',');
      if (comma == std::u16string_view::npos) {
        SQLLength = zv::ParseInt(inner);
      } else {
        if (comma >= 1) SQLLength = zv::ParseInt(inner.substr(0, comma));
        if (comma + 1 < inner.size()) SQLScale = zv::ParseInt(inner.substr(comma + 1));
      }
    } else if (HaveLength()) {
      SQLLength = zv::ParseInt(inner);
    }
  } else if (scan.space) {
    const size_t q = *scan.space;
    SQLType = CorrectSQLSynonymous(zv::ToUpper(s.substr(0, q)));
    SQLTypeModifiers = zv::ToUpper(s.substr(q + 1));
  } else {
    SQLType = CorrectSQLSynonymous(zv::ToUpper(s));
  }
  SetSrcName(GetName());
  SrcTypeString = GetSQLTypeString();
}

std::u16string CZVMySQLDumpFieldInfo::CorrectSQLSynonymous(std::u16string type) {
  for (const Synonym& synonym : kSynonyms) {
    if (zv::EqualsNoCase(synonym.keyword, type)) return std::u16string(synonym.standsFor);
  }
  return type;
}
