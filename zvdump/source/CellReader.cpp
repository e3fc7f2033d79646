// Reading cells as the script will write them.
#include "zvdump/source/CellReader.h"

#include <charconv>

namespace zvdump {

// Turns the cursor's current cell into a form and its text or bytes, choosing by the value's own
// storage class; the column's kind then steers how it is written. Numbers are formatted into the
// cell's own buffers, while text and blobs are taken as the cursor gives them.
void ReadCell(const SqliteRowCursor& cursor, int column, ValueKind kind, const ScriptPage& page,
              Cell& cell, TextCheck check) {
  // The cell is reused, so what the previous value left must be cleared; each case sets the form
  // itself.
  cell.nulled = false;
  cell.integer = false;
  cell.text = {};
  switch (cursor.Type(column)) {
    case StorageClass::kNull:
      cell.form = CellForm::kNull;
      return;
    case StorageClass::kInteger: {
      // Written in place: the cell's text is read as a C string by the setters.
      char* end = std::to_chars(cell.m_integer, cell.m_integer + sizeof cell.m_integer - 1,
                                cursor.Integer(column))
                      .ptr;
      *end = '\0';
      cell.form = NumberCellForm(kind);
      cell.integer = true;
      cell.text = std::string_view(cell.m_integer, static_cast<size_t>(end - cell.m_integer));
      return;
    }
    case StorageClass::kReal: {
      const double value = cursor.Real(column);
      cell.form = RealCellForm(value, kind);
      // The text stays empty, and the flag tells this NULL from a stored one.
      if (cell.form == CellForm::kNull) {
        cell.nulled = true;
        return;
      }
      AssignRealText(cell.m_number, value, kind == ValueKind::kDecimal);
      cell.text = cell.m_number;
      return;
    }
    case StorageClass::kText:
      cell.text = cursor.Text(column);
      // Outside a UTF-8 script even known valid text goes through TextCellForm.
      cell.form = check == TextCheck::kKnownValid && page.utf8
                      ? CellForm::kText
                      : TextCellForm(cell.text, kind, page);
      return;
    case StorageClass::kBlob:
      cell.text = cursor.Blob(column);
      cell.form = CellForm::kBytes;
      return;
  }
}

}  // namespace zvdump
