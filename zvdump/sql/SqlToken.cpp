// Splitting SQLite's SQL text into tokens, following the rules of SQLite's
// own tokenizer: quotes of every form, blobs, numbers, comments.
#include "zvdump/sql/SqlToken.h"

#include <cctype>

namespace zvdump::sql {
namespace {

// Operators and punctuation, longest first so that "<=" wins over "<".
constexpr std::string_view kSymbols[] = {
    "||", "->>", "->", "<<", ">>", "<=", ">=", "==", "!=", "<>", "(", ")", ",",
    ".",  ";",   "+",  "-",  "*",  "/",  "%",  "<",  ">",  "=",  "&", "|", "~",
};

// Pairs a token kind with the wording that error messages use for it.
struct KindName {
  TokenKind kind;
  const char* name;
};
// Searched linearly by TokenKindName; a kind without a row here is reported as "a token".
constexpr KindName kKindNames[] = {
    {TokenKind::kEnd, "the end of the statement"},
    {TokenKind::kWord, "a word"},
    {TokenKind::kQuotedName, "a quoted name"},
    {TokenKind::kString, "a string"},
    {TokenKind::kBlob, "a blob"},
    {TokenKind::kInteger, "an integer"},
    {TokenKind::kReal, "a real number"},
    {TokenKind::kParameter, "a parameter"},
    {TokenKind::kSymbol, "a symbol"},
};

bool IsWordStart(unsigned char c) {
  // SQLite takes every byte above 0x7f as a letter of a name.
  return std::isalpha(c) || c == '_' || c >= 0x80;
}

// Digits and $ can continue a word but not start one, so a$1 is one word while $1 is read as a
// parameter.
bool IsWordChar(unsigned char c) {
  return IsWordStart(c) || std::isdigit(c) || c == '$';
}

// A single pass over the text: m_at moves only forward, and the first failure recorded in m_error
// ends the run. An instance serves one Run, since nothing resets its position.
class Lexer {
 public:
  explicit Lexer(std::string_view sql) : m_sql(sql) {}

  TokenList Run() {
    TokenList list;
    while (true) {
      // Blanks go first so that trailing white space or a closing comment leads to the end token
      // rather than to Next, which reads m_sql[m_at] unchecked.
      SkipBlanks();
      if (!m_error.empty()) break;
      Token token;
      token.offset = m_at;
      if (m_at >= m_sql.size()) {
        // The token still has its default kind, kEnd, and its offset is the length of the text, so
        // messages can point just past the last character.
        list.tokens.push_back(token);
        break;
      }
      if (!Next(token)) break;
      list.tokens.push_back(std::move(token));
    }
    list.error = m_error;
    // A failed run returns no tokens at all, not even kEnd, so callers must check the error before
    // reading the list.
    if (!m_error.empty()) list.tokens.clear();
    return list;
  }

 private:
  // Reading past the end gives a NUL, which is no digit, quote or word character, so lookahead
  // needs no bounds checks.
  char At(size_t i) const { return i < m_sql.size() ? m_sql[i] : '\0'; }

  void Fail(size_t offset, const std::string& what) {
    m_error = PositionText(m_sql, offset) + ": " + what;
  }

