// Literals a second for text, number and raw-bytes values, the way the row
// writer appends them to a reused statement.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ZVCoreMySQLDump/writers/ZVSqlValue.h"
#include "core/ZVVariant.h"

namespace {

constexpr std::size_t kStatementLimit = 1 << 16;

// A ~200 character text with a few apostrophes and a line break.
std::u16string LongText() {
  std::u16string text;
  while (text.size() < 190) text += u"The O'Neil account, opened in 1998, ";
  text += u"\"closed\"\nok";
  return text;
}

// Appends `value` again and again, as consecutive cells of statements.
void AppendRepeatedly(benchmark::State& state, const CZVVariant& value) {
  std::u16string statement;
  statement.reserve(kStatementLimit + 16384);
  for (auto _ : state) {
    zv::AppendSQLValue(value, statement);
    if (statement.size() > kStatementLimit) statement.clear();
    benchmark::DoNotOptimize(statement.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TextShortWide(benchmark::State& state) {
  AppendRepeatedly(state, CZVVariant(u"O'Neil", 2));
}
BENCHMARK(BM_TextShortWide);

void BM_TextLongWide(benchmark::State& state) {
  const std::u16string text = LongText();
  AppendRepeatedly(state, CZVVariant(text.c_str(), 2));
}
BENCHMARK(BM_TextLongWide);

// A fresh UTF-8 cell each time: storing, the conversion to UTF-16 and the literal.
void BM_TextLongUtf8NewCell(benchmark::State& state) {
  const std::u16string wide = LongText();
  const std::string utf8(wide.begin(), wide.end());  // the text is ASCII
  std::u16string statement;
  statement.reserve(kStatementLimit + 16384);
  CZVVariant cell;
  for (auto _ : state) {
    cell.SetString(utf8.c_str(), 1, 2);
    zv::AppendSQLValue(cell, statement);
    if (statement.size() > kStatementLimit) statement.clear();
    benchmark::DoNotOptimize(statement.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextLongUtf8NewCell);

// A fresh number cell each time: "%f" text, conversion and the numeric check.
void BM_NumberNewCell(benchmark::State& state) {
  std::u16string statement;
  statement.reserve(kStatementLimit + 16384);
  CZVVariant cell;
  double x = 12.5;
  for (auto _ : state) {
    cell.SetDouble(x, 3);
    zv::AppendSQLValue(cell, statement);
    if (statement.size() > kStatementLimit) statement.clear();
    benchmark::DoNotOptimize(statement.data());
    x += 1.25;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberNewCell);

void BM_NumberCached(benchmark::State& state) {
  AppendRepeatedly(state, CZVVariant(12.5, 3));
}
BENCHMARK(BM_NumberCached);

void BM_Blob(benchmark::State& state) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37);
  AppendRepeatedly(
      state, CZVVariant(static_cast<const void*>(bytes.data()), static_cast<int>(bytes.size()), 1));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Blob)->Arg(16)->Arg(4096);

}  // namespace
