// Literals of typed values, written straight into the caller's statement in
// one pass over the value's text or bytes.
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/writers/ZVSqlEscapes.h"
#include "core/ZVCharset.h"
#include "core/ZVCharsetDecode.h"
#include "core/ZVVariant.h"
#include "platform/ZVString.h"

namespace zv {
namespace {

// The most digits a decimal literal may have: the server reads a longer one
// as a DECIMAL that overflows (1e300 in "%f" text becomes 1e65).
constexpr std::size_t kMaxDecimalDigits = 65;

// What a numeric literal looks like: its digits before any exponent, and
// whether it has an exponent.
struct NumericShape {
  bool literal = false;
  std::size_t digits = 0;
  bool exponent = false;
};

// An optional sign, digits with an optional point and fraction, an optional
// exponent.
template <typename Char>
NumericShape ShapeOf(std::basic_string_view<Char> text) {
  const auto digit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
  NumericShape shape;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == Char('+') || text[i] == Char('-'))) ++i;
  for (; i < n && digit(text[i]); ++i) ++shape.digits;
  if (i < n && text[i] == Char('.')) {
    for (++i; i < n && digit(text[i]); ++i) ++shape.digits;
  }
  if (shape.digits == 0) return shape;
  if (i < n && (text[i] == Char('e') || text[i] == Char('E'))) {
    shape.exponent = true;
    ++i;
    if (i < n && (text[i] == Char('+') || text[i] == Char('-'))) ++i;
    std::size_t exponentDigits = 0;
    for (; i < n && digit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return shape;
  }
  shape.literal = i == n;
  return shape;
}

// A literal the server reads back as written: no more digits than a decimal
// literal may have, and no exponent that could leave a double's range.
template <typename Char>
bool IsPlainAsWritten(std::basic_string_view<Char> text) {
  const NumericShape shape = ShapeOf(text);
  return shape.literal && shape.digits <= kMaxDecimalDigits && !shape.exponent;
}

// The C library's texts of infinities and NaN ("inf", "-infinity", "nan",
// "-nan(...)"), in any case.
bool IsNonFiniteText(std::u16string_view text) {
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) text.remove_prefix(1);
  const std::u16string lower = ToLower(text);
  return lower == u"inf" || lower == u"infinity" || lower == u"nan" ||
         (lower.starts_with(u"nan(") && lower.ends_with(u")"));
}

// TRUE, FALSE and NULL in any case: the server reads them bare as 1, 0 and
// NULL, and refuses them quoted in a strict numeric or boolean column.
bool IsValueKeyword(std::u16string_view text) {
  return EqualsNoCase(text, u"TRUE") || EqualsNoCase(text, u"FALSE") || EqualsNoCase(text, u"NULL");
}

// A non-finite number: NULL when the caller allows it, else refused; the
// statement is cut back to `start` first.
void AppendNonFinite(std::u16string& out, std::size_t start, NonFiniteNumbers nonFinite) {
  out.resize(start);
  if (nonFinite != NonFiniteNumbers::kNull) throw CZVMySQLDumpException(kErrorNonFinite);
  out.append(u"NULL");
}

// A number or boolean whose text is at `start` of `out`, in plain form: as
// it is when the server reads it back as written; as the shortest exponent
// form of its double when it has more digits than a decimal literal may
// (MySQL reads a literal with an exponent as that double); through the
// non-finite rule when it is infinite, NaN or beyond a double's range; as
// it is when it is TRUE, FALSE or NULL. False (and `out` cut back) when the
// text is no number: it is quoted.
bool AppendPlainNumber(std::u16string& out, std::size_t start, NonFiniteNumbers nonFinite) {
  const std::u16string_view text = std::u16string_view(out).substr(start);
  const NumericShape shape = ShapeOf(text);
  if (!shape.literal) {
    if (IsValueKeyword(text)) return true;
    if (!IsNonFiniteText(text)) {
      out.resize(start);
      return false;
    }
    AppendNonFinite(out, start, nonFinite);
    return true;
  }
  if (shape.digits <= kMaxDecimalDigits && !shape.exponent) return true;
  const double number = ParseDouble(text);
  if (!std::isfinite(number)) {
    AppendNonFinite(out, start, nonFinite);
    return true;
  }
  if (shape.digits <= kMaxDecimalDigits) return true;
  char shortest[32];
  const auto written =
      std::to_chars(shortest, shortest + sizeof(shortest), number, std::chars_format::scientific);
  out.resize(start);
  out.append(shortest, written.ptr);
  return true;
}

