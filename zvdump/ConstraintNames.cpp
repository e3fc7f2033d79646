// A token scan of CREATE TABLE: words, quoted names, strings, numbers and
// punctuation, with comments skipped; only the top level of the column list
// is read.
#include "zvdump/ConstraintNames.h"

#include <cctype>

#include "zvdump/Utf8Text.h"

namespace zvdump {
namespace {

struct Token {
  enum class Kind { kWord, kName, kString, kOther, kEnd };
  Kind kind = Kind::kEnd;
  std::string text;  // a quoted name unquoted; one character of punctuation
  size_t begin = 0;  // where it stands in the statement
  size_t end = 0;
};

class Tokens {
 public:
  explicit Tokens(std::string_view sql) : m_sql(sql) {}

  Token Next() {
    SkipBlanks();
    Token token;
    // An end token keeps this empty range and the default kind kEnd, so calling Next again at the
    // end gives kEnd again.
    token.begin = token.end = m_at;
    if (m_at >= m_sql.size()) return token;
    const char c = m_sql[m_at];
    if (c == '"' || c == '`' || c == '[' || c == '\'') {
      token.kind = c == '\'' ? Token::Kind::kString : Token::Kind::kName;
      // `text` loses the quotes, while `begin` and `end` still enclose them, so Text gives the
      // source as written.
      token.text = Quoted(c == '[' ? ']' : c);
    } else if (IsWordChar(c)) {
      token.kind = Token::Kind::kWord;
      const size_t start = m_at;
      while (m_at < m_sql.size() && IsWordChar(m_sql[m_at])) ++m_at;
      token.text = std::string(m_sql.substr(start, m_at - start));
    } else {
      token.kind = Token::Kind::kOther;
      token.text = std::string(1, c);
      ++m_at;
    }
    token.end = m_at;
    return token;
  }

  std::string_view Text(size_t begin, size_t end) const { return m_sql.substr(begin, end - begin); }

 private:
  static bool IsWordChar(char c) {
    // Bytes from 0x80 up count as letters, which keeps a UTF-8 name in one token. Digits count
    // too, so a number such as 10 is a kWord.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
  }

