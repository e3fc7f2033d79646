// The tree of a SQLite expression (literals, names, function calls, unary
// and binary operators), as a column's DEFAULT text holds one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

struct ExprNode {
  enum class Kind { kNumber, kString, kName, kCall, kUnary, kBinary };
  Kind kind = Kind::kNumber;
  // kNumber: as written; kString: the content; kName and kCall: the name as
  // written; kUnary and kBinary: the operator.
  std::string text;
  std::vector<ExprNode> operands;  // kCall: the arguments; kUnary: one; kBinary: two
};

struct ParsedExpression {
  std::optional<ExprNode> root;
  std::string error;  // when there is no root: what was expected where
};

// Reads `text` as one SQLite expression by SQLite's precedence of operators.
// Nothing is evaluated. Nesting deeper than 64 levels and texts of more than
// 512 tokens are refused.
ParsedExpression ParseSqliteExpression(std::string_view text);

}  // namespace zvdump
