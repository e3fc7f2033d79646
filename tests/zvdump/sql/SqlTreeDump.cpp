// The tree's text, node by node.
#include "SqlTreeDump.h"

#include <vector>

namespace zvdump::sql {
namespace {

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Numbers come out with the digits stored in the node, so 1.0 and 1.00 stay different texts. A
// blob's text goes between the quotes unchanged, which means the node must already hold hex
// digits.
std::string LiteralText(const Literal& literal) {
  switch (literal.type) {
    case Literal::Type::kNull:
      return "NULL";
    case Literal::Type::kInteger:
    case Literal::Type::kReal:
      return literal.text;
    case Literal::Type::kText:
      return Quoted(literal.text);
    case Literal::Type::kBlob:
      return "x'" + literal.text + "'";
    case Literal::Type::kCurrentTime:
      return "CURRENT_TIME";
    case Literal::Type::kCurrentDate:
      return "CURRENT_DATE";
    case Literal::Type::kCurrentTimestamp:
      return "CURRENT_TIMESTAMP";
  }
  return "?";
}

// "(head a b ...)" of the parts that are not empty.
std::string List(const std::vector<std::string>& parts) {
  std::string out = "(";
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    // A size above 1 means that a part already follows the "(". Testing the size and not the loop
    // index keeps a skipped first part from leaving a space: {"", "a", "b"} gives "(a b)".
    if (out.size() > 1) out += ' ';
    out += part;
  }
  return out + ")";
}

std::string Negated(bool negated, const char* op) {
  return std::string(negated ? "NOT " : "") + op;
}

// Wraps the source from the inside out: the name or subselect first, then INDEXED, then AS, and
// the join around it all. A left join of t under the alias x comes out as (LEFT JOIN (AS t x) (ON
// e)).
std::string SourceText(const Source& source) {
  std::string text;
  if (source.select) {
    text = DumpSelect(*source.select);
  } else {
    text = source.schema.empty() ? source.table : source.schema + "." + source.table;
    if (source.tableFunction) text += "()";
  }
  if (source.indexed) text = List({"INDEXED", text});
  if (!source.alias.empty()) text = List({"AS", text, source.alias});
  // The first source has no join before it, so it is returned bare and its natural, on and
  // usingColumns are not looked at.
  if (source.join == JoinKind::kFirst) return text;
  // Indexed by the number of the JoinKind, so the entries must keep the order of that enum, and a
  // new kind needs its text here.
  static const char* const kJoins[] = {"",           ",",         "JOIN",      "LEFT JOIN",
                                       "RIGHT JOIN", "FULL JOIN", "CROSS JOIN"};
  std::string join = kJoins[static_cast<int>(source.join)];
  if (source.natural) join = "NATURAL " + join;
  // Stays empty for a join without a condition, and List then leaves it out. If both on and
  // usingColumns are set, the USING list replaces the ON one.
  std::string condition;
  if (source.on) condition = List({"ON", DumpExpr(*source.on)});
  if (!source.usingColumns.empty()) {
    std::vector<std::string> names = {"USING"};
    names.insert(names.end(), source.usingColumns.begin(), source.usingColumns.end());
    condition = List(names);
  }
  return List({join, text, condition});
}

std::string Core(const SelectCore& core) {
  std::vector<std::string> parts = {"SELECT"};
  if (core.distinct) parts.push_back("DISTINCT");
  // Result columns are added directly after SELECT, while the clauses below get lists of their
  // own. That is how a reader tells (SELECT a b) from (SELECT a (FROM b)).
  for (const ResultColumn& column : core.columns) {
    std::string text;
    if (column.isStar) {
      text = column.star.empty() ? "*" : column.star + ".*";
    } else {
      // A column that is not a star must have an expression, as it is dereferenced without a
      // check.
      text = DumpExpr(*column.expr);
    }
    if (!column.alias.empty()) text = List({"AS", text, column.alias});
    parts.push_back(text);
  }
  if (!core.from.empty()) {
    std::vector<std::string> from = {"FROM"};
    for (const Source& source : core.from) from.push_back(SourceText(source));
    parts.push_back(List(from));
  }
  if (core.where) parts.push_back(List({"WHERE", DumpExpr(*core.where)}));
  if (!core.groupBy.empty()) {
    std::vector<std::string> group = {"GROUP BY"};
    for (const ExprPtr& term : core.groupBy) group.push_back(DumpExpr(*term));
    parts.push_back(List(group));
  }
  if (core.having) parts.push_back(List({"HAVING", DumpExpr(*core.having)}));
  return List(parts);
}

}  // namespace

