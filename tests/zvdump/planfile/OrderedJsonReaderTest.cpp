// The linear JSON reader against the library's own parser: the same document
// (order, repeated names) or the same error, for every text of a table.
#include "zvdump/planfile/OrderedJsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zvdump {
namespace {

using Json = nlohmann::ordered_json;

// The document as text with its order, or the error's text.
std::string Outcome(const std::function<Json()>& parse) {
  try {
    return parse().dump();
  } catch (const Json::exception& error) {
    return std::string("error: ") + error.what();
  }
}

TEST(ParseOrderedJsonTest, GivesWhatTheLibrarysParserGives) {
  std::string many = "{";
  for (int i = 0; i < 300; ++i) {
    many += (i ? ",\"k" : "\"k") + std::to_string(i % 170) + "\":" + std::to_string(i);
  }
  many += "}";
  static const char* const kTexts[] = {
      "{}",
      "[]",
      "0",
      "\"x\"",
      "null",
      "true",
      "-1.5e3",
      "18446744073709551615",
      "{\"b\": 1, \"a\": {\"d\": [1, {\"e\": null}], \"c\": false}}",
      "{\"a\": 1, \"b\": 2, \"a\": 3}",                      // a repeated name
      "{\"a\": {\"x\": 1}, \"b\": 2, \"a\": {\"y\": [2]}}",  // a repeated object
      "[[[[{\"deep\": [[], {}]}]]]]",
      "{\"a\": 1,}",
      "{\"a\" 1}",
      "[1, 2",
      "{\"a\": 1e400}",
      "\"\\ud800\"",
      "{\"a\": \"\xff\"}",
      "",
      "  ",
      "{} x",
      "[1] [2]"};
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Outcome([&] { return ParseOrderedJson(text); }),
              Outcome([&] { return Json::parse(text); }));
  }
  EXPECT_EQ(ParseOrderedJson(many).dump(), Json::parse(many).dump());
}

}  // namespace
}  // namespace zvdump