// Sixteen bytes of UTF-8 taken as one vector. A block goes into the
// statement whole, widened from bytes to units, and the statement keeps the
// part before the first lane that needs more: a character to decode, an
// escape, or the end of the text. The writer leaves room for a whole block.
using ByteBlock = std::uint8_t __attribute__((vector_size(16)));
using WideBlock = std::uint16_t __attribute__((vector_size(32)));
constexpr std::size_t kBlockRoom = sizeof(ByteBlock);

// The lanes before the first set lane of a comparison's result.
template <typename Mask>
std::size_t LanesBeforeFirstSet(Mask mask) {
  static_assert(sizeof(Mask) == sizeof(ByteBlock));
  static_assert(std::endian::native == std::endian::little, "lane 0 is the lowest byte");
  std::uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof(halves));
  if (halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
  return sizeof(ByteBlock);
}

// Lanes holding NUL (only the padding after a text's end) or, in quoted
// form, a character that is escaped.
template <bool kQuoted, typename Block>
auto StopLanes(Block v) {
  if constexpr (kQuoted) {
    return (v == 0) | EscapedLanes(v);
  } else {
    return v == 0;
  }
}

// The block of text at s (n bytes left), the lanes after its end NUL.
ByteBlock LoadBlock(const std::uint8_t* s, std::size_t n) {
  ByteBlock v{};
  if (n >= sizeof(v)) {
    std::memcpy(&v, s, sizeof(v));
  } else {
    std::memcpy(&v, s, n);
  }
  return v;
}

// Writes one unit, escaped in quoted form; returns the end.
template <bool kQuoted>
char16_t* PutUnit(char16_t u, char16_t* p) {
  if (kQuoted && u < 0x80 && kLiteralEscapeOf[u] != 0) {
    *p++ = u'\\';
    *p++ = kLiteralEscapeOf[u];
    return p;
  }
  *p++ = u;
  return p;
}

// The units of n bytes of UTF-8 (none of them NUL), decoded as the value's
// conversion to UTF-16 decodes them; a decoded NUL ends the text. At most two
// units a byte in quoted form, one in plain form, and a block's room.
template <bool kQuoted>
char16_t* PutUtf8(const std::uint8_t* s, std::size_t n, char16_t* p) {
  std::size_t i = 0;
  while (i < n) {
    const ByteBlock v = LoadBlock(s + i, n - i);
    const std::size_t run = LanesBeforeFirstSet((v >= 0x80) | StopLanes<kQuoted>(v));
    const WideBlock units = __builtin_convertvector(v, WideBlock);
    std::memcpy(p, &units, sizeof(units));
    p += run;
    i += run;
    // The characters that stopped the run, up to the next plain ASCII byte.
    while (i < n) {
      if (s[i] < 0x80) {
        if (!kQuoted || kLiteralEscapeOf[s[i]] == 0) break;
        p = PutUnit<kQuoted>(s[i++], p);
        continue;
      }
      char32_t cp;
      i += DecodeUtf8Sequence(s, i, n, cp);
      if (cp == kNoCharacter) continue;
      // Only an overlong form decodes to NUL.
      if (cp == 0) return p;
      p = cp >= 0x10000 ? EncodeUtf16(cp, p) : PutUnit<kQuoted>(static_cast<char16_t>(cp), p);
    }
  }
  return p;
}

// UTF-16 text as the value stores it, in quoted form: runs of characters that
// need no escape are appended at once, up to the NUL that ends the text.
void AppendQuotedUtf16(const char16_t* text, std::u16string& out) {
  out.push_back(u'\'');
  const char16_t* run = text;
  for (const char16_t* p = text;; ++p) {
    const char16_t c = *p;
    if (c > kHighestLiteralEscape || (c != 0 && kLiteralEscapeOf[c] == 0)) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    if (c == 0) break;
    const char16_t pair[2] = {u'\\', kLiteralEscapeOf[c]};
    out.append(pair, 2);
    run = p + 1;
  }
  out.push_back(u'\'');
}

