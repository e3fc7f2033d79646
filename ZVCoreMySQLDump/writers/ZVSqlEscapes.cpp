// The size of a quoted literal, counted by the escapes the writer escapes by.
// It links on its own (a layer without the rest of the library), so that a
// host's pieces tested without the library size literals as it writes them.
#include "ZVCoreMySQLDump/writers/ZVSqlEscapes.h"

#include <cstdint>
#include <cstring>

#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

namespace zv {
namespace {

// 1 for every byte that the quoted form escapes, 0 for the others.
constexpr std::array<std::uint8_t, 256> kEscapedByte = [] {
  std::array<std::uint8_t, 256> table{};
  for (const LiteralEscape& e : kLiteralEscapes) table[e.character] = 1;
  return table;
}();

}  // namespace

std::size_t QuotedLiteralBytes(std::string_view utf8) {
  // One more byte for each escaped character: sixteen bytes at a time as one
  // vector, the rest by the table.
  using Block = std::uint8_t __attribute__((vector_size(16)));
  std::size_t bytes = 2 + utf8.size();
  std::size_t i = 0;
  for (; i + sizeof(Block) <= utf8.size(); i += sizeof(Block)) {
    Block v;
    std::memcpy(&v, utf8.data() + i, sizeof(v));
    const auto escaped = EscapedLanes(v) & 1;
    std::uint64_t halves[2];
    static_assert(sizeof(escaped) == sizeof(halves));
    std::memcpy(halves, &escaped, sizeof(halves));
    // Lanes of 0 or 1, two by two at most 2: the multiply adds the eight
    // bytes into the top one (no popcount instruction on every x86-64).
    bytes += static_cast<std::size_t>(((halves[0] + halves[1]) * 0x0101010101010101u) >> 56);
  }
  for (; i < utf8.size(); ++i) bytes += kEscapedByte[static_cast<unsigned char>(utf8[i])];
  return bytes;
}

}  // namespace zv
