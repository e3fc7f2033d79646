// The SQL text of expression items, and their copying.
#include "core/query/ZVSelectItem.h"

#include "platform/ZVString.h"

namespace {

// Appends a name between the item's quotes. Inside backquotes a backquote of
// the name is doubled, so that no name can end its quoting early.
void AppendQuoted(std::u16string& out, const std::u16string& open, const std::u16string& name,
                  const std::u16string& close) {
  out += open;
  out += close == u"`" ? zv::ReplaceAll(name, u"`", u"``") : name;
  out += close;
}

}  // namespace

SelectItem::SelectItem() : Bracketed(false), Kind(0), ExtraFlag(1), Infix(0) {}

SelectItem::SelectItem(const SelectItem& other)
    : Bracketed(other.Bracketed),
      Operator(other.Operator),
      Kind(other.Kind),
      Suffix(other.Suffix),
      ExtraFlag(other.ExtraFlag),
      Infix(other.Infix),
      QuoteOpen(other.QuoteOpen),
      QuoteClose(other.QuoteClose),
      TableRef(other.TableRef),
      FieldRef(other.FieldRef) {
  for (const auto& child : other.Children) {
    if (child) Children.emplace_back(child->Clone());
  }
}

SelectItem* SelectItem::Clone() const {
  return new SelectItem(*this);
}

SelectItem::~SelectItem() = default;

std::u16string SelectItem::GetText() const {
  // A malformed item (too few children for its form) writes the missing
  // children as empty text instead of reading past its list.
  auto child = [this](size_t i) -> std::u16string {
    return i < Children.size() && Children[i] ? Children[i]->GetText() : std::u16string();
  };
  if (zv::EqualsNoCase(Operator, u"(")) return u"(" + child(0) + u")";
  if (zv::EqualsNoCase(Operator, u"BETWEEN")) {
    return child(0) + u" BETWEEN " + child(1) + u" AND " + child(2);
  }
  std::u16string body;
  if (Operator.empty()) {
    body = GetOperandText();
  } else if (Infix) {
    const std::u16string left = child(0);
    const std::u16string right = child(1);
    if (Bracketed) {
      body = u"(" + left + u" " + Operator + u" " + right + u")";
    } else if (zv::EqualsNoCase(Operator, u"as")) {
      body = left + u" " + Operator + u" ";
      AppendQuoted(body, QuoteOpen, right, QuoteClose);
    } else {
      body = left + u" " + Operator + u" " + right;
    }
  } else {
    body = Operator + u"(";
    for (size_t i = 0; i < Children.size(); ++i) {
      if (i) body += u",";
      body += child(i);
    }
    body += u")";
  }
  return body + Suffix;
}

std::u16string SelectItem::GetOperandText() const {
  std::u16string out;
  if (!TableRef.empty() && !FieldRef.empty()) {
    AppendQuoted(out, QuoteOpen, TableText, QuoteClose);
    out += u".";
    AppendQuoted(out, QuoteOpen, FieldText, QuoteClose);
  } else if (!FieldRef.empty()) {
    AppendQuoted(out, QuoteOpen, FieldText, QuoteClose);
  } else if (!TableRef.empty()) {
    AppendQuoted(out, QuoteOpen, TableText, QuoteClose);
  }
  return out;
}
