// MySQL column types: the keyword table, the type-string scan and build, the
// attribute texts, defaults by data kind, validity and comparison.
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"

#include <string_view>

#include "ZVCoreMySQLDump/mysql/ZVMySQLKeywords.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLTypeText.h"
#include "core/ZVDatabaseInfo.h"
#include "core/ZVIndexInfo.h"
#include "core/ZVTableInfo.h"
#include "platform/ZVString.h"

namespace {

using zv::DefaultRule;
using zv::FindKeyword;
using zv::KeywordProperties;

// Keywords MySQL reads as another keyword.
struct Synonym {
  std::u16string_view keyword;
  std::u16string_view standsFor;
};

// Besides the four of the SQL standard, the one-word names MySQL takes from
// other engines, so that their lengths are kept (CHARACTER(4) is CHAR(4)).
constexpr Synonym kSynonyms[] = {
    {u"NUMERIC", u"DECIMAL"}, {u"FIXED", u"DECIMAL"},       {u"INTEGER", u"INT"},
    {u"REAL", u"DOUBLE"},     {u"DEC", u"DECIMAL"},         {u"CHARACTER", u"CHAR"},
    {u"BOOLEAN", u"BOOL"},    {u"INT1", u"TINYINT"},        {u"INT2", u"SMALLINT"},
    {u"INT3", u"MEDIUMINT"},  {u"MIDDLEINT", u"MEDIUMINT"}, {u"INT4", u"INT"},
    {u"INT8", u"BIGINT"},     {u"FLOAT4", u"FLOAT"},        {u"FLOAT8", u"DOUBLE"},
};

// Adds `word` to a blank-separated attribute text, or removes every form of it.
void SetWord(std::u16string& text, std::u16string_view word, int on) {
  // The word is matched anywhere in the text, so adding it a second time changes nothing.
  if (zv::Contains(text, word)) {
    if (on) return;
    const std::u16string w(word);
    // The word goes together with one neighbouring blank, so that no stray blank is left:
    // "UNSIGNED ZEROFILL" matches here, "ZEROFILL UNSIGNED" on the next line, and both leave
    // "ZEROFILL". The last replacement handles the word standing alone.
    text = zv::ReplaceAll(text, w + u" ", u"");
    text = zv::ReplaceAll(text, u" " + w, u"");
    text = zv::ReplaceAll(text, word, u"");
  } else if (on) {
    if (!text.empty()) text += u' ';
    text += word;
  }
}

}  // namespace

CZVMySQLDumpFieldInfo::CZVMySQLDumpFieldInfo()
    : SQLLength(0), SQLScale(0), NULLable(1), SQLScaleGiven(false) {}

CZVMySQLDumpFieldInfo::CZVMySQLDumpFieldInfo(std::u16string name, std::u16string typeString,
                                             std::u16string extra, std::u16string defaultText,
                                             int nullable)
    : SQLLength(0), SQLScale(0), NULLable(nullable), SQLScaleGiven(false) {
  SetName(std::move(name));
  // Set before the parse, because ParseTypeString leaves the extra attributes alone but builds the
  // source type text from them.
  SQLTypeExtra = zv::UpperOutsideQuotes(extra);
  ParseTypeString(std::move(typeString));
  // Needs the parsed type, whose data kind decides how the text is read.
  SetDefault(std::move(defaultText));
  // ParseTypeString returns early for an empty type string without recording the source, so it is
  // recorded here for that case too.
  SetSrcName(GetName());
  SrcTypeString = GetSQLTypeString();
}

// Members are listed by hand here and in the assignment operator, so a new member must be added to
// both.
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
      Default(other.Default),
      SQLScaleGiven(other.SQLScaleGiven) {}

CZVMySQLDumpFieldInfo& CZVMySQLDumpFieldInfo::operator=(const CZVMySQLDumpFieldInfo& other) {
  if (this == &other) return *this;
  // The base members are copied one by one, leaving out TableInfo, so that the column stays with
  // its own table.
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
  SQLScaleGiven = other.SQLScaleGiven;
  NoteNameChange();  // the name may have changed: rows written later must see it
  return *this;
}

DBTypes CZVMySQLDumpFieldInfo::GetDBType() const {
  return zv::kDBTypeMySQL;
}

