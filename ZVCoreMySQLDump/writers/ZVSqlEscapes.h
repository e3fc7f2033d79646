// The characters a quoted literal writes as a backslash and a letter: the one
// table that the literal writer escapes by and the literal sizes count by.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

namespace zv {

struct LiteralEscape {
  char16_t character;
  char16_t written;
};
inline constexpr LiteralEscape kLiteralEscapes[] = {
    {u'\\', u'\\'}, {u'\'', u'\''}, {u'"', u'"'}, {u'\n', u'n'}, {u'\r', u'r'}, {u'\x1a', u'Z'},
};

// For every unit below 0x80: the letter after the backslash when it is
// escaped, 0 when it is copied. Units from 0x80 up are always copied.
inline constexpr std::array<char16_t, 0x80> kLiteralEscapeOf = [] {
  std::array<char16_t, 0x80> table{};
  for (const LiteralEscape& e : kLiteralEscapes) table[e.character] = e.written;
  return table;
}();

// The highest unit that is escaped: every unit above it is copied.
inline constexpr char16_t kHighestLiteralEscape = [] {
  char16_t highest = 0;
  for (const LiteralEscape& e : kLiteralEscapes) {
    if (e.character > highest) highest = e.character;
  }
  return highest;
}();

// The lanes of a vector of bytes or units that hold an escaped character (all
// bits set), compared with each escape in turn.
template <typename Block, std::size_t... k>
auto EscapedLanes(Block v, std::index_sequence<k...>) {
  using Lane = std::remove_cvref_t<decltype(v[0])>;
  return ((v == static_cast<Lane>(kLiteralEscapes[k].character)) | ...);
}
template <typename Block>
auto EscapedLanes(Block v) {
  return EscapedLanes(v, std::make_index_sequence<std::size(kLiteralEscapes)>());
}

}  // namespace zv
