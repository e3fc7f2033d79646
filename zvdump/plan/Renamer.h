// Names the driver and MySQL accept, made from the source's names: the
// nearest such name, and one that no other name of its kind takes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zvdump {

struct NameRules {
  std::string refusedChars;  // characters the driver refuses in names
  // Whether a text survives the script's code page; null for a UTF-8 script.
  std::function<bool(std::string_view)> fitsScript;
  bool lowerCase = false;  // names are written in lower case
  // Names of tables or views, which the server makes files of: a name whose
  // file name would be too long (FileNameBytes) is cut as a long name is.
  bool fileName = false;
};

// The nearest name MySQL and the driver accept: a refused character, NUL, a
// character beyond U+FFFF or beyond the script's code page and a byte that is
// not UTF-8 become "_", trailing white space goes (IsTrailingSpace), an
// empty name becomes `fallback`, and a name longer than 64 characters is cut
// and ends in "_" and six hex digits of a hash of the whole name, so cut
// names stay apart.
std::string MendName(std::string_view name, std::string_view fallback, const NameRules& rules);

// Names of one kind (the tables of a database, the columns of a table) as
// MySQL compares them: without case.
class NameSpace {
 public:
  // Whether `name` is still free; it is taken if so.
  bool Take(const std::string& name);
  // `name` if free, else `name` with "_2", "_3", ... (cut to fit 64
  // characters, and with `fileName` the bytes of a file name); the result is
  // taken. "PRIMARY" is never handed out.
  std::string Claim(const std::string& name, bool fileName = false);

 private:
  std::set<std::string> m_used;  // lower case
};

// The names a list of names of one kind gets (the tables of a database, the
// columns of a table, the views): a name MySQL and the driver take keeps
// itself when `space` still has it free (the first of those that meet once
// case is ignored); the others become the nearest such name `space` has free,
// and name i without a name becomes `stem` followed by i + 1. With `strict`
// every name keeps itself. `whys[i]` is the warning "renamed from '...': the
// name ..." for name i, empty when it keeps itself.
std::vector<std::string> PlanNames(const std::vector<std::string>& names, const std::string& stem,
                                   const NameRules& rules, bool strict, NameSpace& space,
                                   std::vector<std::string>& whys);

}  // namespace zvdump
