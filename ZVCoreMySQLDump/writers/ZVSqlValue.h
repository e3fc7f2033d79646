// MySQL literal text of typed values: cells of INSERT INTO statements and
// column defaults.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/ZVTypes.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVExport.h"

class CZVVariant;

namespace zv {

/// What becomes of a number or boolean whose text is an infinity or NaN
/// ("inf", "-nan", ...) or a literal beyond a double's range, which no column
/// of the server holds: refused, or NULL where the column takes NULL.
enum class NonFiniteNumbers { kRefuse, kNull };

/// Appends the literal of `value` to `statement`, in place: NULL for a NULL
/// value; raw bytes (type 1) as 0x and two lower-case hex digits a byte, X''
/// when there are none; numbers and booleans (types 3, 4) as their text when it
/// is a numeric literal of at most 65 digits, as the shortest exponent form of
/// its double (1e+300) when it has more, and by `nonFinite` when it is not
/// finite; everything else, and number or boolean text that is not one, in
/// apostrophes with \\ \' \" \n \r \Z escapes. Text ends at its first NUL.
/// Throws CZVMySQLDumpException(-3) when the statement cannot grow, and (22)
/// for a non-finite number under kRefuse; the statement is then as it was
/// before the call.
ZV_EXPORT void AppendSQLValue(const CZVVariant& value, std::u16string& statement,
                              NonFiniteNumbers nonFinite = NonFiniteNumbers::kRefuse);

/// Appends to `statement` the bytes that AppendSQLValue's literal of `value`
/// becomes in `page` (what WriteQuery would write of it). A UTF-8 value in a
/// UTF-8 page goes from its bytes straight into the statement, without the
/// UTF-16 step. Throws as AppendSQLValue; the statement is then as it was.
ZV_EXPORT void AppendEncodedSQLValue(const CZVVariant& value, std::string& statement,
                                     AnsiCodePage page,
                                     NonFiniteNumbers nonFinite = NonFiniteNumbers::kRefuse);

/// The bytes of the quoted literal that AppendEncodedSQLValue writes of the
/// text `utf8` (well-formed UTF-8 without a NUL, as TextBytes::kWellFormed
/// says) into a UTF-8 page: two apostrophes, the text, and a backslash for each
/// character it escapes. Other text (a NUL, broken UTF-8) gets the same sum,
/// which its literal need not take.
ZV_EXPORT std::size_t QuotedLiteralBytes(std::string_view utf8);

/// What a caller knows of the text it hands over by its parts: nothing; that
/// it is well-formed UTF-8 (shortest forms, no surrogates, nothing past
/// U+10FFFF) without a NUL, which is then copied without being decoded; or,
/// for a number, that it is the decimal text of a 64-bit integer (an optional
/// minus and digits), which a UTF-8 page takes as it is.
enum class TextBytes { kUnchecked, kWellFormed, kIntegerText };

/// The same for a value given by its parts, without a typed value to hold
/// them: NULL when `bytes` is null; else, for `type` 1, the `length` raw
/// bytes, and for any other type the UTF-8 text `bytes` (up to its first NUL)
/// as a value of that type holding it in charset 1 gives.
ZV_EXPORT void AppendEncodedSQLValue(DataTypes type, const char* bytes, std::size_t length,
                                     std::string& statement, AnsiCodePage page,
                                     NonFiniteNumbers nonFinite = NonFiniteNumbers::kRefuse,
                                     TextBytes textBytes = TextBytes::kUnchecked);

/// The literal of a column default, by the same rules (NULL gives NULL, though
/// callers write DEFAULT NULL themselves). Throws as AppendSQLValue.
ZV_EXPORT std::u16string BuildDefaultString(const CZVVariant& value,
                                            NonFiniteNumbers nonFinite = NonFiniteNumbers::kRefuse);

/// True for an optional sign, digits with an optional point and fraction (".5"
/// and "5." count, "." does not) and an optional exponent: text MySQL reads
/// as a number without quotes.
ZV_EXPORT bool IsNumericLiteral(std::u16string_view text);
ZV_EXPORT bool IsNumericLiteral(std::string_view text);

}  // namespace zv
