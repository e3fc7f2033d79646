// Expression items of a query (SelectItem), the source columns a query uses
// (CFieldObject) and the host's tokens of the query text (SimpleToken).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ZVExport.h"

/// One node of a SELECT statement's tree: an operand (column, table or
/// literal), "(", "BETWEEN", an infix operator (among them "as") or a function
/// call. The host builds items and sets their fields directly; an item owns its
/// children and destroys them with itself.
class ZV_EXPORT SelectItem {
 public:
  SelectItem();
  /// Copies everything but the resolved texts, and a clone of every child: a
  /// copy writes its names only after it is resolved again.
  SelectItem(const SelectItem& other);
  SelectItem& operator=(const SelectItem&) = delete;

  /// A copy of this item; the caller owns it.
  virtual SelectItem* Clone() const;
  virtual ~SelectItem();
  /// The item as SQL text. A child that a form needs but the item lacks is
  /// written as empty text.
  virtual std::u16string GetText() const;
  /// The quoted resolved names of an operand, by which references it has.
  virtual std::u16string GetOperandText() const;

  /// The references by source name, and the setters of the target names
  /// resolution puts in.
  ///@{
  std::u16string GetTableRef() const { return TableRef; }
  std::u16string GetFieldRef() const { return FieldRef; }
  void SetTableText(std::u16string text) { TableText = std::move(text); }
  void SetFieldText(std::u16string text) { FieldText = std::move(text); }
  ///@}

  /// An infix item is written inside parentheses.
  bool Bracketed;
  /// Empty for an operand, "(", "BETWEEN", an operator, "as" or a function name.
  std::u16string Operator;
  /// The host's classification; copied, not read here.
  int32_t Kind;
  /// Written after the item's own text; an operand's whole text when it has no
  /// references (a literal).
  std::u16string Suffix;
  /// Copied, not read here.
  int32_t ExtraFlag;
  /// The item joins its first two children with Operator.
  int Infix;
  /// Written before and after each quoted name.
  ///@{
  std::u16string QuoteOpen;
  std::u16string QuoteClose;
  ///@}
  /// The item's operands, in order; owned by the item.
  std::vector<std::unique_ptr<SelectItem>> Children;
  /// References by source name, and the target names resolution puts in.
  ///@{
  std::u16string TableRef;
  std::u16string FieldRef;
  std::u16string TableText;
  std::u16string FieldText;
  ///@}
};

/// One source column a query uses: table (may be empty) and column ("*" for
/// all columns) by source name.
class ZV_EXPORT CFieldObject {
 public:
  CFieldObject() : ExtraValue(0) {}
  /// The column `fieldRef` of the source `tableRef`.
  CFieldObject(std::u16string tableRef, std::u16string fieldRef)
      : TableRef(std::move(tableRef)), FieldRef(std::move(fieldRef)), ExtraValue(0) {}
  /// Copies the references and the value.
  CFieldObject(const CFieldObject& other) = default;
  CFieldObject& operator=(const CFieldObject&) = delete;

  /// A new copy; the caller owns it.
  CFieldObject* Clone() const { return new CFieldObject(*this); }

  /// The table (may be empty) and the column ("*" for all) by source name.
  ///@{
  std::u16string TableRef;
  std::u16string FieldRef;
  ///@}
  /// Copied, not read here.
  int32_t ExtraValue;
};

/// One token of the query text as the host supplies it; only kept and copied.
class ZV_EXPORT SimpleToken {
 public:
  SimpleToken() = default;
  /// A token of that text and value.
  SimpleToken(std::u16string text, std::u16string value)
      : Text(std::move(text)), Value(std::move(value)) {}

  /// The token's text and value, as the host supplied them.
  ///@{
  std::u16string Text;
  std::u16string Value;
  ///@}
};
