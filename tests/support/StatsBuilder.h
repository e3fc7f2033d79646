// Column statistics built from a list of stored values, for planning tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zvdump/scan/ColumnStats.h"

namespace zvtest {

// Turns a hand-written list of values into the column statistics a planning test needs, without a
// database. Null, Int, Real, Text and Blob each set a kind and the one member that goes with it,
// and StatsOf reads just that member when it feeds the value to ColumnStats.
struct StoredValue {
  enum class Kind { kNull, kInteger, kReal, kText, kBlob } kind = Kind::kNull;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;
};

inline StoredValue Null() {
  return {};
}
inline StoredValue Int(int64_t v) {
  return {StoredValue::Kind::kInteger, v, 0, {}};
}
inline StoredValue Real(double v) {
  return {StoredValue::Kind::kReal, 0, v, {}};
}
inline StoredValue Text(std::string v) {
  return {StoredValue::Kind::kText, 0, 0, std::move(v)};
}
inline StoredValue Blob(std::string v) {
  return {StoredValue::Kind::kBlob, 0, 0, std::move(v)};
}

inline zvdump::ColumnStats StatsOf(const std::vector<StoredValue>& values) {
  zvdump::ColumnStats stats;
  // Values go in one at a time in list order, a repeated value as often as it is listed. An empty
  // list gives the statistics as they are constructed.
  for (const auto& v : values) {
    switch (v.kind) {
      case StoredValue::Kind::kNull:
        stats.AddNull();
        break;
      case StoredValue::Kind::kInteger:
        stats.AddInteger(v.integer);
        break;
      case StoredValue::Kind::kReal:
        stats.AddReal(v.real);
        break;
      case StoredValue::Kind::kText:
        stats.AddText(v.bytes);
        break;
      case StoredValue::Kind::kBlob:
        stats.AddBlob(v.bytes);
        break;
    }
  }
  return stats;
}

}  // namespace zvtest