// The kind alone picks the static_cast, so it must agree with the node's real class. Children
// tested before use may be null; the others are dereferenced directly and must be set.
std::string DumpExpr(const Expr& expr) {
  switch (expr.kind) {
    case NodeKind::kLiteral:
      return LiteralText(static_cast<const Literal&>(expr));
    case NodeKind::kColumn: {
      const auto& column = static_cast<const Column&>(expr);
      // Built from right to left: the name, then the table before it, then the schema. Just the
      // name shows whether it was quoted, as in main.t."a".
      std::string text = column.quoted ? "\"" + column.name + "\"" : column.name;
      if (!column.table.empty()) text = column.table + "." + text;
      if (!column.schema.empty()) text = column.schema + "." + text;
      return text;
    }
    case NodeKind::kUnary: {
      const auto& unary = static_cast<const Unary&>(expr);
      return List({unary.op, DumpExpr(*unary.operand)});
    }
    case NodeKind::kBinary: {
      const auto& binary = static_cast<const Binary&>(expr);
      return List({binary.op, DumpExpr(*binary.left), DumpExpr(*binary.right)});
    }
    case NodeKind::kFunction: {
      const auto& function = static_cast<const Function&>(expr);
      // Calls keep their commas and so do not go through List. The "window" wrapper tells that
      // FILTER or OVER was there but not what it said, so calls differing in that clause alone
      // give the same text.
      std::string text = function.name + "(";
      if (function.star) text += "*";
      if (function.distinct) text += "DISTINCT ";
      for (size_t i = 0; i < function.args.size(); ++i) {
        if (i) text += ", ";
        text += DumpExpr(*function.args[i]);
      }
      text += ")";
      return function.windowOrFilter ? List({"window", text}) : text;
    }
    case NodeKind::kCase: {
      const auto& node = static_cast<const Case&>(expr);
      std::vector<std::string> parts = {"CASE"};
      // The operand comes before the WHEN lists, so CASE x WHEN a gives (CASE x (WHEN a ...)) and
      // a CASE without one starts with its first WHEN.
      if (node.operand) parts.push_back(DumpExpr(*node.operand));
      for (const auto& [when, then] : node.whens) {
        parts.push_back(List({"WHEN", DumpExpr(*when), DumpExpr(*then)}));
      }
      if (node.otherwise) parts.push_back(List({"ELSE", DumpExpr(*node.otherwise)}));
      return List(parts);
    }
    case NodeKind::kCast: {
      const auto& cast = static_cast<const Cast&>(expr);
      return List({"CAST", DumpExpr(*cast.operand), "AS", cast.type});
    }
    case NodeKind::kBetween: {
      const auto& between = static_cast<const Between&>(expr);
      return List({Negated(between.negated, "BETWEEN"), DumpExpr(*between.operand),
                   DumpExpr(*between.low), DumpExpr(*between.high)});
    }
    case NodeKind::kInList: {
      const auto& in = static_cast<const InList&>(expr);
      std::vector<std::string> items;
      for (const ExprPtr& item : in.items) items.push_back(DumpExpr(*item));
      // The parentheses are part of the item text, so an empty IN list shows as "()" and is not
      // dropped by List as an empty part would be.
      std::string list = "(";
      for (size_t i = 0; i < items.size(); ++i) list += (i ? " " : "") + items[i];
      return List({Negated(in.negated, "IN"), DumpExpr(*in.operand), list + ")"});
    }
    case NodeKind::kInSelect: {
      const auto& in = static_cast<const InSelect&>(expr);
      // Without a select the right side is a table, shown by this fixed mark and not by its name.
      return List({Negated(in.negated, "IN"), DumpExpr(*in.operand),
                   in.select ? DumpSelect(*in.select) : "<table>"});
    }
    case NodeKind::kExists: {
      const auto& exists = static_cast<const Exists&>(expr);
      return List({Negated(exists.negated, "EXISTS"), DumpSelect(*exists.select)});
    }
    case NodeKind::kScalarSelect:
      // Adds no mark of its own: the select's own parentheses or braces set it apart from the
      // expression around it.
      return DumpSelect(*static_cast<const ScalarSelect&>(expr).select);
    case NodeKind::kIsNull: {
      const auto& node = static_cast<const IsNull&>(expr);
      return List({node.negated ? "NOTNULL" : "ISNULL", DumpExpr(*node.operand)});
    }
    case NodeKind::kLike: {
      const auto& like = static_cast<const Like&>(expr);
      return List({Negated(like.negated, like.op.c_str()), DumpExpr(*like.operand),
                   DumpExpr(*like.pattern),
                   like.escape ? List({"ESCAPE", DumpExpr(*like.escape)}) : ""});
    }
    case NodeKind::kCollate: {
      const auto& collate = static_cast<const Collate&>(expr);
      return List({"COLLATE", DumpExpr(*collate.operand), collate.collation});
    }
  }
  return "?";
}

std::string DumpSelect(const Select& select) {
  static const char* const kCompounds[] = {"UNION", "UNION ALL", "INTERSECT", "EXCEPT"};
  // A select must have at least one core, as the first is read without a check.
  std::string text = Core(select.cores[0]);
  for (size_t i = 1; i < select.cores.size(); ++i) {
    // compounds[i - 1] stands between core i - 1 and core i, so three cores need two operators.
    // kCompounds must follow the order of the enum that indexes it.
    text += std::string(" ") + kCompounds[static_cast<int>(select.compounds[i - 1])] + " " +
            Core(select.cores[i]);
  }
  if (!select.orderBy.empty()) {
    std::vector<std::string> terms = {"ORDER BY"};
    for (const OrderTerm& term : select.orderBy) {
      // Indexed by term.nulls: 0 for no clause, 1 for FIRST, 2 for LAST. A plain ascending term
      // stays bare; an ascending one with 2 gives (a NULLS LAST), as the empty direction drops
      // out.
      const char* const nulls[] = {"", "NULLS FIRST", "NULLS LAST"};
      const std::string expr = DumpExpr(*term.expr);
      terms.push_back(term.descending || term.nulls
                          ? List({expr, term.descending ? "DESC" : "", nulls[term.nulls]})
                          : expr);
    }
    text += " " + List(terms);
  }
  if (select.limit) {
    // The offset is read just under a limit, and each use tests it first, so a null offset is not
    // dereferenced.
    text += " " + List({"LIMIT", DumpExpr(*select.limit), select.offset ? "OFFSET" : "",
                        select.offset ? DumpExpr(*select.offset) : ""});
  }
  // A lone core already has its parentheses. Anything after or beside it needs the braces, or the
  // end of a nested select could not be told from the text that follows.
  const bool braced = select.cores.size() > 1 || !select.orderBy.empty() || select.limit;
  return braced ? "{" + text + "}" : text;
}

}  // namespace zvdump::sql
