// The MySQL types a plan file may give a column, read from their text, and
// whether the data a scan saw still fits one.
#pragma once

#include <functional>
#include <string>

#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/plan/TypeMapper.h"
#include "zvdump/scan/ColumnStats.h"

namespace zvdump {

// Reads "BIGINT", "INT UNSIGNED", "VARCHAR(40)", "DECIMAL(10,2)",
// "DATETIME(3)", "LONGTEXT", "VARBINARY(16)", ... (any case, blanks as in
// SQL): a keyword of the types zvdump writes, its numbers, and UNSIGNED after
// an integer type. False, with `type` unchanged, for any other text; the
// numbers are not checked against MySQL's limits here.
bool ReadPlanType(const std::string& text, MySqlType& type);

// Why MySQL refuses the numbers of a type ReadPlanType read ("its scale 20 is
// above its precision 10"), empty when it takes them.
std::string TypeNumbersFault(const MySqlType& type);

// The keywords ReadPlanType takes, for a message.
std::string PlanTypeKeywords();

// Whether a text or binary type is one of the TEXT or BLOB family, which a
// key takes only in part.
bool IsLobType(const MySqlType& type);

// Why `type` cannot hold every value `stats` counted without changing one,
// empty when it can. `charset` is the table's; `textsFit` tells whether every
// text is in a set whose repertoire the bare code points do not settle (null:
// not known, so such texts do not fit).
std::string DataMisfit(const MySqlType& type, const ColumnStats& stats, const CharsetInfo& charset,
                       const std::function<bool(const std::string& set)>& textsFit);

}  // namespace zvdump