  void SkipBlanks() {
    while (m_at < m_sql.size()) {
      if (std::isspace(static_cast<unsigned char>(m_sql[m_at]))) {
        ++m_at;
      } else if (m_sql.substr(m_at, 2) == "--") {
        const size_t end = m_sql.find('\n', m_at);
        m_at = end == std::string_view::npos ? m_sql.size() : end + 1;
      } else if (m_sql.substr(m_at, 2) == "/*") {
        const size_t end = m_sql.find("*/", m_at + 2);
        m_at = end == std::string_view::npos ? m_sql.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // The text between quotes, a doubled closing quote standing for one.
  std::string Quoted(char close) {
    std::string text;
    ++m_at;
    while (m_at < m_sql.size()) {
      const char c = m_sql[m_at++];
      if (c != close) {
        // "a""b" gives a"b, but brackets have no doubled form, so the first `]` ends the name.
        text += c;
      } else if (close != ']' && m_at < m_sql.size() && m_sql[m_at] == close) {
        text += c;
        ++m_at;
      } else {
        break;
      }
    }
    return text;
  }

  std::string_view m_sql;
  size_t m_at = 0;
};

bool Is(const Token& token, std::string_view word) {
  // Quoted names do not match, so a column called "check" is not taken for the keyword.
  return token.kind == Token::Kind::kWord && EqualsNoCaseUtf8(token.text, word);
}

bool IsOther(const Token& token, char c) {
  return token.kind == Token::Kind::kOther && token.text[0] == c;
}

bool IsNameToken(const Token& token) {
  // SQLite also accepts a string literal where it expects a name, so 'a' can name a column.
  return token.kind == Token::Kind::kWord || token.kind == Token::Kind::kName ||
         token.kind == Token::Kind::kString;
}

// Words that begin a constraint of a column or of the table.
bool StartsConstraint(const Token& token) {
  for (const char* word : {"PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "NOT", "NULL", "DEFAULT",
                           "COLLATE", "GENERATED", "AS", "REFERENCES", "CONSTRAINT"}) {
    if (Is(token, word)) return true;
  }
  return false;
}

}  // namespace

ConstraintNames ReadConstraintNames(std::string_view createTable) {
  ConstraintNames names;
  Tokens tokens(createTable);
  Token token = tokens.Next();
  if (!Is(token, "CREATE")) return names;
  while (token.kind != Token::Kind::kEnd && !IsOther(token, '(')) token = tokens.Next();
  // A quoted table name is a single token, so a parenthesis inside it does not pass for the start
  // of the column list.
  if (token.kind == Token::Kind::kEnd) return names;

  int depth = 1;
  bool atDefinitionStart = true;
  std::string column;   // the column being defined, empty in a table constraint
  std::string pending;  // the name of the constraint being read
  // `pending` counts only while this is true; a constraint that takes the name clears the flag and
  // leaves the old text behind.
  bool named = false;
  for (token = tokens.Next(); token.kind != Token::Kind::kEnd && depth > 0; token = tokens.Next()) {
    if (IsOther(token, '(')) {
      ++depth;
      continue;
    }
    if (IsOther(token, ')')) {
      --depth;
      continue;
    }
    // Nested parentheses are passed over, so the comma in DECIMAL(10,2) does not start a new
    // definition.
    if (depth != 1) continue;
    if (IsOther(token, ',')) {
      atDefinitionStart = true;
      column.clear();
      named = false;
      continue;
    }
    if (atDefinitionStart) {
      atDefinitionStart = false;
      // A first token that begins a constraint leaves `column` empty, which marks a table
      // constraint, and goes on to the tests below.
      if (!StartsConstraint(token) && IsNameToken(token)) {
        column = token.text;
        continue;
      }
    }
    if (Is(token, "CONSTRAINT")) {
      token = tokens.Next();
      pending = IsNameToken(token) ? token.text : std::string();
      named = true;
      continue;
    }
    if (Is(token, "FOREIGN")) continue;  // the name waits for REFERENCES
    if (Is(token, "CHECK")) {
      CheckClause check;
      if (named) check.name = pending;
      named = false;
      check.column = column;
      token = tokens.Next();
      if (!IsOther(token, '(')) break;
      // Both parentheses of the check are consumed here, so `depth` stays 1. For CHECK (length(a)
      // > 0) `inner` goes 1, 2, 1, 0, and the text between, "length(a) > 0", is copied as written.
      // A parenthesis inside a string belongs to that string's token and is not counted.
      const size_t start = token.end;
      int inner = 1;
      for (token = tokens.Next(); token.kind != Token::Kind::kEnd; token = tokens.Next()) {
        if (IsOther(token, '(')) ++inner;
        if (IsOther(token, ')') && --inner == 0) break;
      }
      if (token.kind == Token::Kind::kEnd) break;
      check.expression = std::string(tokens.Text(start, token.begin));
      names.checks.push_back(std::move(check));
      continue;
    }
    if (Is(token, "REFERENCES")) {
      // An unnamed key still adds an empty entry, so that a key's place in the list matches its
      // place among the REFERENCES read.
      names.foreignKeys.push_back(named ? pending : std::string());
      named = false;
      continue;
    }
    if (Is(token, "UNIQUE")) {
      NamedUnique unique;
      if (named) unique.name = pending;
      named = false;
      if (!column.empty()) {
        unique.columns.push_back(column);
      } else {
        // UNIQUE (a, b COLLATE x, ...): the first token of each part.
        token = tokens.Next();
        if (!IsOther(token, '(')) break;
        int inner = 1;
        bool partStart = true;
        for (token = tokens.Next(); token.kind != Token::Kind::kEnd; token = tokens.Next()) {
          if (IsOther(token, '(')) ++inner;
          if (IsOther(token, ')') && --inner == 0) break;
          if (inner == 1 && IsOther(token, ',')) {
            partStart = true;
          } else if (partStart && inner == 1 && IsNameToken(token)) {
            // For (a, b COLLATE x) this takes a and b; COLLATE and x are passed over, since only
            // the next comma sets `partStart` again.
            unique.columns.push_back(token.text);
            partStart = false;
          }
        }
      }
      names.uniques.push_back(std::move(unique));
      continue;
    }
    // NOT NULL, PRIMARY KEY and the like use up their name: in CONSTRAINT n NOT NULL CHECK (a > 0)
    // the check stays unnamed.
    if (StartsConstraint(token)) named = false;
  }
  return names;
}

}  // namespace zvdump
