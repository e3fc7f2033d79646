// Reads the top level of CREATE TABLE's column list over SQLite's shared
// tokens (zvdump/sql/SqlToken.h): words, quoted names of every form,
// strings, numbers and symbols, with comments left out.
#include "zvdump/source/ConstraintNames.h"

#include "zvdump/sql/SqlToken.h"

namespace zvdump {
namespace {

using sql::Token;
using sql::TokenKind;

bool IsNameToken(const Token& token) {
  return token.kind == TokenKind::kWord || token.kind == TokenKind::kQuotedName ||
         token.kind == TokenKind::kString;
}

// Words that begin a constraint of a column or of the table.
bool StartsConstraint(const Token& token) {
  for (const char* word : {"PRIMARY", "UNIQUE", "CHECK", "FOREIGN", "NOT", "NULL", "DEFAULT",
                           "COLLATE", "GENERATED", "AS", "REFERENCES", "CONSTRAINT"}) {
    if (token.IsWord(word)) return true;
  }
  return false;
}

// Walks the tokens of one statement; the last token is always kEnd.
class Reader {
 public:
  Reader(std::string_view sql, const std::vector<Token>& tokens) : m_sql(sql), m_tokens(tokens) {}

  ConstraintNames Run() {
    ConstraintNames names;
    if (!Peek().IsWord("CREATE")) return names;
    while (!AtEnd() && !Peek().IsSymbol("(")) ++m_at;
    if (AtEnd()) return names;
    ++m_at;
    ReadColumnList(names);
    return names;
  }

 private:
  const Token& Peek() const { return m_tokens[m_at]; }
  bool AtEnd() const { return Peek().kind == TokenKind::kEnd; }
  const Token& Take() { return AtEnd() ? Peek() : m_tokens[m_at++]; }

  // From after an opening parenthesis to its closing one, which is left
  // current; false at the end of the text. `part` sees every token of the
  // top level of the parentheses.
  template <typename Part>
  bool SkipParenthesised(Part part) {
    int depth = 1;
    for (; !AtEnd(); ++m_at) {
      if (Peek().IsSymbol("(")) ++depth;
      if (Peek().IsSymbol(")") && --depth == 0) return true;
      if (depth == 1) part(Peek());
    }
    return false;
  }

  void ReadColumnList(ConstraintNames& names) {
    int depth = 1;
    bool atDefinitionStart = true;
    std::string column;   // the column being defined, empty in a table constraint
    std::string pending;  // the name of the constraint being read
    bool named = false;
    while (!AtEnd() && depth > 0) {
      const Token& token = Take();
      if (token.IsSymbol("(")) {
        ++depth;
        continue;
      }
      if (token.IsSymbol(")")) {
        --depth;
        continue;
      }
      if (depth != 1) continue;
      if (token.IsSymbol(",")) {
        atDefinitionStart = true;
        column.clear();
        named = false;
        continue;
      }
      if (atDefinitionStart) {
        atDefinitionStart = false;
        if (!StartsConstraint(token) && IsNameToken(token)) {
          column = token.text;
          continue;
        }
      }
      if (token.IsWord("CONSTRAINT")) {
        const Token& name = Take();
        pending = IsNameToken(name) ? name.text : std::string();
        named = true;
        continue;
      }
      if (token.IsWord("FOREIGN")) continue;  // the name waits for REFERENCES
      if (token.IsWord("CHECK")) {
        CheckClause check;
        if (named) check.name = pending;
        named = false;
        check.column = column;
        const Token& open = Take();
        if (!open.IsSymbol("(")) return;
        const size_t start = open.offset + 1;
        if (!SkipParenthesised([](const Token&) {})) return;
        check.expression = std::string(m_sql.substr(start, Take().offset - start));
        names.checks.push_back(std::move(check));
        continue;
      }
      if (token.IsWord("REFERENCES")) {
        names.foreignKeys.push_back(named ? pending : std::string());
        named = false;
        continue;
      }
      if (token.IsWord("UNIQUE")) {
        NamedUnique unique;
        if (named) unique.name = pending;
        named = false;
        if (!column.empty()) {
          unique.columns.push_back(column);
        } else {
          // UNIQUE (a, b COLLATE x, ...): the first token of each part.
          if (!Take().IsSymbol("(")) return;
          bool partStart = true;
          const bool closed = SkipParenthesised([&](const Token& part) {
            if (part.IsSymbol(",")) {
              partStart = true;
            } else if (partStart && IsNameToken(part)) {
              unique.columns.push_back(part.text);
              partStart = false;
            }
          });
          if (!closed) return;
          Take();
        }
        names.uniques.push_back(std::move(unique));
        continue;
      }
      if (StartsConstraint(token)) named = false;
    }
  }

  std::string_view m_sql;
  const std::vector<Token>& m_tokens;
  size_t m_at = 0;
};

}  // namespace

ConstraintNames ReadConstraintNames(std::string_view createTable) {
  const sql::TokenList list = sql::Tokenize(createTable);
  // SQLite stores only statements it has read; text that is no tokens has
  // no constraints to tell.
  if (!list.error.empty()) return {};
  return Reader(createTable, list.tokens).Run();
}

}  // namespace zvdump
