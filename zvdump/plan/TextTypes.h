// The global type choices of the command line that narrow what the planner
// would choose: --text-type for the columns that would be LONGTEXT.
#pragma once

#include <string>
#include <vector>

#include "zvdump/plan/Plan.h"
#include "zvdump/plan/TypeMapper.h"

namespace zvdump {

// The types --text-type takes, for a message.
inline constexpr char kTextTypeChoices[] = "TEXT, MEDIUMTEXT, LONGTEXT or VARCHAR(n)";

// Reads one of kTextTypeChoices (any case, as a plan file writes types) into
// `type`; false for any other text.
bool ReadTextType(const std::string& text, MySqlType& type);

// Gives `column` of `table` the type `chosen` (from ReadTextType) when the
// planner made it LONGTEXT; an error naming the column when its texts do not
// fit `chosen`, or `chosen` cannot be a column of `charset`.
void NarrowTextColumn(const std::string& table, ColumnPlan& column, const MySqlType& chosen,
                      const CharsetInfo& charset, std::vector<Notice>& notices);

}  // namespace zvdump
