/*
 * Checks what a SQLite row cursor hands back for cells of different storage classes. The first
 * test binds a list of awkward values into one column, then walks the rows twice, once asking for
 * the bytes of BLOBs and once for their lengths alone. The values and the list of expected classes
 * run in parallel by row, so a change to one needs the same change to the other and to the row
 * count of 9. The second test reads a column that SQLite computes.
 */
#include "zvdump/source/SqliteRowCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zvdump/source/SqliteSource.h"

#include "support/SqliteFixture.h"
#include "support/SqliteSourceFixture.h"

namespace zvdump {
namespace {

using zvtest::SqliteValue;

TEST_F(SqliteSourceTest, StreamsEveryCellWithItsStorageClass) {
  // A BLOB column has no affinity, so SQLite keeps the class of each bound value.
  ASSERT_TRUE(m_db.Execute("CREATE TABLE cells (v BLOB);"));
  // The length 3 keeps the embedded NUL; without it the string would end at "a".
  const std::string nulText("a\0b", 3);
  const std::string invalid("\xff\xfe", 2);
  const std::string allBytes = [] {
    std::string bytes;
    // The counter is an int because a char could not reach 256.
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
  }();
  const std::vector<SqliteValue> values = {
      SqliteValue::Null(),
      SqliteValue::Int(std::numeric_limits<int64_t>::min()),
      SqliteValue::Real(-0.5),
      SqliteValue::Text(nulText),
      SqliteValue::Text(invalid),
      SqliteValue::Text(""),
      SqliteValue::Blob(""),
      SqliteValue::Blob(allBytes),
      SqliteValue::Blob(std::string(200000, '\x5a')),  // on overflow pages
  };
  for (const auto& value : values) ASSERT_TRUE(m_db.Run("INSERT INTO cells VALUES (?1)", {value}));

  SqliteSource source(m_db.Path());
  const SqliteTable* cells = source.Schema().FindTable("cells");
  EXPECT_EQ(source.CountRows(*cells), 9);
  const StorageClass expected[] = {
      StorageClass::kNull, StorageClass::kInteger, StorageClass::kReal,
      StorageClass::kText, StorageClass::kText,    StorageClass::kText,
      StorageClass::kBlob, StorageClass::kBlob,    StorageClass::kBlob};
  // Read for their bytes, and for the lengths of BLOBs alone.
  for (const BlobRead blobs : {BlobRead::kBytes, BlobRead::kLength}) {
    SCOPED_TRACE(blobs == BlobRead::kBytes ? "bytes" : "lengths");
    auto cursor = source.OpenRows(*cells, blobs);
    ASSERT_EQ(cursor->ColumnCount(), 1);
    for (size_t row = 0; row < values.size(); ++row) {
      SCOPED_TRACE(row);
      ASSERT_TRUE(cursor->Next());
      EXPECT_EQ(cursor->RowNumber(), static_cast<int64_t>(row + 1));
      ASSERT_EQ(cursor->Type(0), expected[row]);
      switch (expected[row]) {
        case StorageClass::kInteger:
          EXPECT_EQ(cursor->Integer(0), values[row].integer);
          break;
        case StorageClass::kReal:
          EXPECT_EQ(cursor->Real(0), values[row].real);
          break;
        case StorageClass::kText:
          EXPECT_EQ(cursor->Bytes(0), values[row].bytes);
          EXPECT_EQ(cursor->Length(0), static_cast<int64_t>(values[row].bytes.size()));
          break;
        case StorageClass::kBlob:
          EXPECT_EQ(cursor->Length(0), static_cast<int64_t>(values[row].bytes.size()));
          // Asked for lengths alone, the cursor yields zero bytes at full length, 200000 of them
          // for the last row.
          EXPECT_EQ(cursor->Bytes(0), blobs == BlobRead::kBytes
                                          ? values[row].bytes
                                          : std::string(values[row].bytes.size(), '\0'));
          break;
        case StorageClass::kNull:
          break;
      }
    }
    EXPECT_FALSE(cursor->Next());
  }
}

TEST_F(SqliteSourceTest, GeneratedColumnsAreRead) {
  ASSERT_TRUE(m_db.Execute("INSERT INTO computed (a) VALUES (21);"));
  SqliteSource source(m_db.Path());
  auto cursor = source.OpenRows(*source.Schema().FindTable("computed"));
  ASSERT_TRUE(cursor->Next());
  // The insert gives a = 21 and nothing else, so 42 was computed.
  EXPECT_EQ(cursor->Integer(1), 42);
}

}  // namespace
}  // namespace zvdump
