// The file names of a dump directory as myloader reads them back:
// "DB-schema-create.sql", "DB.TABLE-schema.sql", "DB.TABLE.00000.sql",
// "DB.VIEW-schema-view.sql", "DB.TABLE-schema-triggers.sql" and "metadata". myloader takes the
// database from the text before the first dot and the table from the text after it, up to the next
// dot or "-schema"; so in both parts every character that would end a part ('.' and '-'), that no
// file name can hold ('/'), that would end a quoted name in myloader's own statements ('`'), the
// escape character '@' itself and the control characters are written as '@' and four hexadecimal
// digits of the character (MySQL's own form for names in file names, '.'
// as "@002e"). Every other character, non-ASCII letters among them, stays, so
// that a plain name reads back as itself. Distinct names give distinct files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zvdump {

// `name` (UTF-8) with the characters above escaped.
std::string EscapeDumpName(std::string_view name);

// The names of one dump's files, each within a file name's 255 bytes: a part
// that would make a name longer is cut short (at a character) and ends in
// "@@" and `index`, which no escaped name holds.
class DumpFileNames {
 public:
  explicit DumpFileNames(std::string_view database);

  // Whether the database part is the database name itself (as myloader needs
  // to pick the database without -B).
  bool DatabaseKept() const { return m_databaseKept; }
  const std::string& DatabasePart() const { return m_database; }

  std::string Metadata() const { return "metadata"; }
  std::string SchemaCreate() const { return m_database + "-schema-create.sql"; }
  // `index` tells tables (and views) apart when a name must be cut short.
  std::string TableSchema(std::string_view table, size_t index) const;
  std::string ViewSchema(std::string_view view, size_t index) const;
  std::string Triggers(std::string_view table, size_t index) const;
  std::string Chunk(std::string_view table, size_t index, int64_t chunk) const;

 private:
  std::string Prefix(std::string_view object, size_t index) const;

  std::string m_database;
  bool m_databaseKept = true;
};

}  // namespace zvdump
