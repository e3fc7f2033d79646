// Literals of typed values, written straight into the caller's statement in
// one pass over the value's text or bytes.
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "core/ZVVariant.h"

namespace zv {
namespace {

constexpr int kErrorMemory = -3;

// Characters of a quoted literal that are written as a backslash and a letter.
struct Escape {
  char16_t character;
  char16_t written;
};
constexpr Escape kEscapes[] = {
    {u'\\', u'\\'}, {u'\'', u'\''}, {u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\x1a', u'Z'},
};

// Units above the highest escaped character are always copied.
constexpr char16_t kHighestEscaped = u'\\';
static_assert(
    [] {
      for (const Escape& e : kEscapes) {
        if (e.character > kHighestEscaped) return false;
      }
      return true;
    }(),
    "every escaped character lies in the table");

// For every unit up to kHighestEscaped: 0 when it is copied, the letter after
// the backslash when it is escaped, kEnd for the NUL that ends the text.
constexpr char16_t kEnd = 1;
constexpr std::array<char16_t, kHighestEscaped + 1> MakeEscapeTable() {
  std::array<char16_t, kHighestEscaped + 1> table{};
  for (const Escape& e : kEscapes) table[e.character] = e.written;
  table[0] = kEnd;
  return table;
}
constexpr std::array<char16_t, kHighestEscaped + 1> kEscapeOf = MakeEscapeTable();

// The two digits of every byte, high four bits first.
constexpr std::array<std::array<char16_t, 2>, 256> MakeHexTable() {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<std::array<char16_t, 2>, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = {char16_t(kDigits[b >> 4]), char16_t(kDigits[b & 15])};
  return table;
}
constexpr std::array<std::array<char16_t, 2>, 256> kHexPairs = MakeHexTable();

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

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

// Copies runs of plain characters at once; only escaped characters stop them.
void AppendQuoted(const char16_t* text, std::u16string& out) {
  out.push_back(u'\'');
  const char16_t* run = text;
  const char16_t* p = text;
  for (;; ++p) {
    const char16_t c = *p;
    if (c > kHighestEscaped) continue;
    const char16_t escape = kEscapeOf[c];
    if (escape == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    if (escape == kEnd) break;
    const char16_t pair[2] = {u'\\', escape};
    out.append(pair, 2);
    run = p + 1;
  }
  out.push_back(u'\'');
}

void AppendLiteral(const CZVVariant& value, std::u16string& out) {
  if (value.IsNULL()) {
    out.append(u"NULL");
    return;
  }
  const DataTypes type = value.GetType();
  if (type == kDataTypeBinary) {
    AppendHex(value, out);
    return;
  }
  const char16_t* text = value.GetWideString();
  // A value that is not NULL has text unless its conversion ran out of memory.
  if (text == nullptr) throw std::bad_alloc();
  if (type == kDataTypeNumber || type == kDataTypeBoolean) {
    const std::u16string_view plain(text);
    if (IsNumericLiteral(plain)) {
      out.append(plain);
      return;
    }
  }
  AppendQuoted(text, out);
}

}  // namespace

bool IsNumericLiteral(std::u16string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  std::size_t digits = 0;
  for (; i < n && IsDigit(text[i]); ++i) ++digits;
  if (i < n && text[i] == u'.') {
    for (++i; i < n && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t exponentDigits = 0;
    for (; i < n && IsDigit(text[i]); ++i) ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  return i == n;
}

void AppendSQLValue(const CZVVariant& value, std::u16string& statement) {
  const std::size_t before = statement.size();
  try {
    AppendLiteral(value, statement);
  } catch (const std::bad_alloc&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  } catch (const std::length_error&) {
    statement.resize(before);
    throw CZVMySQLDumpException(kErrorMemory);
  }
}

std::u16string BuildDefaultString(const CZVVariant& value) {
  std::u16string literal;
  AppendSQLValue(value, literal);
  return literal;
}

}  // namespace zv