// The units of n bytes (none of them NUL) of a single-byte set: each through
// the set's table, "?" where it has no character.
template <bool kQuoted>
char16_t* PutSingleByte(const std::uint8_t* s, std::size_t n, const char16_t* table, char16_t* p) {
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t u = table[s[i]];
    p = PutUnit<kQuoted>(u != 0 ? u : u'?', p);
  }
  return p;
}

// Appends the value's text, up to its first NUL, exactly as GetWideString
// gives it, but decoded straight into `out`: in quoted form between
// apostrophes and with its escapes, in plain form as it is.
template <bool kQuoted>
void AppendText(const CZVVariant& value, std::u16string& out) {
  const std::uint8_t* data = value.GetData();
  const int charset = value.GetCharset();
  if (charset == kCharsetUtf16) {
    const auto* units = reinterpret_cast<const char16_t*>(data);
    if (kQuoted) {
      AppendQuotedUtf16(units, out);
    } else {
      out.append(units);
    }
    return;
  }
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(data));
  const std::size_t start = out.size();
  out.resize(start + (kQuoted ? 2 * n + 2 : n) + kBlockRoom);
  char16_t* p = out.data() + start;
  if (kQuoted) *p++ = u'\'';
  if (charset == kCharsetUtf8) {
    p = PutUtf8<kQuoted>(data, n, p);
  } else {
    p = PutSingleByte<kQuoted>(data, n, CharsetTable(charset), p);
  }
  if (kQuoted) *p++ = u'\'';
  out.resize(static_cast<std::size_t>(p - out.data()));
}

// The two digits of every byte, high four bits first.
constexpr std::array<std::array<char16_t, 2>, 256> MakeHexTable() {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<std::array<char16_t, 2>, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = {char16_t(kDigits[b >> 4]), char16_t(kDigits[b & 15])};
  return table;
}
constexpr std::array<std::array<char16_t, 2>, 256> kHexPairs = MakeHexTable();

void AppendHex(const CZVVariant& value, std::u16string& out) {
  int length = 0;
  const std::uint8_t* bytes = value.GetData(&length);
  if (length <= 0) {
    // A bare 0x would be read as a name by the server.
    out.append(u"X''");
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + 2 + 2 * static_cast<std::size_t>(length));
  char16_t* p = out.data() + start;
  *p++ = u'0';
  *p++ = u'x';
  for (int i = 0; i < length; ++i, p += 2)
    std::memcpy(p, kHexPairs[bytes[i]].data(), sizeof(kHexPairs[0]));
}

void AppendLiteral(const CZVVariant& value, std::u16string& out, NonFiniteNumbers nonFinite) {
  if (value.IsNULL()) {
    out.append(u"NULL");
    return;
  }
  const DataTypes type = value.GetType();
  if (type == kDataTypeBinary) {
    AppendHex(value, out);
    return;
  }
  if (type == kDataTypeNumber || type == kDataTypeBoolean) {
    const std::size_t start = out.size();
    AppendText<false>(value, out);
    if (AppendPlainNumber(out, start, nonFinite)) return;
  }
  AppendText<true>(value, out);
}

// The bytes path: for UTF-8 text into a UTF-8 page, the same bytes that
// decoding to UTF-16 (PutUtf8) and encoding the literal again give.

// Writes one byte of the literal, escaped in quoted form; returns the end.
char* PutByte(char16_t u, char* p) {
  if (u < 0x80 && kLiteralEscapeOf[u] != 0) {
    *p++ = '\\';
    *p++ = static_cast<char>(kLiteralEscapeOf[u]);
    return p;
  }
  *p++ = static_cast<char>(u);
  return p;
}

