// One cell of the current row, ready for the row writer: its form and its
// text or bytes, by the value's own storage class and its column.
#pragma once

#include <string>
#include <string_view>

#include "zvdump/source/SqliteSource.h"
#include "zvdump/text/ValueText.h"

namespace zvdump {

// How a TEXT cell is judged: scanned, or known to be valid UTF-8 without NUL
// (its column's scan found no other text, and the source cannot change).
enum class TextCheck { kScan, kKnownValid };

// Not copyable: `text` may point into the cell itself.
struct Cell {
  Cell() = default;
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;

  CellForm form = CellForm::kNull;
  bool nulled = false;   // a NaN or an infinity, written as NULL
  bool integer = false;  // an INTEGER cell: `text` is its decimal text
  // kNumber: the number's text; kText: the text (the number's text for an
  // INTEGER or REAL cell); kBytes: the raw bytes. Stored bytes stay valid
  // until the cursor moves.
  std::string_view text;

 private:
  friend void ReadCell(const SqliteRowCursor&, int, ValueKind, const ScriptPage&, Cell&, TextCheck);
  std::string m_number;     // the text of a REAL cell
  char m_integer[24] = {};  // the text of an INTEGER cell, NUL-terminated
};

// Reads `column` of the cursor's current row into `cell` (reused from cell
// to cell, so that rows cost no allocations). With kKnownValid a TEXT cell is
// not scanned again: in a UTF-8 script it is text.
void ReadCell(const SqliteRowCursor& cursor, int column, ValueKind kind, const ScriptPage& page,
              Cell& cell, TextCheck check = TextCheck::kScan);

}  // namespace zvdump
