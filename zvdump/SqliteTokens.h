// The tokens of a SQLite expression, as a column's DEFAULT text holds one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

enum class TokenKind {
  kNumber,      // 12, 1.5, .5e3, 0x1F
  kString,      // 'text', with doubled quotes undone
  kName,        // a bare word: a keyword or a function name
  kQuotedName,  // "name", [name] or `name`
  kLeftParen,
  kRightParen,
  kComma,
  kOperator,  // + - * / % || and the comparison and bit operators
  kOther,     // a character no expression of SQLite's has: ? : @ ; ...
  kEnd,
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;  // as written; for kString and kQuotedName the content
  size_t at = 0;     // byte position in the expression
};

// Every token of `text`, then one kEnd. Blanks and comments (-- to the end of
// the line, /* ... */) separate tokens. A quote that is never closed gives
// one kOther token at its position.
std::vector<Token> TokenizeSqlite(std::string_view text);

}  // namespace zvdump
