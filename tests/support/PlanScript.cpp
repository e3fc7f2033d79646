// Writing a plan as SQL the way the driver library will.
#include "support/PlanScript.h"

#include "zvdump/text/ValueText.h"
#include "zvdump/write/ScriptFrame.h"

namespace zvtest {
namespace {

using zvdump::ColumnPlan;
using zvdump::DefaultPlan;
using zvdump::MySqlKind;

// Wraps an identifier in backquotes and doubles each one inside, so a`b comes out as `a``b` and
// cannot end the name early.
std::string Name(const std::string& name) {
  std::string quoted = "`";
  for (char c : name) {
    quoted += c;
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}

// Puts a string between single quotes with backslash escapes, so the result reads back unchanged
// only while the server's SQL mode leaves backslash as an escape character. Escaping \n and \r
// also keeps a literal on one script line; bytes not listed, those of UTF-8 sequences included,
// pass through as they are.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      default:
        out += c;
    }
  }
  return out + "'";
}

std::string Hex(const std::string& bytes) {
  // A bare 0x with no digits is no literal in MySQL, so zero bytes need the X'' form.
  if (bytes.empty()) return "X''";
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "0x";
  // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and b >> 4
  // would index before kDigits.
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The library writes a default clause for every type that takes one (all
// but TEXT and BLOB), "DEFAULT NULL" when the default is NULL.
bool TakesDefault(const ColumnPlan& column) {
  // AUTO_INCREMENT columns are left out as well, because MySQL accepts no DEFAULT clause on them.
  return !column.autoIncrement &&
         !(column.type.IsLong() &&
           (column.type.kind == MySqlKind::kText || column.type.kind == MySqlKind::kBinary));
}

// Builds one column definition in the order name, type, modifiers, nullability, default, extra. A
// default can enter at two places: with the kTypeSuffix placement it joins the modifiers and
// stands before NULL or NOT NULL, with kLibrary it becomes the clause after them.
std::string ColumnLine(const ColumnPlan& column) {
  std::string type = column.type.TypeText();
  std::string modifiers = column.modifiers;
  const DefaultPlan& value = column.defaultValue;
  if (value.placement == DefaultPlan::Placement::kTypeSuffix) {
    const std::string literal = value.bytes ? Hex(value.value) : Quoted(value.value);
    // An expression default goes in parentheses, as in DEFAULT ('abc'), the form MySQL demands for
    // expressions; a plain one is the bare literal.
    modifiers += (modifiers.empty() ? "" : " ") + std::string("DEFAULT ") +
                 (value.expression ? "(" + literal + ")" : literal);
  }
  if (!modifiers.empty()) type += " " + modifiers;
  std::string clause;
  if (TakesDefault(column)) {
    if (value.placement == DefaultPlan::Placement::kLibrary && !value.isNull) {
      // Number and decimal columns get their default unquoted, as in DEFAULT 5; the others get it
      // as a quoted string.
      const bool number = column.type.Values() == zvdump::ValueKind::kNumber ||
                          column.type.Values() == zvdump::ValueKind::kDecimal;
      clause = "DEFAULT " + (number ? value.value : Quoted(value.value));
    } else if (column.nullable) {
      clause = "DEFAULT NULL";
    }
  }
  std::string line = Name(column.name) + " " + type + " " + (column.nullable ? "NULL" : "NOT NULL");
  if (!clause.empty()) line += " " + clause;
  if (!column.extra.empty()) line += " " + column.extra;
  return line;
}

// The plan's action code is the index into kWords, so the order of the words is fixed by that
// numbering: 2 gives CASCADE. The range check keeps other codes from reading outside the five
// entries.
std::string ActionWord(int action) {
  static const char* const kWords[] = {"NO ACTION", "RESTRICT", "CASCADE", "SET NULL",
                                       "SET DEFAULT"};
  return action >= 0 && action <= 4 ? kWords[action] : "";
}

}  // namespace

// The stored value's own kind picks the branch, then the column's kind decides the spelling: the
// integer 5 is written 5 where NumberCellForm answers kNumber and '5' elsewhere.
std::string Literal(const StoredValue& value, zvdump::ValueKind kind) {
  const zvdump::ScriptPage utf8;
  switch (value.kind) {
    case StoredValue::Kind::kNull:
      return "NULL";
    case StoredValue::Kind::kInteger:
      return zvdump::NumberCellForm(kind) == zvdump::CellForm::kNumber
                 ? zvdump::IntegerText(value.integer)
                 : Quoted(zvdump::IntegerText(value.integer));
    case StoredValue::Kind::kReal: {
      // This test has to come before RealText, whose optional result is dereferenced without a
      // check.
      if (zvdump::RealCellForm(value.real, kind) == zvdump::CellForm::kNull) return "NULL";
      const std::string text = *zvdump::RealText(value.real, kind == zvdump::ValueKind::kDecimal);
      return zvdump::NumberCellForm(kind) == zvdump::CellForm::kNumber ? text : Quoted(text);
    }
    case StoredValue::Kind::kText:
      // Text that the value rules do not accept as text for this column is written as its raw
      // bytes in hexadecimal.
      return zvdump::TextCellForm(value.bytes, kind, utf8) == zvdump::CellForm::kText
                 ? Quoted(value.bytes)
                 : Hex(value.bytes);
    case StoredValue::Kind::kBlob:
      return Hex(value.bytes);
  }
  return "NULL";
}

std::string CreateTableScript(const zvdump::TablePlan& table, const zvdump::DatabasePlan& plan) {
  std::string body;
  // The separator goes in front of each line but the first, so the last definition has no trailing
  // comma, which the server would reject.
  auto add = [&](const std::string& line) { body += (body.empty() ? "\n  " : ",\n  ") + line; };
  for (const auto& column : table.columns) add(ColumnLine(column));
  for (const auto& index : table.indexes) {
    std::string parts;
    for (const auto& part : index.parts) {
      if (!parts.empty()) parts += ",";
      // Index parts hold positions in table.columns, not names, so they are valid only for the
      // plan they came with.
      parts += Name(table.columns[part.column].name);
      // A nonzero subPart is a prefix length: 10 gives `name`(10). Zero means the whole column.
      if (part.subPart) parts += "(" + std::to_string(part.subPart) + ")";
      parts += part.descending ? " DESC" : " ASC";
    }
    add(index.primary  ? "PRIMARY KEY (" + parts + ")"
        : index.unique ? "UNIQUE KEY " + Name(index.name) + " (" + parts + ")"
                       : "KEY " + Name(index.name) + " (" + parts + ")");
  }
  for (const auto& key : table.foreignKeys) {
    std::string columns;
    std::string parents;
    for (size_t i = 0; i < key.columns.size(); ++i) {
      // Child columns are positions in this table while parent columns are already names; the two
      // lists pair up by index, so parentColumns must be at least as long as columns.
      columns += (i ? "," : "") + Name(table.columns[key.columns[i]].name);
      parents += (i ? "," : "") + Name(key.parentColumns[i]);
    }
    add("CONSTRAINT " + Name(key.name) + " FOREIGN KEY (" + columns + ") REFERENCES " +
        Name(key.parentTable) + " (" + parents + ") ON DELETE " + ActionWord(key.onDelete) +
        " ON UPDATE " + ActionWord(key.onUpdate));
  }
  return "DROP TABLE IF EXISTS " + Name(table.name) + ";\nCREATE TABLE " + Name(table.name) + " (" +
         body + "\n) DEFAULT CHARSET=" + plan.charset.name + " ENGINE=" + plan.engine.name + ";\n";
}

std::string InsertScript(const zvdump::TablePlan& table,
                         const std::vector<std::vector<StoredValue>>& rows) {
  std::string names;
  for (const auto& column : table.columns) names += (names.empty() ? "" : ",") + Name(column.name);
  std::string script = zvdump::BeginRowsStatement() + "\n";
  for (const auto& row : rows) {
    std::string values;
    for (size_t c = 0; c < table.columns.size(); ++c) {
      // Cells are matched to columns by position, so a row needs at least one cell for each
      // planned column.
      values += (c ? "," : "") + Literal(row[c], table.columns[c].type.Values());
    }
    script += "INSERT INTO " + Name(table.name) + " (" + names + ") VALUES (" + values + ");\n";
  }
  return script + zvdump::EndRowsStatement() + "\n";
}

std::string FramedScript(const std::string& body, zvdump::Target target) {
  std::string script;
  for (const auto& statement : zvdump::HeaderStatements(zvdump::ScriptEncoding::kUtf8, target)) {
    script += statement + "\n";
  }
  script += body;
  for (const auto& statement : zvdump::FooterStatements()) script += statement + "\n";
  return script + zvdump::CompletedComment() + "\n";
}

}  // namespace zvtest
