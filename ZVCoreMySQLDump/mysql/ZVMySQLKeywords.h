// The table of MySQL type keywords: which parts each takes, its data kind,
// and the ranges MySQL accepts for its length, scale and default. Internal to
// the column description.
#pragma once

#include <string_view>

#include "core/ZVTypes.h"

namespace zv {

// Whether a type keyword takes a default.
enum class DefaultRule { kNever, kUnlessAutoIncrement };

// How a default of a number column is bounded.
enum class NumberRule {
  kNone,     // not a number type
  kInteger,  // an integer of `integerBytes` bytes, signed or UNSIGNED
  kBit,      // 0 to 2^length - 1 (a bare BIT is BIT(1))
  kYear,     // 0, 1 to 99 (read as years near 2000), 1901 to 2155
  kDecimal,  // at most length - scale digits before the point (length 10 when none)
  kFloat,    // FLOAT(p): single precision up to p 24, double above; FLOAT(M,D) as a decimal
  kDouble,   // double precision; DOUBLE(M,D) as a decimal
};

struct KeywordProperties {
  std::u16string_view keyword;
  bool haveLength;
  bool needLength;
  bool haveScale;
  bool haveValue;
  DefaultRule haveDefault;
  DataTypes dataType;
  // The length the bare keyword stands for (CHAR is CHAR(1)); 0 for none.
  int bareLength;
  // The largest length (precision, display width, fractional digits) MySQL
  // takes; for FLOAT the largest precision p, the width of FLOAT(M,D) being
  // kLargestWidth.
  int maxLength;
  NumberRule numberRule;
  int integerBytes;
};

// The largest display width of FLOAT(M,D) and DOUBLE(M,D), and their largest
// and DECIMAL's largest scale.
inline constexpr int kLargestWidth = 255;
inline constexpr int kLargestScale = 30;

// The entry of a keyword, ignoring case; null for a keyword not listed (which
// takes nothing and is text).
const KeywordProperties* FindKeyword(std::u16string_view type);

}  // namespace zv