  void SkipBlanks() {
    while (m_at < m_sql.size()) {
      const unsigned char c = m_sql[m_at];
      if (std::isspace(c)) {
        ++m_at;
      } else if (c == '-' && At(m_at + 1) == '-') {
        while (m_at < m_sql.size() && m_sql[m_at] != '\n') ++m_at;
      } else if (c == '/' && At(m_at + 1) == '*') {
        const size_t end = m_sql.find("*/", m_at + 2);
        // SQLite lets a comment run to the end of the text.
        m_at = end == std::string_view::npos ? m_sql.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // Text between `close` quotes from m_at + 1, a doubled close standing for
  // itself when `doubling`; false at the end of the text.
  bool Quoted(char close, bool doubling, std::string& out) {
    const size_t start = m_at;
    for (size_t i = m_at + 1; i < m_sql.size(); ++i) {
      if (m_sql[i] != close) {
        out += m_sql[i];
        continue;
      }
      // With doubling, 'it''s' yields it's: the first quote of the pair is added and the second
      // skipped.
      if (doubling && At(i + 1) == close) {
        out += close;
        ++i;
        continue;
      }
      m_at = i + 1;
      return true;
    }
    // The error points at the opening quote, since the scan has by now reached the end of the
    // text.
    Fail(start, std::string("expected the closing ") + close);
    return false;
  }

  // Reads an unsigned number; a leading sign is a separate symbol token. The text is kept as
  // written, so no value is computed and no range is checked here.
  bool Number(Token& token) {
    const size_t start = m_at;
    if (At(m_at) == '0' && (At(m_at + 1) == 'x' || At(m_at + 1) == 'X')) {
      m_at += 2;
      while (std::isxdigit(static_cast<unsigned char>(At(m_at)))) ++m_at;
      if (m_at == start + 2) {
        Fail(start, "expected hexadecimal digits after 0x");
        return false;
      }
      token.kind = TokenKind::kInteger;
    } else {
      bool real = false;
      while (std::isdigit(static_cast<unsigned char>(At(m_at)))) ++m_at;
      if (At(m_at) == '.') {
        real = true;
        ++m_at;
        while (std::isdigit(static_cast<unsigned char>(At(m_at)))) ++m_at;
      }
      if (At(m_at) == 'e' || At(m_at) == 'E') {
        // A separate index looks past the optional sign before m_at moves. In 1.5e-3, m_at is 3 at
        // the e, i goes to 5 at the digit 3, and the number ends at 6 as a real.
        size_t i = m_at + 1;
        if (At(i) == '+' || At(i) == '-') ++i;
        if (!std::isdigit(static_cast<unsigned char>(At(i)))) {
          Fail(start, "expected the digits of an exponent");
          return false;
        }
        while (std::isdigit(static_cast<unsigned char>(At(i)))) ++i;
        m_at = i;
        real = true;
      }
      token.kind = real ? TokenKind::kReal : TokenKind::kInteger;
    }
    // Rejects text such as 12abc, which would otherwise split into a number and a word.
    if (IsWordChar(static_cast<unsigned char>(At(m_at)))) {
      Fail(start, "expected an operator after the number");
      return false;
    }
    token.text = std::string(m_sql.substr(start, m_at - start));
    return true;
  }

  // Reads one token at m_at, which must lie inside the text, and moves past it. The order of the
  // tests matters where token forms share a first character.
  bool Next(Token& token) {
    const char c = m_sql[m_at];
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\'') {
      token.kind = TokenKind::kString;
      return Quoted('\'', true, token.text);
    }
    if (c == '"' || c == '`') {
      token.kind = TokenKind::kQuotedName;
      return Quoted(c, true, token.text);
    }
    if (c == '[') {
      token.kind = TokenKind::kQuotedName;
      return Quoted(']', false, token.text);
    }
    // Must come before the word test, or x'0A' would become the word x followed by a string.
    if ((c == 'x' || c == 'X') && At(m_at + 1) == '\'') {
      const size_t start = m_at;
      ++m_at;
      token.kind = TokenKind::kBlob;
      // Quoted expects m_at on the opening quote, hence the step over the x. Doubling is off
      // because a quote can't be part of hex digits.
      if (!Quoted('\'', false, token.text)) return false;
      for (char h : token.text) {
        if (!std::isxdigit(static_cast<unsigned char>(h))) {
          Fail(start, "expected hexadecimal digits in the blob");
          return false;
        }
      }
      // Two digits make one byte, so X'ABC' fails, while the empty X'' passes.
      if (token.text.size() % 2) {
        Fail(start, "expected an even number of digits in the blob");
        return false;
      }
      return true;
    }
    // A point starts a number only when a digit follows: .5 is a real, but the point in t.c is a
    // symbol.
    if (std::isdigit(u) || (c == '.' && std::isdigit(static_cast<unsigned char>(At(m_at + 1))))) {
      return Number(token);
    }
    if (IsWordStart(u)) {
      const size_t start = m_at;
      while (m_at < m_sql.size() && IsWordChar(static_cast<unsigned char>(m_sql[m_at]))) ++m_at;
      token.kind = TokenKind::kWord;
      token.text = std::string(m_sql.substr(start, m_at - start));
      return true;
    }
    if (c == '?' || c == ':' || c == '@' || c == '$' || c == '#') {
      // Steps over the prefix character first, since most prefixes are not word characters. A lone
      // ? is accepted with just that text.
      const size_t start = m_at++;
      while (m_at < m_sql.size() && IsWordChar(static_cast<unsigned char>(m_sql[m_at]))) ++m_at;
      token.kind = TokenKind::kParameter;
      token.text = std::string(m_sql.substr(start, m_at - start));
      return true;
    }
    for (std::string_view symbol : kSymbols) {
      // Near the end substr returns fewer characters, so a longer symbol simply fails to match.
      if (m_sql.substr(m_at, symbol.size()) == symbol) {
        token.kind = TokenKind::kSymbol;
        token.text = std::string(symbol);
        m_at += symbol.size();
        return true;
      }
    }
    // Only an ASCII character can get here, because bytes from 0x80 up start a word, so the
    // message never cuts a UTF-8 sequence.
    Fail(m_at, "unexpected character '" + std::string(1, c) + "'");
    return false;
  }

  // A view, not a copy: the caller's text must outlive the lexer. Tokens own their strings and do
  // not depend on it.
  std::string_view m_sql;
  size_t m_at = 0;
  std::string m_error;
};

}  // namespace

bool Token::IsWord(std::string_view keyword) const {
  // Quoted names never match, so "select" in quotes stays a name. Equal lengths also keep the
  // index into keyword in range.
  if (kind != TokenKind::kWord || text.size() != keyword.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i]) return false;
  }
  return true;
}

std::string PositionText(std::string_view sql, size_t offset) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i < offset && i < sql.size(); ++i) {
    if (sql[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

TokenList Tokenize(std::string_view sql) {
  return Lexer(sql).Run();
}

const char* TokenKindName(TokenKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "a token";
}

}  // namespace zvdump::sql
