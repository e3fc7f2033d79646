// Rows read once and kept, to be given again without reading the file: the
// record of them and the storage class each of its cells keeps.
#pragma once

#include <cstdint>
#include <string>

namespace zvdump {

// A cell's storage class, as SQLite gives it (a kept cell keeps it too).
enum class StorageClass { kNull, kInteger, kReal, kText, kBlob };

// Rows read once, to be given again: each cell as SQLite gave it.
struct KeptRows {
  // One cell as a cursor gives it again.
  struct Cell {
    StorageClass type = StorageClass::kNull;
    uint32_t size = 0;  // of TEXT and BLOB bytes
    // The integer, the bits of the real, or where the bytes start in `data`.
    int64_t value = 0;
  };
  int columns = 0;
  int64_t rows = 0;
  // Row after row, cell after cell: the storage class in one byte, then the
  // integer or the real's bits in 8 bytes, or the length in 4 and the bytes.
  std::string data;
};

}  // namespace zvdump
