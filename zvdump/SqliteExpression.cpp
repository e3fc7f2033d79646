// A recursive-descent reader of SQLite expressions, with the binary
// operators' precedence in one table.
#include "zvdump/SqliteExpression.h"

#include "zvdump/SqliteTokens.h"

namespace zvdump {
namespace {

// Turns the text of one expression into a tree. Parser tokenizes the whole text first; then
// Expression, Unary and Primary call each other while m_at moves forward over the tokens and never
// back. Expression joins operands by precedence, Unary takes prefix operators, and Primary takes
// literals, names, calls and parentheses. A false return unwinds them all, and Parse hands out
// either the tree or the error. A Parser serves a single Parse, since position, depth and error
// are not reset.
constexpr int kMostDepth = 64;
// A chain of operators makes a tree as deep as it is long: the reader stops
// at a length no default of a real schema needs.
constexpr size_t kMostTokens = 512;

// SQLite's binary operators, by how tightly they bind (higher first in
// evaluation). NOT, AND, OR, IS, IN and the like are words: not read here.
struct BinaryOperator {
  std::string_view text;
  int precedence;
};
constexpr BinaryOperator kBinaryOperators[] = {
    {"||", 7}, {"*", 6}, {"/", 6},  {"%", 6}, {"+", 5},  {"-", 5}, {"&", 4},  {"|", 4},  {"<<", 4},
    {">>", 4}, {"<", 3}, {"<=", 3}, {">", 3}, {">=", 3}, {"=", 2}, {"==", 2}, {"!=", 2}, {"<>", 2},
};

// Gives -1 for whatever is not a listed operator. That is below the lowest minimum of 0, so the
// loop in Expression stops at a comma, a parenthesis, a word or the end.
int PrecedenceOf(const Token& token) {
  if (token.kind != TokenKind::kOperator) return -1;
  for (const auto& op : kBinaryOperators) {
    if (op.text == token.text) return op.precedence;
  }
  return -1;
}

bool IsUnaryOperator(const Token& token) {
  return token.kind == TokenKind::kOperator &&
         (token.text == "-" || token.text == "+" || token.text == "~");
}

class Parser {
 public:
  explicit Parser(std::string_view text) : m_tokens(TokenizeSqlite(text)) {}

  ParsedExpression Parse() {
    ParsedExpression result;
    if (m_tokens.size() > kMostTokens) {
      result.error = "more than " + std::to_string(kMostTokens) + " tokens";
      return result;
    }
    ExprNode root;
    if (Expression(0, root)) {
      // Tokens left over after a complete expression, as in "1 2", are refused here.
      if (Peek().kind == TokenKind::kEnd) {
        result.root = std::move(root);
        return result;
      }
      Fail("an operator or the end");
    }
    result.error = m_error;
    return result;
  }

 private:
  // Relies on m_at staying inside the list: Take is called only after Peek has shown a token other
  // than the end.
  const Token& Peek() const { return m_tokens[m_at]; }
  const Token& Take() { return m_tokens[m_at++]; }

  bool Fail(const std::string& expected) {
    if (m_error.empty()) {
      const Token& token = Peek();
      m_error =
          "expected " + expected + " at position " + std::to_string(token.at + 1) +
          (token.kind == TokenKind::kEnd ? ", found the end" : ", found '" + token.text + "'");
    }
    return false;
  }

  // Operands and binary operators that bind at least as tightly as
  // `minPrecedence`, left to right.
  bool Expression(int minPrecedence, ExprNode& out) {
    if (!Unary(out)) return false;
    for (int precedence = PrecedenceOf(Peek()); precedence >= minPrecedence;
         precedence = PrecedenceOf(Peek())) {
      ExprNode node;
      node.kind = ExprNode::Kind::kBinary;
      node.text = Take().text;
      ExprNode right;
      // Asking for one level more on the right makes equal operators group to the left: "8-3-2"
      // becomes (8-3)-2. In "1+2*3" the right side is read with minimum 6, which still accepts
      // "*", giving 1+(2*3).
      if (!Expression(precedence + 1, right)) return false;
      node.operands.push_back(std::move(out));
      node.operands.push_back(std::move(right));
      out = std::move(node);
    }
    return true;
  }

  bool Unary(ExprNode& out) {
    // Every parenthesis, argument and prefix operator passes through here, so this bounds the
    // recursion. A failure leaves the count raised, which does not matter because the parse ends.
    if (++m_depth > kMostDepth) return Fail("less nesting");
    bool ok;
    if (IsUnaryOperator(Peek())) {
      out.kind = ExprNode::Kind::kUnary;
      out.text = Take().text;
      out.operands.emplace_back();
      ok = Unary(out.operands.back());
    } else {
      ok = Primary(out);
    }
    --m_depth;
    return ok;
  }

  bool Primary(ExprNode& out) {
    const Token& token = Peek();
    switch (token.kind) {
      case TokenKind::kNumber:
      case TokenKind::kString:
        out.kind =
            token.kind == TokenKind::kNumber ? ExprNode::Kind::kNumber : ExprNode::Kind::kString;
        out.text = Take().text;
        return true;
      case TokenKind::kName:
        out.kind = ExprNode::Kind::kName;
        out.text = Take().text;
        if (Peek().kind != TokenKind::kLeftParen) return true;
        Take();
        out.kind = ExprNode::Kind::kCall;
        if (Peek().kind == TokenKind::kRightParen) {
          Take();
          return true;
        }
        while (true) {
          out.operands.emplace_back();
          if (!Expression(0, out.operands.back())) return false;
          if (Peek().kind == TokenKind::kComma) {
            Take();
          } else if (Peek().kind == TokenKind::kRightParen) {
            Take();
            return true;
          } else {
            return Fail("',' or ')'");
          }
        }
      case TokenKind::kLeftParen:
        Take();
        // Parentheses add no node; the shape of the tree alone keeps the grouping.
        if (!Expression(0, out)) return false;
        if (Peek().kind != TokenKind::kRightParen) return Fail("')'");
        Take();
        return true;
      default:
        return Fail("a value");
    }
  }

  std::vector<Token> m_tokens;
  size_t m_at = 0;
  int m_depth = 0;
  std::string m_error;
};

}  // namespace

ParsedExpression ParseSqliteExpression(std::string_view text) {
  return Parser(text).Parse();
}

}  // namespace zvdump
