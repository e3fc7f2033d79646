#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

#include <algorithm>
#include <iterator>

#include "platform/ZVString.h"

namespace zv {
namespace {

// Words the server reserves in MySQL or MariaDB (upper case, sorted): a bare
// one is read as the keyword, not as a name.
constexpr std::u16string_view kReservedWords[] = {
    u"ACCESSIBLE",
    u"ADD",
    u"ALL",
    u"ALTER",
    u"ANALYZE",
    u"AND",
    u"AS",
    u"ASC",
    u"ASENSITIVE",
    u"BEFORE",
    u"BETWEEN",
    u"BIGINT",
    u"BINARY",
    u"BLOB",
    u"BODY",
    u"BOTH",
    u"BY",
    u"CALL",
    u"CASCADE",
    u"CASE",
    u"CHANGE",
    u"CHAR",
    u"CHARACTER",
    u"CHECK",
    u"COLLATE",
    u"COLUMN",
    u"CONDITION",
    u"CONSTRAINT",
    u"CONTINUE",
    u"CONVERT",
    u"CREATE",
    u"CROSS",
    u"CUBE",
    u"CUME_DIST",
    u"CURRENT_DATE",
    u"CURRENT_ROLE",
    u"CURRENT_TIME",
    u"CURRENT_TIMESTAMP",
    u"CURRENT_USER",
    u"CURSOR",
    u"DATABASE",
    u"DATABASES",
    u"DAY_HOUR",
    u"DAY_MICROSECOND",
    u"DAY_MINUTE",
    u"DAY_SECOND",
    u"DEC",
    u"DECIMAL",
    u"DECLARE",
    u"DEFAULT",
    u"DELAYED",
    u"DELETE",
    u"DELETE_DOMAIN_ID",
    u"DENSE_RANK",
    u"DESC",
    u"DESCRIBE",
    u"DETERMINISTIC",
    u"DISTINCT",
    u"DISTINCTROW",
    u"DIV",
    u"DOUBLE",
    u"DO_DOMAIN_IDS",
    u"DROP",
    u"DUAL",
    u"EACH",
    u"ELSE",
    u"ELSEIF",
    u"ELSIF",
    u"EMPTY",
    u"ENCLOSED",
    u"ESCAPED",
    u"EXCEPT",
    u"EXISTS",
    u"EXIT",
    u"EXPLAIN",
    u"FALSE",
    u"FETCH",
    u"FIRST_VALUE",
    u"FLOAT",
    u"FLOAT4",
    u"FLOAT8",
    u"FOR",
    u"FORCE",
    u"FOREIGN",
    u"FROM",
    u"FULLTEXT",
    u"FUNCTION",
    u"GENERAL",
    u"GENERATED",
    u"GET",
    u"GOTO",
    u"GRANT",
    u"GROUP",
    u"GROUPING",
    u"GROUPS",
    u"HAVING",
    u"HIGH_PRIORITY",
    u"HOUR_MICROSECOND",
    u"HOUR_MINUTE",
    u"HOUR_SECOND",
    u"IF",
    u"IGNORE",
    u"IGNORE_DOMAIN_IDS",
    u"IGNORE_SERVER_IDS",
    u"IN",
    u"INDEX",
    u"INFILE",
    u"INNER",
    u"INOUT",
    u"INSENSITIVE",
    u"INSERT",
    u"INT",
    u"INT1",
    u"INT2",
    u"INT3",
    u"INT4",
    u"INT8",
    u"INTEGER",
    u"INTERSECT",
    u"INTERVAL",
    u"INTO",
    u"IO_AFTER_GTIDS",
    u"IO_BEFORE_GTIDS",
    u"IS",
    u"ITERATE",
    u"JOIN",
    u"JSON_TABLE",
    u"KEY",
    u"KEYS",
    u"KILL",
    u"LAG",
    u"LAST_VALUE",
    u"LATERAL",
    u"LEAD",
    u"LEADING",
    u"LEAVE",
    u"LEFT",
    u"LIKE",
    u"LIMIT",
    u"LINEAR",
    u"LINES",
    u"LOAD",
    u"LOCALTIME",
    u"LOCALTIMESTAMP",
    u"LOCK",
    u"LONG",
    u"LONGBLOB",
    u"LONGTEXT",
    u"LOOP",
    u"LOW_PRIORITY",
    u"MASTER_BIND",
    u"MASTER_HEARTBEAT_PERIOD",
    u"MASTER_SSL_VERIFY_SERVER_CERT",
    u"MATCH",
    u"MAXVALUE",
    u"MEDIUMBLOB",
    u"MEDIUMINT",
    u"MEDIUMTEXT",
    u"MIDDLEINT",
    u"MINUS",
    u"MINUTE_MICROSECOND",
    u"MINUTE_SECOND",
    u"MOD",
    u"MODIFIES",
    u"NATURAL",
    u"NOT",
    u"NO_WRITE_TO_BINLOG",
    u"NTH_VALUE",
    u"NTILE",
    u"NULL",
    u"NUMERIC",
    u"OF",
    u"OFFSET",
    u"ON",
    u"OPTIMIZE",
    u"OPTIMIZER_COSTS",
    u"OPTION",
    u"OPTIONALLY",
    u"OR",
    u"ORDER",
    u"OUT",
    u"OUTER",
    u"OUTFILE",
    u"OVER",
    u"PACKAGE",
    u"PAGE_CHECKSUM",
    u"PARSE_VCOL_EXPR",
    u"PARTITION",
    u"PERCENT_RANK",
    u"POSITION",
    u"PRECISION",
    u"PRIMARY",
    u"PROCEDURE",
    u"PURGE",
    u"RANGE",
    u"RANK",
    u"READ",
    u"READS",
    u"READ_WRITE",
    u"REAL",
    u"RECURSIVE",
    u"REFERENCES",
    u"REF_SYSTEM_ID",
    u"REGEXP",
    u"RELEASE",
    u"RENAME",
    u"REPEAT",
    u"REPLACE",
    u"REQUIRE",
    u"RESIGNAL",
    u"RESTRICT",
    u"RETURN",
    u"RETURNING",
    u"REVOKE",
    u"RIGHT",
    u"RLIKE",
    u"ROW",
    u"ROWNUM",
    u"ROWS",
    u"ROWTYPE",
    u"ROW_NUMBER",
    u"SCHEMA",
    u"SCHEMAS",
    u"SECOND_MICROSECOND",
    u"SELECT",
    u"SENSITIVE",
    u"SEPARATOR",
    u"SET",
    u"SHOW",
    u"SIGNAL",
    u"SLOW",
    u"SMALLINT",
    u"SPATIAL",
    u"SPECIFIC",
    u"SQL",
    u"SQLEXCEPTION",
    u"SQLSTATE",
    u"SQLWARNING",
    u"SQL_BIG_RESULT",
    u"SQL_CALC_FOUND_ROWS",
    u"SQL_SMALL_RESULT",
    u"SSL",
    u"STARTING",
    u"STATS_AUTO_RECALC",
    u"STATS_PERSISTENT",
    u"STATS_SAMPLE_PAGES",
    u"STORED",
    u"STRAIGHT_JOIN",
    u"SYSDATE",
    u"SYSTEM",
    u"TABLE",
    u"TERMINATED",
    u"THEN",
    u"TINYBLOB",
    u"TINYINT",
    u"TINYTEXT",
    u"TO",
    u"TRAILING",
    u"TRIGGER",
    u"TRUE",
    u"UNDO",
    u"UNION",
    u"UNIQUE",
    u"UNLOCK",
    u"UNSIGNED",
    u"UPDATE",
    u"USAGE",
    u"USE",
    u"USING",
    u"UTC_DATE",
    u"UTC_TIME",
    u"UTC_TIMESTAMP",
    u"VALUES",
    u"VARBINARY",
    u"VARCHAR",
    u"VARCHAR2",
    u"VARCHARACTER",
    u"VARYING",
    u"VIRTUAL",
    u"WHEN",
    u"WHERE",
    u"WHILE",
    u"WINDOW",
    u"WITH",
    u"WRITE",
    u"XOR",
    u"YEAR_MONTH",
    u"ZEROFILL",
};

bool IsReservedWord(std::u16string_view name) {
  if (name.size() > 32) return false;
  std::u16string upper = ToUpper(name);
  return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords),
                            std::u16string_view(upper));
}

}  // namespace

