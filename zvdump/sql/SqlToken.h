// The tokens of SQLite's SQL text: the first of the three steps that read a
// view's SELECT statement (tokens, tree, translation).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zvdump::sql {

enum class TokenKind {
  kEnd,         // after the last token
  kWord,        // a bare identifier or keyword; `text` as written
  kQuotedName,  // "x", [x] or `x`; `text` is the name with its quotes removed
  kString,      // 'x'; `text` is the value with '' made '
  kBlob,        // X'0A1b'; `text` is the hex digits
  kInteger,     // decimal or 0x hexadecimal digits, as written
  kReal,        // digits with a point or an exponent, as written
  kParameter,   // ?, ?1, :name, @name, $name
  kSymbol,      // an operator or punctuation, as written: ( ) , . ; + - * / % || = == ...
};

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;
  size_t offset = 0;  // byte offset in the statement text

  // A word equal to `keyword` (upper case) ignoring ASCII case.
  bool IsWord(std::string_view keyword) const;
  bool IsSymbol(std::string_view symbol) const {
    return kind == TokenKind::kSymbol && text == symbol;
  }
};

// Where a token stands, for messages: "line 2, column 7".
std::string PositionText(std::string_view sql, size_t offset);

struct TokenList {
  std::vector<Token> tokens;  // ends with one kEnd token
  std::string error;          // empty when the text reads as tokens
};

// The tokens of `sql` (UTF-8), comments and white space left out.
TokenList Tokenize(std::string_view sql);

// The name of a kind for messages ("a name", "a string").
const char* TokenKindName(TokenKind kind);

}  // namespace zvdump::sql
