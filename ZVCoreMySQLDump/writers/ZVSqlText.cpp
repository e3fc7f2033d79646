#include "ZVCoreMySQLDump/writers/ZVSqlText.h"

#include "platform/ZVString.h"

namespace zv {

bool IsPlainIdentifier(std::u16string_view name) {
  if (name.empty()) return false;
  bool allDigits = true;
  for (char16_t c : name) {
    bool digit = c >= u'0' && c <= u'9';
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (!digit && !letter && c != u'_' && c != u'$') return false;
    allDigits = allDigits && digit;
  }
  return !allDigits;
}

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

std::u16string CommentSafeName(std::u16string_view name) {
  std::u16string out(name);
  for (char16_t& c : out) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return out;
}

std::u16string FormatCommentTemplate(std::u16string_view templ, std::u16string_view name,
                                     std::u16string_view lineFeed) {
  return Format(ReplaceLineFeedMarkers(templ, lineFeed), {CommentSafeName(name)});
}

}  // namespace zv
