// The tables of SQLite's date and time functions and MySQL's equals.
#include "zvdump/sql/DateFunctions.h"

namespace zvdump::sql {
namespace {

// Names are matched exactly, so they stay lower case. The empty format of strftime makes
// TakesFormat() true, which leads FindRule to kStrFTimeRule; its shape here is only a placeholder,
// but kEpoch would make FindRule reject it.
constexpr DateFunction kDateFunctions[] = {
    {"date", "%Y-%m-%d", DateShape::kDate},
    {"time", "%H:%M:%S", DateShape::kTime},
    {"datetime", "%Y-%m-%d %H:%M:%S", DateShape::kDateTime},
    {"unixepoch", "%s", DateShape::kEpoch},
    {"strftime", "", DateShape::kDateTime},
};

// Formats are compared as whole strings and never expanded, so "%F %T" needs its own row beside
// the longhand spelling.
constexpr ClockFormat kClockFormats[] = {
    {"%Y-%m-%d %H:%M:%S", DateShape::kDateTime, 0},
    {"%Y-%m-%d %H:%M:%f", DateShape::kDateTime, 3},
    {"%F %T", DateShape::kDateTime, 0},
    {"%Y-%m-%d", DateShape::kDate, 0},
    {"%F", DateShape::kDate, 0},
    {"%H:%M:%S", DateShape::kTime, 0},
    {"%H:%M:%f", DateShape::kTime, 3},
    {"%T", DateShape::kTime, 0},
    {"%s", DateShape::kEpoch, 0},
};

constexpr ClockKeyword kClockKeywords[] = {
    {Literal::Type::kCurrentTimestamp, DateShape::kDateTime},
    {Literal::Type::kCurrentDate, DateShape::kDate},
    {Literal::Type::kCurrentTime, DateShape::kTime},
};

// SQLite knows 'now' is UTC, so 'utc' keeps it.
constexpr ZoneModifier kZoneModifiers[] = {
    {"localtime", true},
    {"utc", false},
};

// DATE_FORMAT writes minutes as %i: its %M is the month's name.
constexpr DateConversion kDateConversions[] = {
    {'Y', "%Y", true},  {'m', "%m", true},  {'d', "%d", true}, {'H', "%H", false},
    {'M', "%i", false}, {'S', "%s", false}, {'j', "%j", true}, {'%', "%%", false},
};

// One row for each DateShape, which MySqlClockOf relies on. The lengths count separators: 10 for
// the date, 8 for the time, and 10 + 1 + 8 = 19 for both.
constexpr MySqlClock kMySqlClocks[] = {
    {DateShape::kDateTime, "UTC_TIMESTAMP", "CURRENT_TIMESTAMP", true, 19},
    {DateShape::kDate, "UTC_DATE", "CURRENT_DATE", false, 10},
    {DateShape::kTime, "UTC_TIME", "CURRENT_TIME", true, 8},
    {DateShape::kEpoch, "UNIX_TIMESTAMP", "", false, 10},
};

}  // namespace

// The pointer leads into a static table, so it stays valid and is not the caller's to free.
const DateFunction* FindDateFunction(std::string_view lowerName) {
  for (const DateFunction& function : kDateFunctions) {
    if (function.name == lowerName) return &function;
  }
  return nullptr;
}

const ClockFormat* FindClockFormat(std::string_view format) {
  for (const ClockFormat& entry : kClockFormats) {
    if (entry.format == format) return &entry;
  }
  return nullptr;
}

const ClockKeyword* FindClockKeyword(Literal::Type literal) {
  for (const ClockKeyword& keyword : kClockKeywords) {
    if (keyword.literal == literal) return &keyword;
  }
  return nullptr;
}

const ClockKeyword* FindClockKeyword(const Expr& expr) {
  // The kind must be tested first, as the static_cast below checks nothing.
  if (expr.kind != NodeKind::kLiteral) return nullptr;
  return FindClockKeyword(static_cast<const Literal&>(expr).type);
}

// Null means no zone modifier at all, unlike the "utc" row, whose local is false.
const ZoneModifier* FindZoneModifier(std::string_view lowerText) {
  for (const ZoneModifier& modifier : kZoneModifiers) {
    if (modifier.text == lowerText) return &modifier;
  }
  return nullptr;
}

// Case matters: 'm' is the month, 'M' the minutes. Formatted passes '\0' for a trailing '%', which
// matches no row and so is refused.
const DateConversion* FindDateConversion(char letter) {
  for (const DateConversion& conversion : kDateConversions) {
    if (conversion.sqlite == letter) return &conversion;
  }
  return nullptr;
}

const MySqlClock& MySqlClockOf(DateShape shape) {
  for (const MySqlClock& clock : kMySqlClocks) {
    if (clock.shape == shape) return clock;
  }
  // Reached only by a value outside the four enumerators; a reference has no null to return.
  return kMySqlClocks[0];
}

}  // namespace zvdump::sql