// The first problem found is the one returned, so the auto-increment warning appears only when
// name, type and default have passed. Without a table or database there is no list of forbidden
// characters, and the name check is skipped.
ZVTypeErrors CZVMySQLDumpFieldInfo::GetCorrect() const {
  const std::u16string name = GetName();
  CZVDatabaseInfo* database = TableInfo ? TableInfo->GetDatabaseInfo() : nullptr;
  if (database && zv::ContainsAnyOf(name, database->GetGarbageSymbols())) {
    return zv::kErrorGarbageSymbol;
  }
  // What MySQL refuses makes the whole statement fail, table or not.
  if (!TypeIsAccepted()) return zv::kErrorColumnType;
  if (!DefaultIsAccepted()) return zv::kErrorColumnDefault;
  if (TableInfo && TableInfo->GetCopyStructure() && GetAutoIncrement()) {
    // MySQL accepts an auto-increment column only as part of a key.
    for (const auto& index : TableInfo->Indexes) {
      // One selected index holding the column is enough, whatever the column's position in it;
      // null entries are skipped.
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
  // Type keyword and auto-increment are known to be equal here, so what the other column's type
  // takes holds for this one too. Parts the type does not take are ignored, even if stale values
  // are still stored.
  if (x->HaveLength() && GetSQLLength() != x->GetSQLLength()) return false;
  if (x->HaveScale() && GetSQLScale() != x->GetSQLScale()) return false;
  if (x->HaveDefault() && !(*GetDefault() == *x->GetDefault())) return false;
  if (x->HaveValue() && !zv::EqualsNoCase(GetSQLTypeValues(), x->GetSQLTypeValues())) return false;
  return true;
}

bool CZVMySQLDumpFieldInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}

// A keyword missing from the table answers 0 here and in the similar queries below, so such a type
// is written as its bare keyword plus modifiers.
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
  // An auto-increment column has no default, whatever its keyword allows.
  return entry && entry->haveDefault == DefaultRule::kUnlessAutoIncrement && !GetAutoIncrement();
}

int CZVMySQLDumpFieldInfo::HaveValue() const {
  const KeywordProperties* entry = FindKeyword(SQLType);
  return entry && entry->haveValue;
}

DataTypes CZVMySQLDumpFieldInfo::GetDataType(std::u16string type) {
  const KeywordProperties* entry = FindKeyword(type);
  // Unlisted types count as text, so SetDefault stores their default unchanged.
  return entry ? entry->dataType : zv::kDataTypeText;
}

DataTypes CZVMySQLDumpFieldInfo::GetDataType() const {
  return GetDataType(SQLType);
}

// Of the extra attributes only AUTO_INCREMENT is written. A NOT NULL column of type CHAR(4) gives
// "CHAR(4), NOT NULL".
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
  // A stored length is hidden, not erased, while the type takes none; it shows again if the type
  // changes to one that does.
  return HaveLength() ? SQLLength : 0;
}
int CZVMySQLDumpFieldInfo::GetSQLScale() const {
  return HaveScale() ? SQLScale : 0;
}
CZVVariant* CZVMySQLDumpFieldInfo::GetDefault() const {
  // Points into the column itself: the caller must not delete it, and a change made through it
  // skips the reading that SetDefault does.
  return &Default;
}
int CZVMySQLDumpFieldInfo::GetNULLable() const {
  return NULLable;
}

int CZVMySQLDumpFieldInfo::GetUnsigned() const {
  // The parser upper-cases modifiers, but SetSQLTypeModifiers stores them as given, so its callers
  // must pass UNSIGNED in capitals to have it seen here.
  return zv::Contains(SQLTypeModifiers, u"UNSIGNED");
}

int CZVMySQLDumpFieldInfo::GetAutoIncrement() const {
  return !SQLTypeExtra.empty() && zv::Contains(SQLTypeExtra, u"AUTO_INCREMENT");
}

void CZVMySQLDumpFieldInfo::SetSQLType(std::u16string type) {
  // Only the keyword changes. Length, scale, values and default stay, so a default already stored
  // must be set again to be read by the new type's kind.
  SQLType = CorrectSQLSynonymous(std::move(type));
}

void CZVMySQLDumpFieldInfo::SetSQLLength(int length) {
  SQLLength = length;
}
void CZVMySQLDumpFieldInfo::SetSQLScale(int scale) {
  SQLScale = scale;
  // Set even for a scale of 0, so a FLOAT of length 7 is then written FLOAT(7,0) instead of
  // FLOAT(7).
  SQLScaleGiven = true;
}
void CZVMySQLDumpFieldInfo::SetNULLable(int nullable) {
  NULLable = nullable;
}

// The text is read by the kind of the current type, so the type must be set first.
void CZVMySQLDumpFieldInfo::SetDefault(std::u16string value) {
  const DataTypes kind = GetDataType();
  if (kind == zv::kDataTypeBinary || (kind == zv::kDataTypeDateTime && !ReadsAsDateTime(value))) {
    SetNullDefault();
    return;
  }
  // For a number column " 0x1F " is stored as "31" and "0.00" as "0".
  if (kind == zv::kDataTypeNumber || kind == zv::kDataTypeBoolean) value = NumberDefaultText(value);
  Default.SetWideString(value.c_str(), kind);
}