// A decoded code point as the UTF-8 page writes it: a lone surrogate as "?".
char* PutCodePoint(char32_t cp, char* p) {
  if (cp < 0x80) return PutByte(static_cast<char16_t>(cp), p);
  if (cp < 0x800) {
    *p++ = static_cast<char>(0xc0 | (cp >> 6));
  } else if (cp >= 0xd800 && cp <= 0xdfff) {
    *p++ = '?';
    return p;
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xe0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
  } else {
    *p++ = static_cast<char>(0xf0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
  }
  *p++ = static_cast<char>(0x80 | (cp & 0x3f));
  return p;
}

// The quoted literal of n bytes of UTF-8 (none of them NUL): runs of plain
// ASCII are copied a block at a time. At most two bytes a byte (an escape, or
// a two-byte sequence that decodes to three), and a block's room. Text known
// to be well-formed is copied block by block whatever its characters: its
// sequences decode and encode again to themselves.
template <bool kWellFormed>
char* PutQuotedUtf8Bytes(const std::uint8_t* s, std::size_t n, char* p) {
  std::size_t i = 0;
  while (i < n) {
    const ByteBlock v = LoadBlock(s + i, n - i);
    std::size_t run;
    if constexpr (kWellFormed) {
      run = LanesBeforeFirstSet(StopLanes<true>(v));
    } else {
      run = LanesBeforeFirstSet((v >= 0x80) | StopLanes<true>(v));
    }
    std::memcpy(p, &v, sizeof(v));
    p += run;
    i += run;
    while (i < n) {
      if (kWellFormed || s[i] < 0x80) {
        if (s[i] >= 0x80 || kLiteralEscapeOf[s[i]] == 0) break;
        p = PutByte(s[i++], p);
        continue;
      }
      char32_t cp;
      i += DecodeUtf8Sequence(s, i, n, cp);
      if (cp == kNoCharacter) continue;
      if (cp == 0) return p;
      p = PutCodePoint(cp, p);
    }
  }
  return p;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The digits of sixteen halves of bytes (0..15 each). Signed lanes of the
// hardware's width: x86 compares signed bytes only.
using HalfBlock = std::int8_t __attribute__((vector_size(16)));
HalfBlock HexDigitsOf(HalfBlock halves) {
  // '0'..'9', then 'a'..'f' (39 places after '9' + 1).
  return halves + '0' + ((halves > 9) & 39);
}

// The 32 digits of 16 bytes, each byte's high half first; returns the end.
char* PutHexBlock(const std::uint8_t* bytes, char* p) {
  ByteBlock v;
  std::memcpy(&v, bytes, sizeof(v));
  const HalfBlock high = HexDigitsOf(__builtin_convertvector(v >> 4, HalfBlock));
  const HalfBlock low = HexDigitsOf(__builtin_convertvector(v & 15, HalfBlock));
  const HalfBlock first =
      __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const HalfBlock second = __builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                   13, 29, 14, 30, 15, 31);
  std::memcpy(p, &first, sizeof(first));
  std::memcpy(p + sizeof(first), &second, sizeof(second));
  return p + 2 * sizeof(first);
}

void AppendHexBytes(const std::uint8_t* bytes, std::size_t length, std::string& out) {
  if (length == 0) {
    out.append("X''");
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + 2 + 2 * length);
  char* p = out.data() + start;
  *p++ = '0';
  *p++ = 'x';
  std::size_t i = 0;
  for (; i + sizeof(ByteBlock) <= length; i += sizeof(ByteBlock)) p = PutHexBlock(bytes + i, p);
  for (; i < length; ++i) {
    *p++ = kHexDigits[bytes[i] >> 4];
    *p++ = kHexDigits[bytes[i] & 15];
  }
}

// Literals the bytes path does not make itself go through UTF-16 here; the
// buffer keeps its capacity (one per thread, as the library's callers run
// on one thread each).
void AppendThroughUtf16(const CZVVariant& value, std::string& out, AnsiCodePage page,
                        NonFiniteNumbers nonFinite) {
  constexpr std::size_t kKeptUnits = 64 * 1024;
  thread_local std::u16string literal;
  literal.clear();
  AppendLiteral(value, literal, nonFinite);
  AppendAnsiText(out, literal, page);
  if (literal.capacity() > kKeptUnits) std::u16string().swap(literal);
}

// The literal of UTF-8 text (up to its first NUL) of a value of `type` into
// a UTF-8 page; false, with nothing appended, for a number or boolean whose
// text is not written as it is (long, with an exponent, not finite, or no
// number at all), which the rules of the plain form decide on its UTF-16.
bool AppendUtf8Literal(DataTypes type, std::string_view text, std::string& out,
                       bool wellFormed = false) {
  if (type == kDataTypeNumber || type == kDataTypeBoolean) {
    if (!IsPlainAsWritten(text)) return false;
    out.append(text);
    return true;
  }
  const std::size_t start = out.size();
  out.resize(start + 2 * text.size() + 2 + kBlockRoom);
  char* p = out.data() + start;
  *p++ = '\'';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  p = wellFormed ? PutQuotedUtf8Bytes<true>(bytes, text.size(), p)
                 : PutQuotedUtf8Bytes<false>(bytes, text.size(), p);
  *p++ = '\'';
  out.resize(static_cast<std::size_t>(p - out.data()));
  return true;
}

void AppendEncodedLiteral(const CZVVariant& value, std::string& out, AnsiCodePage page,
                          NonFiniteNumbers nonFinite) {
  if (value.IsNULL()) {
    out.append("NULL");
    return;
  }
  const DataTypes type = value.GetType();
  if (type == kDataTypeBinary) {
    int length = 0;
    const std::uint8_t* bytes = value.GetData(&length);
    AppendHexBytes(bytes, length > 0 ? static_cast<std::size_t>(length) : 0, out);
    return;
  }
  if (page == AnsiCodePage::kUtf8 && value.GetCharset() == kCharsetUtf8 &&
      AppendUtf8Literal(type, reinterpret_cast<const char*>(value.GetData()), out)) {
    return;
  }
  AppendThroughUtf16(value, out, page, nonFinite);
}

void AppendEncodedParts(DataTypes type, const char* bytes, std::size_t length, std::string& out,
                        AnsiCodePage page, NonFiniteNumbers nonFinite, TextBytes textBytes) {
  if (bytes == nullptr) {
    out.append("NULL");
    return;
  }
  if (type == kDataTypeBinary) {
    AppendHexBytes(reinterpret_cast<const std::uint8_t*>(bytes), length, out);
    return;
  }
  std::string_view text(bytes, length);
  // A number written as it is holds no NUL: no need to look for one.
  if (page == AnsiCodePage::kUtf8 && (type == kDataTypeNumber || type == kDataTypeBoolean) &&
      (textBytes == TextBytes::kIntegerText || IsPlainAsWritten(text))) {
    out.append(text);
    return;
  }
  const bool wellFormed = textBytes == TextBytes::kWellFormed;
  if (!wellFormed) text = text.substr(0, text.find('\0'));
  if (page == AnsiCodePage::kUtf8 && AppendUtf8Literal(type, text, out, wellFormed)) return;
  // Elsewhere the literal of a value that holds the text, as a host's is.
  thread_local std::string copy;
  thread_local CZVVariant value;
  copy.assign(text);
  if (!value.SetString(copy.c_str(), kCharsetUtf8, type)) throw std::bad_alloc();
  AppendThroughUtf16(value, out, page, nonFinite);
}

}  // namespace

