// Matching names against shell patterns, over code points.
#include "zvdump/plan/NamePattern.h"

#include <string>
#include <vector>

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// The code points of `text` (a byte that starts no sequence stands alone).
std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  for (size_t i = 0; i < text.size();) points.push_back(NextCodePoint(text, i));
  return points;
}

// Matches the set that opens at pattern[at] ('[') against `c`; `end` gets the
// position after its ']'. False, with `end` at `at`, when it has no ']'.
bool MatchSet(const std::u32string& pattern, size_t at, char32_t c, size_t& end, bool& matched) {
  size_t i = at + 1;
  const bool negated = i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^');
  if (negated) ++i;
  bool found = false;
  bool first = true;
  for (; i < pattern.size(); first = false) {
    if (pattern[i] == U']' && !first) {
      end = i + 1;
      matched = found != negated;
      return true;
    }
    char32_t low = pattern[i];
    if (low == U'\\' && i + 1 < pattern.size()) low = pattern[++i];
    ++i;
    char32_t high = low;
    if (i + 1 < pattern.size() && pattern[i] == U'-' && pattern[i + 1] != U']') {
      ++i;
      if (pattern[i] == U'\\' && i + 1 < pattern.size()) ++i;
      high = pattern[i++];
    }
    if (c >= low && c <= high) found = true;
  }
  end = at;
  return false;
}

bool Match(const std::u32string& pattern, size_t p, const std::u32string& name, size_t n) {
  // The last '*' and where its run of the name began: on a mismatch the star
  // takes one more character (linear backtracking, as for one '*').
  size_t starP = std::u32string::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char32_t c = pattern[p];
      if (c == U'*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (c == U'[') {
        size_t end = p;
        bool matched = false;
        if (MatchSet(pattern, p, name[n], end, matched)) {
          if (matched) {
            p = end;
            ++n;
            continue;
          }
        } else if (name[n] == U'[') {
          ++p;
          ++n;
          continue;
        }
      } else if (c == U'?') {
        ++p;
        ++n;
        continue;
      } else if (c == U'\\' && p + 1 == pattern.size()) {
        return false;  // a last backslash escapes nothing, and matches nothing (as fnmatch)
      } else {
        const bool escaped = c == U'\\' && p + 1 < pattern.size();
        if ((escaped ? pattern[p + 1] : c) == name[n]) {
          p += escaped ? 2 : 1;
          ++n;
          continue;
        }
      }
    }
    if (starP == std::u32string::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool IsNamePattern(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
  return Match(CodePoints(AsciiLower(pattern)), 0, CodePoints(AsciiLower(name)), 0);
}

}  // namespace zvdump