void CZVMySQLDumpFieldInfo::SetDefault(CZVVariant* value) {
  if (!value || value->IsNULL()) {
    SetNullDefault();
    return;
  }
  const char16_t* text = value->GetWideString();
  // The text is copied before Default changes, so passing this column's own GetDefault pointer
  // works. A missing text is read as an empty one.
  SetDefault(std::u16string(text ? text : u""));
}

void CZVMySQLDumpFieldInfo::SetNullDefault() {
  // A null pointer stores NULL, as distinct from an empty text, and the value still carries the
  // column's data kind.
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
  SQLTypeExtra = zv::UpperOutsideQuotes(extra);
}

bool CZVMySQLDumpFieldInfo::WritesScale() const {
  if (!HaveLength() || !HaveScale()) return false;
  // FLOAT(p) is a precision of its own, FLOAT(M,D) a width and scale.
  if (zv::EqualsNoCase(SQLType, u"FLOAT")) return SQLScaleGiven || SQLScale != 0;
  // With length and scale both 0 nothing is written unless the type needs a length, so a plain
  // DECIMAL stays plain, while length 10 and scale 0 give DECIMAL(10,0).
  return SQLLength != 0 || SQLScale != 0 || NeedLength();
}

std::u16string CZVMySQLDumpFieldInfo::BuildTypeString() const {
  std::u16string text = SQLType;
  if (WritesScale()) {
    zv::AppendFormat(text, u"(%d,%d)", {SQLLength, SQLScale});
  } else if (HaveLength()) {
    // A length of 0 means none was given and is left out, except for types that cannot do without
    // one.
    if (SQLLength != 0 || NeedLength()) zv::AppendFormat(text, u"(%d)", {SQLLength});
  } else if (HaveValue()) {
    text += u"(" + SQLTypeValues + u")";
  }
  if (!SQLTypeModifiers.empty()) text += u" " + SQLTypeModifiers;
  return text;
}

void CZVMySQLDumpFieldInfo::ParseTypeString(std::u16string typeString) {
  // Every part is cleared first, so nothing of the former type survives when the new text lacks
  // that part. An empty text stops after this, keeping the former source name and source text.
  SQLType.clear();
  SQLTypeValues.clear();
  SQLTypeModifiers.clear();
  SQLLength = 0;
  SQLScale = 0;
  SQLScaleGiven = false;
  if (typeString.empty()) return;

  const zv::TypeTextParts parts = zv::SplitTypeText(typeString);
  // The synonym is replaced before the keyword lookup, so that "numeric(10,2)" is split by the
  // rules of DECIMAL, into length 10 and scale 2.
  SQLType = CorrectSQLSynonymous(zv::ToUpper(parts.keyword));
  SQLTypeModifiers = zv::UpperOutsideQuotes(parts.modifiers);
  const KeywordProperties* entry = FindKeyword(SQLType);
  if (!parts.hasParentheses) {
    // A bare CHAR or BINARY is one character long.
    if (entry) SQLLength = entry->bareLength;
  } else if (HaveValue()) {
    // Kept raw, with quotes and letter case, so that BuildTypeString can put the list back between
    // parentheses unchanged.
    SQLTypeValues = std::u16string(parts.inner);
  } else if (HaveLength() && HaveScale()) {
    const std::u16string_view inner = parts.inner;
    const size_t comma = inner.find(u',');
    if (comma == std::u16string_view::npos) {
      // Without a comma SQLScaleGiven stays false, which keeps FLOAT(24) a precision when the type
      // is built again.
      SQLLength = zv::ParseInt(inner);
    } else {
      SQLScaleGiven = true;
      // A side left empty keeps its 0: "(,2)" gives length 0 and scale 2, "(10,)" gives length 10
      // and scale 0.
      if (comma >= 1) SQLLength = zv::ParseInt(inner.substr(0, comma));
      if (comma + 1 < inner.size()) SQLScale = zv::ParseInt(inner.substr(comma + 1));
    }
  } else if (HaveLength()) {
    SQLLength = zv::ParseInt(parts.inner);
  }
  // Parsing makes the present name and type the column's source, so a source text that differs
  // must be set afterwards with SetSrcTypeString.
  SetSrcName(GetName());
  SrcTypeString = GetSQLTypeString();
}

std::u16string CZVMySQLDumpFieldInfo::CorrectSQLSynonymous(std::u16string type) {
  // Looked up once, without following the result further, so each entry must stand for a final
  // keyword and not for another synonym.
  for (const Synonym& synonym : kSynonyms) {
    if (zv::EqualsNoCase(synonym.keyword, type)) return std::u16string(synonym.standsFor);
  }
  return type;
}
