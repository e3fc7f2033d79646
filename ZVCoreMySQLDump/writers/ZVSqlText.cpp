/*
 * Turns names and comment templates into text that can stand in the SQL script. Statement names
 * pass through AppendSqlName, which asks IsPlainIdentifier whether a bare name will do and
 * otherwise uses backquotes. Comment text passes through FormatCommentTemplate, which combines the
 * line feed and name helpers.
 */
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

#include <algorithm>
#include <iterator>

#include "platform/ZVString.h"

namespace zv {
namespace {

// Words the server reserves in MySQL or MariaDB (upper case, sorted): a bare
// one is read as the keyword, not as a name. The list is data, kept in
// ZVReservedWords.txt.
constexpr std::u16string_view kReservedWords[] = {
#include "ZVCoreMySQLDump/writers/ZVReservedWords.inc"
};
// Computed at compile time from the list, so it follows when words are added.
constexpr std::size_t kLongestReservedWord = [] {
  std::size_t longest = 0;
  for (std::u16string_view word : kReservedWords) longest = std::max(longest, word.size());
  return longest;
}();

bool IsReservedWord(std::u16string_view name) {
  // A longer name cannot match, so it is spared the upper-case copy.
  if (name.size() > kLongestReservedWord) return false;
  std::u16string upper = ToUpper(name);
  // The binary search depends on the list being sorted and in upper case.
  return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords),
                            std::u16string_view(upper));
}

}  // namespace

bool IsPlainIdentifier(std::u16string_view name) {
  // A leading digit is refused as well: 1e3, 0x1f and 0b1 read as numbers.
  if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) return false;
  // Non-ASCII letters fail this test too, so such names end up quoted.
  for (char16_t c : name) {
    bool digit = c >= u'0' && c <= u'9';
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!digit && !letter && c != u'_' && c != u'$') return false;
  }
  return !IsReservedWord(name);
}

// For example, a`b becomes `a``b`.
void AppendQuotedIdentifier(std::u16string& out, std::u16string_view name) {
  out.push_back(u'`');
  for (char16_t c : name) {
    if (c == u'`') out.push_back(u'`');
    out.push_back(c);
  }
  out.push_back(u'`');
}

std::u16string QuoteIdentifier(std::u16string_view name) {
  std::u16string out;
  // Room for the two enclosing backquotes; doubled ones inside may still make the string grow.
  out.reserve(name.size() + 2);
  AppendQuotedIdentifier(out, name);
  return out;
}

void AppendSqlName(std::u16string& out, std::u16string_view name, int quoteNames) {
  if (quoteNames || !IsPlainIdentifier(name)) {
    AppendQuotedIdentifier(out, name);
  } else {
    out.append(name);
  }
}

std::u16string SqlName(std::u16string_view name, int quoteNames) {
  std::u16string out;
  out.reserve(name.size() + 2);
  AppendSqlName(out, name, quoteNames);
  return out;
}

std::u16string ReplaceLineFeedMarkers(std::u16string_view text, std::u16string_view lineFeed) {
  return ReplaceAll(text, u"\\n", lineFeed);
}

std::u16string CommentLineFeed(std::u16string_view lineFeed) {
  std::u16string ending(lineFeed);
  // A lone CR becomes CR LF, while CR LF stays as it is.
  if (ending.find(u'\n') == std::u16string::npos) ending.push_back(u'\n');
  return ending;
}

std::u16string CommentSafeName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) {
    // Replaced one for one, so a CR LF pair leaves two blanks.
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return out;
}

std::u16string FormatCommentTemplate(std::u16string_view templ, std::u16string_view name,
                                     std::u16string_view lineFeed) {
  return Format(ReplaceLineFeedMarkers(templ, CommentLineFeed(lineFeed)), {CommentSafeName(name)});
}

}  // namespace zv
