// The sizes of quoted literals, judged by the literals the writer makes.
#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ZVVariant.h"
#include "platform/ZVCodePage.h"
#include "writers/ZVWellFormedPieces.h"

namespace {

// The library's size of a quoted literal is the length of the literal it
// writes, whichever way the text comes: each escaped character in every lane
// of two blocks and a tail, after and before multi-byte characters, long runs
// and random texts.
TEST(ZVSqlEscapesTest, QuotedLiteralBytesAreTheBytesOfTheWrittenLiteral) {
  static const char kEscaped[] = "\\'\"\n\r\x1a";
  std::vector<std::string> texts = {
      "",
      "plain",
      "O'Neil",
      kEscaped,
      "caf\xc3\xa9",
      "\xe4\xb8\xad\xe6\x96\x87'\xe4\xb8\xad",
      "\xf0\x9f\x98\x80\\\xf4\x8f\xbf\xbf",
      std::string(1000, '\''),
      std::string(100000, 'a') + "\n",
  };
  for (const char escape : std::string_view(kEscaped)) {
    for (std::size_t at = 0; at < 40; ++at) {
      texts.push_back(std::string(at, 'x') + escape + std::string(39 - at, 'y'));
      std::string wide;
      while (wide.size() < at) wide += "\xe4\xb8\xad";
      texts.push_back(wide + escape + "\xc3\xa9");
    }
  }
  std::uint32_t seed = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    seed = seed * 1103515245 + 12345;
    const std::uint32_t count = (seed >> 16) % (round % 10 == 0 ? 400 : 40);
    for (std::uint32_t i = 0; i < count; ++i) {
      seed = seed * 1103515245 + 12345;
      const std::uint32_t pick = (seed >> 16) % 32;
      text += zvtest::kWellFormedPieces[pick < std::size(zvtest::kWellFormedPieces) ? pick : 0];
    }
    texts.push_back(std::move(text));
  }
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const std::string& text = texts[t];
    SCOPED_TRACE("text " + std::to_string(t) + " of " + std::to_string(text.size()) + " bytes");
    const std::size_t size = zv::QuotedLiteralBytes(text);
    std::string wellFormed = "(";
    zv::AppendEncodedSQLValue(zv::kDataTypeText, text.data(), text.size(), wellFormed,
                              zv::AnsiCodePage::kUtf8, zv::NonFiniteNumbers::kRefuse,
                              zv::TextBytes::kWellFormed);
    EXPECT_EQ(size, wellFormed.size() - 1);
    std::string unchecked = "(";
    zv::AppendEncodedSQLValue(zv::kDataTypeText, text.data(), text.size(), unchecked,
                              zv::AnsiCodePage::kUtf8);
    EXPECT_EQ(size, unchecked.size() - 1);
    std::string variant = "(";
    zv::AppendEncodedSQLValue(CZVVariant(text.c_str(), 1, zv::kDataTypeText), variant,
                              zv::AnsiCodePage::kUtf8);
    EXPECT_EQ(size, variant.size() - 1);
  }
}

}  // namespace
