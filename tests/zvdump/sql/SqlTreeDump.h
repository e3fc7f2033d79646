// A compact text of a parsed tree, for tests that compare a parse with one
// line: operators as prefix lists, "(+ a (* b 2))", calls as written,
// "count(DISTINCT a)", and a SELECT core as "(SELECT a (FROM t) (WHERE e))".
#pragma once

#include <string>

#include "zvdump/sql/SqlTree.h"

namespace zvdump::sql {

// Literals as written ('it''s' for a text, x'0a' for a blob, NULL, TRUE),
// columns as [schema.][table.]name ("name" when written in double quotes),
// and one list per node: (- a), (IS NOT a b), (BETWEEN x lo hi),
// (IN x (1 2)), (LIKE x p (ESCAPE e)), (CASE x (WHEN a b) (ELSE c)),
// (CAST x AS INTEGER), (COLLATE x NOCASE), (ISNULL x), (EXISTS select),
// (window f(x)) for a call with FILTER or OVER.
std::string DumpExpr(const Expr& expr);

// One core as (SELECT [DISTINCT] columns (FROM ...) (WHERE ...)
// (GROUP BY ...) (HAVING ...)), an alias as (AS expr name), a join as
// ([NATURAL] LEFT JOIN source (ON e)) or (JOIN source (USING a b)). A
// compound, or a select with ORDER BY or LIMIT, is braced:
// {core UNION ALL core (ORDER BY a (b DESC)) (LIMIT 5 OFFSET 2)}.
std::string DumpSelect(const Select& select);

}  // namespace zvdump::sql