bool IsPlainIdentifier(std::u16string_view name) {
  // A leading digit is refused as well: 1e3, 0x1f and 0b1 read as numbers.
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  for (char16_t c : name) {
    bool digit = c >= u'0' && c <= u'9';
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!digit && !letter && c != u'_' && c != u'$') return false;
  }
  return !IsReservedWord(name);
}

void AppendQuotedIdentifier(std::u16string& out, std::u16string_view name) {
  out.push_back(u'`');
  for (char16_t c : name) {
    if (c == u'`') out.push_back(u'`');
    out.push_back(c);
  }
  out.push_back(u'`');
}

std::u16string QuoteIdentifier(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size() + 2);
  AppendQuotedIdentifier(out, name);
  return out;
}

void AppendSqlName(std::u16string& out, std::u16string_view name, int quoteNames) {
  if (quoteNames || !IsPlainIdentifier(name)) {
    AppendQuotedIdentifier(out, name);
  } else {
    out.append(name);
  }
}

std::u16string SqlName(std::u16string_view name, int quoteNames) {
  std::u16string out;
  out.reserve(name.size() + 2);
  AppendSqlName(out, name, quoteNames);
  return out;
}

std::u16string ReplaceLineFeedMarkers(std::u16string_view text, std::u16string_view lineFeed) {
  return ReplaceAll(text, u"\\n", lineFeed);
}

std::u16string CommentSafeName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return out;
}

std::u16string FormatCommentTemplate(std::u16string_view templ, std::u16string_view name,
                                     std::u16string_view lineFeed) {
  return Format(ReplaceLineFeedMarkers(templ, lineFeed), {CommentSafeName(name)});
}

}  // namespace zv
