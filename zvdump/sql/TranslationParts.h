// The small parts every file of the translation uses: refusals, the makers
// of typed items, the tests of the type model, and names and words compared
// as SQLite compares them. Internal to zvdump/sql/.
#pragma once

#include <strings.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/query/ZVSelectItem.h"
#include "zvdump/sql/ExprTranslator.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump::sql {

using ItemPtr = std::unique_ptr<SelectItem>;

// What a refusal says of a collated text (TypedItem::collated).
inline constexpr char kCollatedText[] =
    "a column's NOCASE or RTRIM text: SQLite compares by that collation, MySQL otherwise";

// Refuses the construct that starts at `offset` in the statement text.
[[noreturn]] inline void Refuse(size_t offset, std::string reason) {
  throw Refusal{offset, std::move(reason)};
}

inline TypedItem Typed(ItemPtr item, ValueType type, bool ascii = true) {
  TypedItem typed;
  typed.item = std::move(item);
  typed.type = type;
  typed.ascii = ascii;
  return typed;
}

// A second item of the same text, for a form that reads a value twice.
// Clone leaves out the names resolution has put in, which the items of a
// CHECK or a trigger carry from the start.
inline ItemPtr Copy(const SelectItem& item) {
  ItemPtr copy(item.Clone());
  copy->TableText = item.TableText;
  copy->FieldText = item.FieldText;
  copy->Children.clear();
  for (const ItemPtr& child : item.Children) {
    if (child) copy->Children.push_back(Copy(*child));
  }
  return copy;
}

// IF(condition, then, otherwise).
inline ItemPtr IfElse(ItemPtr condition, ItemPtr then, ItemPtr otherwise) {
  std::vector<ItemPtr> args;
  args.push_back(std::move(condition));
  args.push_back(std::move(then));
  args.push_back(std::move(otherwise));
  return ExprTranslator::Call(u"IF", std::move(args));
}

// A truth value: 1, 0 or NULL.
inline TypedItem Truth(ItemPtr item) {
  TypedItem typed = Typed(std::move(item), ValueType::kInteger);
  typed.Bound(NumberBounds::Integers(0, 1));
  return typed;
}

// The bounds of a value that is one of `values` (NULLs aside).
inline NumberBounds Spanned(const std::vector<TypedItem>& values) {
  NumberBounds bounds;
  bool first = true;
  for (const TypedItem& value : values) {
    if (value.type == ValueType::kNull) continue;
    bounds = first ? value.bounds : bounds.Either(value.bounds);
    first = false;
  }
  return bounds;
}

// The items of typed items, in order: the arguments of a call.
template <typename... Parts>
std::vector<ItemPtr> Items(Parts... parts) {
  std::vector<ItemPtr> items;
  (items.push_back(std::move(parts.item)), ...);
  return items;
}

// NOT(item).
inline ItemPtr Not(ItemPtr item) {
  std::vector<ItemPtr> args;
  args.push_back(std::move(item));
  return ExprTranslator::Call(u"NOT", std::move(args));
}

// CAST(item AS type).
inline ItemPtr CastAs(ItemPtr item, std::u16string type) {
  std::vector<ItemPtr> args;
  args.push_back(
      ExprTranslator::Infix(u"AS", std::move(item), ExprTranslator::Raw(std::move(type)), false));
  return ExprTranslator::Call(u"CAST", std::move(args));
}

inline bool IsNumber(ValueType type) {
  return type == ValueType::kInteger || type == ValueType::kReal || type == ValueType::kNumeric;
}

// What both engines read alike where a number is asked for: a condition
// (nonzero is true) or an argument of arithmetic.
inline bool IsNumberOrNull(ValueType type) {
  return type == ValueType::kNull || IsNumber(type);
}

inline bool IsTemporal(ValueType type) {
  return type == ValueType::kDate || type == ValueType::kDateTime || type == ValueType::kTime;
}

// Names of tables, columns and aliases, equal ignoring ASCII case.
inline bool SameName(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Values joined into one that MySQL makes a text of (UnifyPassed): the
// mixed values of a binary column would change beside texts.
inline void RequirePassable(const std::vector<TypedItem>& values, size_t offset) {
  bool bytes = false, text = false;
  for (const TypedItem& value : values) {
    bytes = bytes || value.bytes;
    text = text || (!value.bytes && value.type != ValueType::kNull && !IsNumber(value.type));
  }
  if (bytes && text) {
    Refuse(offset,
           "the mixed values of a binary column beside texts, which MySQL would make one text "
           "of, changing the blobs");
  }
}

}  // namespace zvdump::sql
