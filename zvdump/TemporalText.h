// Date and time texts that MySQL stores and gives back unchanged, so a column
// holding only such texts can become DATE, DATETIME or TIME.
#pragma once

#include <string_view>

namespace zvdump {

// "YYYY-MM-DD": a real day of the Gregorian calendar in the years 1000 to
// 9999, the range MySQL supports.
bool IsMySqlDate(std::string_view text);
// "YYYY-MM-DD HH:MM:SS" with a valid date and a time of day (00:00:00 to
// 23:59:59); no fraction, no 'T', no time zone.
bool IsMySqlDateTime(std::string_view text);
// "HH:MM:SS", a time of day.
bool IsMySqlTime(std::string_view text);

}  // namespace zvdump