bool IsNumericLiteral(std::u16string_view text) {
  return ShapeOf(text).literal;
}

bool IsNumericLiteral(std::string_view text) {
  return ShapeOf(text).literal;
}

void AppendSQLValue(const CZVVariant& value, std::u16string& statement,
                    NonFiniteNumbers nonFinite) {
  const std::size_t before = statement.size();
  try {
    AppendLiteral(value, statement, nonFinite);
  } catch (const std::bad_alloc&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  } catch (const std::length_error&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  }
}

void AppendEncodedSQLValue(const CZVVariant& value, std::string& statement, AnsiCodePage page,
                           NonFiniteNumbers nonFinite) {
  const std::size_t before = statement.size();
  try {
    AppendEncodedLiteral(value, statement, page, nonFinite);
  } catch (const std::bad_alloc&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  } catch (const std::length_error&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  }
}

void AppendEncodedSQLValue(DataTypes type, const char* bytes, std::size_t length,
                           std::string& statement, AnsiCodePage page, NonFiniteNumbers nonFinite,
                           TextBytes textBytes) {
  const std::size_t before = statement.size();
  try {
    AppendEncodedParts(type, bytes, length, statement, page, nonFinite, textBytes);
  } catch (const std::bad_alloc&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  } catch (const std::length_error&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  }
}

std::u16string BuildDefaultString(const CZVVariant& value, NonFiniteNumbers nonFinite) {
  std::u16string literal;
  AppendSQLValue(value, literal, nonFinite);
  return literal;
}

}  // namespace zv
