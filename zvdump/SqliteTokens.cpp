// Splitting a SQLite expression into tokens.
#include "zvdump/SqliteTokens.h"

namespace zvdump {
namespace {

// Fixed comparisons, so the locale plays no part and a byte beyond ASCII, negative where char is
// signed, is simply not blank.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Letters, digits, '_' and '$' continue a name; bytes beyond ASCII too, as
// SQLite takes them.
bool IsNameChar(char c) {
  // The cast matters where char is signed: without it a byte such as 0xC3 is negative and fails
  // the comparison with 0x80.
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Operators, longest first so that "||" wins over "|".
constexpr std::string_view kOperators[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "+", "-",
                                           "*",  "/",  "%",  "<",  ">",  "=",  "&",  "|",  "~"};

// The end of the quoted text that starts at `at` with `close` as its closing
// character (doubled inside to stand for itself), or npos when unclosed.
size_t QuotedEnd(std::string_view text, size_t at, char close, std::string& content) {
  // The text `'it''s'` gives the content it's and returns 7, just past the closing quote. When
  // npos is returned, `content` holds the rest of the text and the caller drops it.
  content.clear();
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] != close) {
      content += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == close && close != ']') {
      // A doubled closing character adds one and skips its twin. The test above leaves out ']', so
      // a bracketed name ends at its first ']'.
      content += close;
      ++i;
    } else {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// `at` must lie inside the text and start a number: a digit, or a '.' with a digit after it. The
// first character is read unchecked.
size_t NumberEnd(std::string_view text, size_t at) {
  size_t i = at;
  if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    // Takes name characters and not just hex digits, so a malformed 0x1G stays one token.
    i += 2;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    return i;
  }
  while (i < text.size() && IsDigit(text[i])) ++i;
  // For ".5" the digit loop above took nothing and the number starts here; "1." is accepted too.
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // `e` looks ahead, and `i` follows only when a digit is found. "1e+5" is thus one number,
    // while "1e+" ends after the 'e', taken by the last loop, and leaves '+' as an operator.
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && IsDigit(text[e])) {
      i = e;
      while (i < text.size() && IsDigit(text[i])) ++i;
    }
  }
  // Letters stuck to a number ("12abc") make it no number SQLite reads.
  while (i < text.size() && IsNameChar(text[i])) ++i;
  return i;
}

}  // namespace

std::vector<Token> TokenizeSqlite(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    // Comments are tested before operators, or "--" would come out as two minus signs. substr
    // shortens itself at the end of the text, so no length check is needed.
    if (text.substr(i, 2) == "--") {
      const size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
      continue;
    }
    if (text.substr(i, 2) == "/*") {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
      continue;
    }
    Token token;
    token.at = i;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = QuotedEnd(text, i, close, token.text);
      if (end == std::string_view::npos) {
        // What follows an unclosed quote is not read; the closing kEnd is still added after the
        // loop.
        tokens.push_back(Token{TokenKind::kOther, std::string(1, c), i});
        break;
      }
      token.kind = c == '\'' ? TokenKind::kString : TokenKind::kQuotedName;
      i = end;
    } else if (IsDigit(c) || (c == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) {
      // Numbers come before names because IsNameChar accepts digits as well.
      const size_t end = NumberEnd(text, i);
      token.kind = TokenKind::kNumber;
      token.text = std::string(text.substr(i, end - i));
      i = end;
    } else if (IsNameChar(c)) {
      size_t end = i;
      while (end < text.size() && IsNameChar(text[end])) ++end;
      token.kind = TokenKind::kName;
      token.text = std::string(text.substr(i, end - i));
      i = end;
    } else if (c == '(' || c == ')' || c == ',') {
      token.kind = c == '('   ? TokenKind::kLeftParen
                   : c == ')' ? TokenKind::kRightParen
                              : TokenKind::kComma;
      token.text = std::string(1, c);
      ++i;
    } else {
      // Stays kOther unless an operator matches. The step below uses the length of the chosen
      // text, so "||" moves on by two.
      token.kind = TokenKind::kOther;
      token.text = std::string(1, c);
      for (std::string_view op : kOperators) {
        if (text.substr(i, op.size()) == op) {
          token.kind = TokenKind::kOperator;
          token.text = std::string(op);
          break;
        }
      }
      i += token.text.size();
    }
    tokens.push_back(std::move(token));
  }
  // Lets a reader look at the next token without testing for the end of the vector.
  tokens.push_back(Token{TokenKind::kEnd, "", text.size()});
  return tokens;
}

}  // namespace zvdump
