// The column definition that CREATE TABLE, ADD COLUMN and CHANGE COLUMN share:
// name, type, null text, default clause and extra attributes.
#pragma once

#include <string>
#include <string_view>

#include "platform/ZVExport.h"

class CZVMySQLDumpFieldInfo;

namespace zv {

// "NULL" when the column accepts NULL, else "NOT NULL".
ZV_EXPORT std::u16string_view NullText(const CZVMySQLDumpFieldInfo& field);

// Appends the DEFAULT clause: nothing when the column's type takes no default
// or when its modifiers or extra attributes hold a DEFAULT of their own,
// "DEFAULT NULL" for a NULL default of a nullable column (nothing for a NOT
// NULL one), else "DEFAULT " and the default's literal (an infinite or NaN
// number, which no column holds, throws 22).
ZV_EXPORT void AppendDefaultClause(std::u16string& out, const CZVMySQLDumpFieldInfo& field);

// Appends "name type null-text default-clause extra", one blank between the
// pieces even when a piece is empty, nothing trimmed. The name goes through
// the identifier rule of the quote-names switch.
ZV_EXPORT void AppendColumnDefinition(std::u16string& out, const CZVMySQLDumpFieldInfo& field,
                                      std::u16string_view name, int quoteNames);

}  // namespace zv
