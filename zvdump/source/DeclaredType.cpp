// Reading declared types as SQLite does.
#include "zvdump/source/DeclaredType.h"

#include <algorithm>

#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// Breaks a declared type into affinity, base words, numbers and sign. ReadDeclaredType takes the
// affinity from the text as declared, then splits an upper-case copy of the normalised text at its
// first pair of parentheses.
bool Contains(const std::string& upper, std::string_view part) {
  return upper.find(part) != std::string::npos;
}

}  // namespace

Affinity AffinityOf(std::string_view declared) {
  const std::string upper = UpperUtf8(declared);
  // The first match wins: "FLOATING POINT" holds "INT" within "POINT", so it is INTEGER before
  // "FLOA" is tried.
  if (Contains(upper, "INT")) return Affinity::kInteger;
  if (Contains(upper, "CHAR") || Contains(upper, "CLOB") || Contains(upper, "TEXT")) {
    return Affinity::kText;
  }
  if (Contains(upper, "BLOB") || upper.find_first_not_of(" \t\r\n") == std::string::npos) {
    return Affinity::kBlob;
  }
  if (Contains(upper, "REAL") || Contains(upper, "FLOA") || Contains(upper, "DOUB")) {
    return Affinity::kReal;
  }
  return Affinity::kNumeric;
}

std::string NormaliseTypeText(std::string_view text) {
  std::string out;
  bool pendingBlank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      // A blank is only written ahead of a later character, so leading and trailing blanks vanish.
      pendingBlank = !out.empty();
      continue;
    }
    const bool tight = c == '(' || c == ')' || c == ',';
    // A closing parenthesis is not counted here: "INT( 10 ) UNSIGNED" becomes "INT(10) UNSIGNED",
    // keeping the blank before the sign word.
    const bool afterTight = !out.empty() && (out.back() == '(' || out.back() == ',');
    if (pendingBlank && !tight && !afterTight) out += ' ';
    pendingBlank = false;
    out += c;
  }
  return out;
}

DeclaredType ReadDeclaredType(std::string_view declared) {
  DeclaredType type;
  type.text = NormaliseTypeText(declared);
  type.affinity = AffinityOf(declared);
  const std::string upper = UpperUtf8(type.text);
  const size_t open = upper.find('(');
  const size_t close = upper.find(')', open == std::string::npos ? 0 : open);
  // Words outside the parentheses: the base, and the sign words anywhere.
  std::string words = upper.substr(0, open);
  // "INT(10) UNSIGNED" gives "INT", two blanks and "UNSIGNED"; the empty word between them is
  // skipped below.
  if (open != std::string::npos && close != std::string::npos)
    words += " " + upper.substr(close + 1);
  std::string base;
  size_t at = 0;
  while (at < words.size()) {
    const size_t end = std::min(words.find(' ', at), words.size());
    const std::string word = words.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (word == "UNSIGNED") {
      type.isUnsigned = true;
    } else if (word != "SIGNED" && word != "ZEROFILL") {
      base += (base.empty() ? "" : " ") + word;
    }
  }
  type.base = base;
  if (open != std::string::npos && close != std::string::npos) {
    const std::string inner = upper.substr(open + 1, close - open - 1);
    size_t from = 0;
    // The last argument has no comma after it, so its end is the text's size and the next start
    // lies past it, which ends the loop.
    while (from <= inner.size()) {
      const size_t comma = std::min(inner.find(',', from), inner.size());
      const std::string arg = inner.substr(from, comma - from);
      // At most nine digits keep std::stoi within a 32-bit int. Other arguments are dropped
      // without a placeholder, so "(MAX,5)" gives just 5.
      if (!arg.empty() && arg.size() <= 9 &&
          std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        type.args.push_back(std::stoi(arg));
      }
      from = comma + 1;
    }
  }
  return type;
}

}  // namespace zvdump
