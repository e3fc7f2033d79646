// The fixture databases of the round trips.
#include "support/RoundTripFixtures.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace zvtest {
namespace {

using V = SqliteValue;

// Rows of (id, value...) inserted into `table`, all in one transaction.
void Insert(SqliteFixture& db, const std::string& table, const std::vector<std::vector<V>>& rows) {
  // rows.front() below needs at least one row, so an empty list ends here without opening a
  // transaction.
  if (rows.empty()) return;
  std::string marks;
  // One string of parameters serves the whole call, so the rows must be as wide as the first:
  // three values give "?,?,?". A shorter row would leave its last parameters unbound, which SQLite
  // stores as NULL.
  for (size_t i = 0; i < rows.front().size(); ++i) marks += (i ? ",?" : "?");
  db.Execute("BEGIN;");
  // `table` goes into the statement as it stands, so a caller quotes odd names itself and may add
  // a column list, as in "keys (id, word)".
  for (const auto& row : rows) db.Run("INSERT INTO " + table + " VALUES (" + marks + ");", row);
  db.Execute("COMMIT;");
}

// A deterministic byte sequence of `size` bytes.
std::string Noise(size_t size, uint32_t seed) {
  // The unsigned arithmetic wraps modulo 2^32, which C++ defines, so a size and a seed give the
  // same bytes on each platform.
  std::string bytes;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat quickly; the lowest
    // one merely alternates. Seed 7 steps to 1025555898, whose top byte is 61, so the sequence
    // starts with 0x3D.
    bytes += static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Pairs each value with a running id from `first`, giving the distinct integer keys by which a
// check matches rows. The id tells a value's place in its list: with the default start, the third
// value is row 3.
std::vector<std::vector<V>> Numbered(const std::vector<V>& values, int64_t first = 1) {
  std::vector<std::vector<V>> rows;
  for (const V& value : values) rows.push_back({V::Int(first++), value});
  return rows;
}

}  // namespace

// Each block creates a table, fills it and relies on the list at the end to have it compared; a
// table added here but not there would be converted without a check of its cells.
std::vector<TableCheck> AddValueTables(SqliteFixture& db) {
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The smallest positive double, 2^-1074, a subnormal with a single significant bit.
  constexpr double kTiny = std::numeric_limits<double>::denorm_min();

  db.Execute("CREATE TABLE blobs (id INTEGER PRIMARY KEY, b BLOB);");
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // Row 0 has all the byte values side by side, so that an escape is also tried next to its
  // neighbours.
  std::vector<std::vector<V>> blobRows = {{V::Int(0), V::Blob(allBytes)}};
  for (int b = 0; b < 256; ++b) {
    // The id is the byte plus one, so a failure's key tells the byte: key 40 is byte 39, the
    // single quote.
    blobRows.push_back({V::Int(b + 1), V::Blob(std::string(1, static_cast<char>(b)))});
  }
  // The empty blob and NULL must stay distinct, "0x41" is four bytes and not a hexadecimal
  // literal, and 70000 bytes are more than the 65535 a BLOB column of the server can hold.
  const std::vector<V> moreBlobs = {V::Blob(""),
                                    V::Null(),
                                    V::Blob(std::string(3, '\0')),
                                    V::Blob("0x41"),
                                    V::Blob("\\'\"`"),
                                    V::Blob(Noise(70000, 7)),
                                    V::Blob(std::string(allBytes.rbegin(), allBytes.rend()))};
  // Starting at 1000 keeps these ids clear of 0 to 256, which are taken above.
  for (const auto& row : Numbered(moreBlobs, 1000)) blobRows.push_back(row);
  Insert(db, "blobs", blobRows);

  db.Execute("CREATE TABLE texts (id INTEGER PRIMARY KEY, t TEXT);");
  std::string controls;
  // NUL is left out here because it has two rows of its own below; this text still holds the
  // quote, the backslash and DEL.
  for (int c = 1; c < 128; ++c) controls += static_cast<char>(c);
  // Strings with a NUL are built with an explicit length, since a plain literal would end at it:
  // "nul\0inside" is 3 + 1 + 6 = 10 bytes. The long text takes 70002 bytes, over the 65535 of a
  // TEXT column, and ends in a two-byte character. The BOM literal is split because a hexadecimal
  // escape would otherwise swallow the B that follows.
  Insert(
      db, "texts",
      Numbered({V::Text("it's"),
                V::Text("say \"hi\""),
                V::Text("back\\slash"),
                V::Text("\\"),
                V::Text("ends in \\"),
                V::Text("\\'"),
                V::Text("\\n is not a line feed"),
                V::Text("line\nfeed"),
                V::Text("carriage\rreturn"),
                V::Text("crlf\r\n"),
                V::Text("control-Z \x1a here"),
                V::Text("tab\there"),
                V::Text(controls),
                V::Text(std::string("nul\0inside", 10)),
                V::Text(std::string(1, '\0')),
                V::Text("\xd0\x9a\xd0\xb8\xd1\x80\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8\xd1\x86\xd0\xb0"),
                V::Text("\xe4\xb8\xad\xe6\x96\x87 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e "
                        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4"),
                V::Text("\xf0\x9f\x98\x80 \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd \xf0\x9f\x87\xa9"
                        "\xf0\x9f\x87\xaa"),
                V::Text("\xef\xbb\xbf"
                        "BOM and \xef\xbf\xbf U+FFFF"),
                V::Text(""),
                V::Null(),
                V::Text("NULL"),
                V::Text("0x41"),
                V::Text("X'41'"),
                V::Text("; DROP TABLE texts; --"),
                V::Text("/* comment */ -- dash"),
                V::Text(std::string(70000, 'x') + "\xc3\xa9"),
                V::Text(" padded  "),
                V::Text("%s %d \\n")}));

  db.Execute("CREATE TABLE bad_utf8 (id INTEGER PRIMARY KEY, t TEXT);");
  // SQLite stores bound text without checking its encoding, so these bytes reach the file as they
  // are. Each bad row breaks one rule of UTF-8: \xed\xa0\x80 would be the surrogate U+D800, and
  // \xf4\x90\x80\x80 would be U+110000, one past the last code point. Valid, empty and NULL rows
  // share the column, so they must survive whatever is done for the bad ones.
  Insert(db, "bad_utf8",
         Numbered({V::Text("\xff\xfe"), V::Text("\xc3\x28"), V::Text("overlong \xc0\xaf"),
                   V::Text("surrogate \xed\xa0\x80"), V::Text("cut \xe2\x82"),
                   V::Text("beyond \xf4\x90\x80\x80"), V::Text("lone \x80 continuation"),
                   V::Text("valid caf\xc3\xa9"), V::Text(""), V::Null()}));

  db.Execute(
      "CREATE TABLE integers (id INTEGER PRIMARY KEY, i INTEGER, small INT, tiny TINYINT, "
      "flag BOOLEAN);");
  // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so a detour
  // through floating point would show. 4294967296 is 2^32, which becomes 0 if cut to 32 bits. The
  // key -9 checks that ids need not be positive.
  Insert(db, "integers",
         {{V::Int(1), V::Int(kMin64), V::Int(-2147483648LL), V::Int(-128), V::Int(0)},
          {V::Int(2), V::Int(kMax64), V::Int(2147483647LL), V::Int(127), V::Int(1)},
          {V::Int(3), V::Int(0), V::Int(0), V::Int(0), V::Null()},
          {V::Int(4), V::Int(-1), V::Int(-1), V::Int(-1), V::Int(1)},
          {V::Int(5), V::Int(kMin64 + 1), V::Null(), V::Null(), V::Int(0)},
          {V::Int(6), V::Int(kMax64 - 1), V::Int(1), V::Int(1), V::Int(1)},
          {V::Int(7), V::Int(9007199254740993LL), V::Int(2), V::Int(2), V::Int(0)},
          {V::Int(8), V::Null(), V::Int(3), V::Int(3), V::Int(1)},
          {V::Int(-9), V::Int(4294967296LL), V::Int(-3), V::Int(-3), V::Int(0)}});

  db.Execute("CREATE TABLE reals (id INTEGER PRIMARY KEY, r REAL, d DOUBLE);");
  // The ends of the range, the subnormals and the direct neighbours of 1.0 need up to 17
  // significant digits to come back bit for bit. DBL_MIN - kTiny is the largest subnormal.
  const double reals[] = {DBL_MAX,
                          -DBL_MAX,
                          DBL_MIN,
                          -DBL_MIN,
                          kTiny,
                          -kTiny,
                          DBL_MIN - kTiny,
                          -0.0,
                          0.0,
                          0.1,
                          1.0 / 3,
                          std::nextafter(1.0, 2.0),
                          std::nextafter(1.0, 0.0),
                          1e22,
                          1e23,
                          9007199254740992.0,
                          123456789.123456789,
                          std::nextafter(DBL_MAX, 0.0),
                          2.5e-308,
                          3.141592653589793,
                          -1.5,
                          kInf,
                          -kInf};
  std::vector<std::vector<V>> realRows;
  int64_t id = 1;
  // The second column takes the opposite sign, so both columns meet both zeros: -0.0 in row 8 has
  // 0.0 beside it, and row 9 the reverse.
  for (double r : reals) realRows.push_back({V::Int(id++), V::Real(r), V::Real(-r)});
  // A true NULL in the column where the infinities are expected to come back as NULL too.
  realRows.push_back({V::Int(id++), V::Null(), V::Real(2)});
  Insert(db, "reals", realRows);

  // Untyped columns take each value as it comes: the type comes from the
  // content, and numbers beside text are written as text.
  db.Execute("CREATE TABLE mixed (id INTEGER PRIMARY KEY, m, n);");
  // Both columns mix integers, reals and text, and n has blobs as well. The two-byte blob needs
  // its explicit length because it starts with NUL. Row 9 sets an empty text beside an empty blob,
  // neither of which may turn into NULL.
  Insert(db, "mixed",
         {{V::Int(1), V::Int(42), V::Int(kMax64)},
          {V::Int(2), V::Real(-0.0), V::Real(0.5)},
          {V::Int(3), V::Real(kTiny), V::Blob(std::string("\0\xff", 2))},
          {V::Int(4), V::Real(DBL_MAX), V::Text("text")},
          {V::Int(5), V::Text("\xd0\x96 text"), V::Real(-0.0)},
          {V::Int(6), V::Int(kMin64), V::Real(kTiny)},
          {V::Int(7), V::Real(0.1), V::Null()},
          {V::Int(8), V::Null(), V::Int(-7)},
          {V::Int(9), V::Text(""), V::Blob("")}});

  // Beside reals, integers beyond 2^53 cannot go into a DOUBLE. (A REAL
  // column would have made them reals already.)
  db.Execute("CREATE TABLE wide_numbers (id INTEGER PRIMARY KEY, v);");
  // As a DOUBLE, 9007199254740993 would come back as 9007199254740992, while -DBL_MAX is far
  // outside any integer type; no single numeric type fits the column.
  Insert(db, "wide_numbers",
         Numbered({V::Real(0.5), V::Int(9007199254740993LL), V::Int(kMin64), V::Real(-DBL_MAX)}));

  db.Execute("CREATE TABLE text_in_integer (id INTEGER PRIMARY KEY, n INTEGER, k INT);");
  // An INTEGER column of SQLite turns text that is wholly a number into that number, so "12" would
  // arrive as 12. These texts avoid that: "12abc" and "1e5x" have a tail, and "0x10" is not
  // converted from text. The real 2.5 stays a real because making it an integer would lose the
  // half.
  Insert(db, "text_in_integer",
         {{V::Int(1), V::Int(1), V::Text("seven")},
          {V::Int(2), V::Text("abc"), V::Int(7)},
          {V::Int(3), V::Text(""), V::Null()},
          {V::Int(4), V::Null(), V::Text("1e5x")},
          {V::Int(5), V::Real(2.5), V::Int(-2147483648LL)},
          {V::Int(6), V::Int(kMin64), V::Text("\xe4\xb8\x83")},
          {V::Int(7), V::Text("back\\slash 'q'"), V::Int(0)},
          {V::Int(8), V::Text("12abc"), V::Text("0x10")}});

  // Declared types that hold what they were declared for, and some that
  // hold more.
  db.Execute(
      "CREATE TABLE declared (id INTEGER PRIMARY KEY, short VARCHAR(3), code CHAR(2),"
      " day DATE, odd_day DATE, stamp DATETIME, ts TIMESTAMP, clock TIME, price NUMERIC(5,2),"
      " money DECIMAL(10,2), flag BOOLEAN, big_flag BOOLEAN, small SMALLINT, ratio FLOAT);");
  // SQLite enforces neither lengths nor date formats, so "abcdef" fits VARCHAR(3) and "yesterday"
  // fits DATE. The short text in row 2 is exactly three characters but nine bytes, which tells the
  // two ways of counting apart. 2038-01-19 03:14:08 is 2^31 seconds after 1970, one more than a
  // signed 32-bit count holds. 3.14159 and 0.1 + 0.2 have more decimals than NUMERIC(5,2), 300 is
  // too large for a one-byte flag, and 1e300 is too large for single precision.
  Insert(
      db, "declared",
      {{V::Int(1), V::Text("abcdef"), V::Text("ab"), V::Text("2024-02-29"), V::Text("2024-02-30"),
        V::Text("2024-01-01 10:20:30"), V::Text("1970-01-01 00:00:00"), V::Text("10:20:30"),
        V::Real(1.25), V::Real(12345678.91), V::Int(1), V::Int(2), V::Int(32767), V::Real(0.1)},
       {V::Int(2), V::Text("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), V::Text("c"),
        V::Text("1000-01-01"), V::Text("yesterday"), V::Text("9999-12-31 23:59:59"),
        V::Text("2038-01-19 03:14:08"), V::Text("00:00:00"), V::Real(3.14159), V::Int(-5),
        V::Int(0), V::Int(300), V::Int(-32768), V::Real(1e300)},
       {V::Int(3), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(), V::Null(),
        V::Real(0.1 + 0.2), V::Null(), V::Null(), V::Null(), V::Null(), V::Real(-0.0)}});

  // Keys that tell apart what SQLite tells apart: case, trailing blanks,
  // accents, and blobs of zeros.
  db.Execute(
      "CREATE TABLE keys (id INTEGER PRIMARY KEY, word TEXT UNIQUE, raw BLOB UNIQUE);"
      "CREATE INDEX keys_both ON keys (word, raw);");
  // Leaves raw out, so it starts as NULL in all rows; a UNIQUE column of SQLite accepts any number
  // of NULLs.
  Insert(db, "keys (id, word)",
         Numbered({V::Text("a"), V::Text("A"), V::Text("a "), V::Text("\xc3\xa9"), V::Text("e"),
                   V::Text(""), V::Null()}));
  // The blobs differ merely in length and in trailing zeros or blanks: x'00', x'0000' and x''
  // would collide under a comparison that pads the shorter value.
  db.Execute(
      "UPDATE keys SET raw = CASE id WHEN 1 THEN x'00' WHEN 2 THEN x'0000' WHEN 3 THEN x''"
      " WHEN 4 THEN x'20' WHEN 5 THEN x'2000' ELSE NULL END;");

  // Stays in the list below, so that its column names are compared although it has no cells.
  db.Execute("CREATE TABLE no_rows (id INTEGER PRIMARY KEY, t TEXT, b BLOB, r REAL);");

  return {{"blobs", "id"},    {"texts", "id"}, {"bad_utf8", "id"},     {"integers", "id"},
          {"reals", "id"},    {"mixed", "id"}, {"wide_numbers", "id"}, {"text_in_integer", "id"},
          {"declared", "id"}, {"keys", "id"},  {"no_rows", "id"}};
}

std::vector<TableCheck> AddNameTables(SqliteFixture& db) {
  // Several literals are split after a hexadecimal escape because C++ would read a following e or
  // a as another digit of it. Inside double quotes SQLite takes backquotes literally, so the
  // column a``b has two of them. The name with a line feed before "--" would spill onto a second
  // line if it were copied unchanged into a comment of the script. That table gets its row here
  // rather than through Insert.
  db.Execute(
      "CREATE TABLE \"order lines\" (\"row id\" INTEGER PRIMARY KEY, \"first name\" TEXT, "
      "\"select\" INTEGER, \"key\" TEXT, \"from\" REAL);"
      "CREATE INDEX \"by first name\" ON \"order lines\" (\"first name\");"
      "CREATE TABLE \"select\" (\"order\" INTEGER PRIMARY KEY, \"table\" TEXT, \"index\" BLOB);"
      "CREATE UNIQUE INDEX \"group\" ON \"select\" (\"table\");"
      "CREATE TABLE \"back`quote\" (\"`\" INTEGER PRIMARY KEY, \"a``b\" TEXT, \"x`\" INTEGER);"
      "CREATE TABLE \"Gr\xc3\xb6\xc3\x9f"
      "e \xc3\x91"
      "and\xc3\xba\" (\"\xc3\x84rger\" INTEGER "
      "PRIMARY KEY, \"\xd0\x9a\xd0\xbb\xd1\x8e\xd1\x87\" TEXT, \"\xe5\x88\x97\" TEXT);"
      "CREATE TABLE \"100% %s done\" (id INTEGER PRIMARY KEY, \"line\nfeed\" TEXT,"
      " \"%d marker\" TEXT, \"50%\" INTEGER, \"123\" INTEGER, \" leading\" TEXT,"
      " \"dash-name\" TEXT, \"a.b\" TEXT, \"1e3\" TEXT);"
      "CREATE TABLE \"two\nlines -- and a comment\" (id INTEGER PRIMARY KEY, v TEXT);"
      "INSERT INTO \"two\nlines -- and a comment\" VALUES (1, 'x');");
  // Names for Insert carry their SQL quotes.
  Insert(db, "\"order lines\"",
         {{V::Int(1), V::Text("Ann"), V::Int(3), V::Text("k1"), V::Real(0.25)},
          {V::Int(2), V::Text("Bob"), V::Null(), V::Text("k2"), V::Real(-1)}});
  Insert(db, "\"select\"",
         {{V::Int(1), V::Text("t1"), V::Blob("\x01")}, {V::Int(2), V::Text("t2"), V::Null()}});
  Insert(db, "\"back`quote\"", {{V::Int(1), V::Text("`"), V::Int(5)}});
  Insert(db,
         "\"Gr\xc3\xb6\xc3\x9f"
         "e \xc3\x91"
         "and\xc3\xba\"",
         {{V::Int(1), V::Text("\xd0\xb7\xd0\xbd\xd0\xb0\xd1\x87"), V::Text("\xe5\x80\xa4")}});
  Insert(db, "\"100% %s done\"",
         {{V::Int(1), V::Text("a"), V::Text("b"), V::Int(50), V::Int(123), V::Text("c"),
           V::Text("d"), V::Text("e"), V::Text("f")}});
  // The checks take the bare names, without the SQL quotes used above, and each key is the table's
  // integer primary key.
  return {{"order lines", "row id"},
          {"select", "order"},
          {"back`quote", "`"},
          {"Gr\xc3\xb6\xc3\x9f"
           "e \xc3\x91"
           "and\xc3\xba",
           "\xc3\x84rger"},
          {"100% %s done", "id"},
          {"two\nlines -- and a comment", "id"}};
}

std::vector<TableCheck> AddForeignKeyTables(SqliteFixture& db) {
  // SQLite accepts a reference to a table that does not exist yet. The prefixes put children
  // before parents in alphabetical order as well, so neither creation order nor name order happens
  // to suit the server. The references form a chain from a_lines through m_orders to z_customers,
  // and product points at a UNIQUE column instead of a primary key.
  db.Execute(
      "CREATE TABLE a_lines (id INTEGER PRIMARY KEY,"
      " order_id INTEGER REFERENCES m_orders(id) ON DELETE CASCADE,"
      " product TEXT REFERENCES z_products(code),"
      " part_maker TEXT, part_serial INTEGER, qty INTEGER,"
      " FOREIGN KEY (part_maker, part_serial) REFERENCES z_parts(maker, serial));"
      "CREATE TABLE m_orders (id INTEGER PRIMARY KEY,"
      " customer INTEGER REFERENCES z_customers(id) ON DELETE SET NULL, note TEXT);"
      "CREATE TABLE z_customers (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
      "CREATE TABLE z_products (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, price REAL);"
      "CREATE TABLE z_parts (maker TEXT NOT NULL, serial INTEGER NOT NULL, rank INTEGER,"
      " PRIMARY KEY (maker, serial));");
  // Parents are filled before their children from here on, so the rows go in whether or not the
  // connection enforces foreign keys.
  Insert(db, "z_customers", {{V::Int(1), V::Text("Ann")}, {V::Int(2), V::Text("Bob")}});
  Insert(db, "z_products",
         {{V::Int(1), V::Text("P-1"), V::Real(9.99)}, {V::Int(2), V::Text("P-2"), V::Null()}});
  Insert(db, "z_parts",
         {{V::Text("acme"), V::Int(1), V::Int(1)}, {V::Text("acme"), V::Int(2), V::Int(2)}});
  // Order 11 has no customer: a NULL reference needs no parent row.
  Insert(db, "m_orders",
         {{V::Int(10), V::Int(1), V::Text("first")},
          {V::Int(11), V::Null(), V::Null()},
          {V::Int(12), V::Int(2), V::Text("third")}});
  // Row 2 leaves both halves of the two-column key NULL, so that key does not apply to it.
  Insert(db, "a_lines",
         {{V::Int(1), V::Int(10), V::Text("P-1"), V::Text("acme"), V::Int(1), V::Int(3)},
          {V::Int(2), V::Int(10), V::Text("P-2"), V::Null(), V::Null(), V::Int(1)},
          {V::Int(3), V::Int(12), V::Null(), V::Text("acme"), V::Int(2), V::Int(-4)}});
  // z_parts has a two-column primary key, but a check needs one column of distinct integers; rank,
  // which is 1 and 2, serves as that.
  return {{"a_lines", "id"},
          {"m_orders", "id"},
          {"z_customers", "id"},
          {"z_products", "id"},
          {"z_parts", "rank"}};
}

TableCheck AddBigTable(SqliteFixture& db, int rows) {
  db.Execute("CREATE TABLE big (id INTEGER PRIMARY KEY, n INTEGER, r REAL, t TEXT, b BLOB);");
  // The recursive query counts x from 1 to `rows`; its first SELECT runs before the limit is
  // tested, so even 0 gives one row. The integers are negative below row 50000 and stay within 64
  // bits for any int count. Reals grow to 1.7e308 at row 100001 and become infinite from row
  // 105751. Texts end in a character from 1 to 31, a line feed in row 9. The random parts differ
  // between runs, so expected values must be read from the file.
  db.Execute(
      "BEGIN;"
      "WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < " +
      std::to_string(rows) +
      ")"
      " INSERT INTO big SELECT x,"
      " CASE WHEN x % 97 = 0 THEN NULL ELSE (x * 2654435761) % 4294967296 * (x - 50000) END,"
      " CASE x % 5 WHEN 0 THEN 1.0 / x WHEN 1 THEN x * 1.7e303 WHEN 2 THEN -x / 3.0"
      "  WHEN 3 THEN x * 4.9e-324 ELSE NULL END,"
      " CASE WHEN x % 89 = 0 THEN NULL ELSE printf('row %d: caf\xc3\xa9 \xd0\xb6 \xe4\xb8\xad "
      "\xf0\x9f\x98\x80 ''%s'' \\ \"', x, hex(randomblob(4))) || char(x % 31 + 1) END,"
      " CASE WHEN x % 11 = 0 THEN NULL WHEN x % 13 = 0 THEN x'' ELSE randomblob(x % 23 + 1) END"
      " FROM s;"
      "COMMIT;");
  return {"big", "id"};
}

std::vector<TableCheck> AddPlainTables(SqliteFixture& db) {
  // The names that are not plain, "first name", "123" and "a`b", all sit in shelves, which items
  // refers to before it exists.
  db.Execute(
      "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL, price REAL,"
      " data BLOB, shelf_id INTEGER REFERENCES shelves(id));"
      "CREATE INDEX items_name ON items (name);"
      "CREATE TABLE shelves (id INTEGER PRIMARY KEY, label VARCHAR(40) UNIQUE,"
      " \"first name\" TEXT, \"123\" INTEGER, \"a`b\" TEXT);");
  Insert(db, "shelves",
         {{V::Int(1), V::Text("top"), V::Text("Ann"), V::Int(1), V::Text("x")},
          {V::Int(2), V::Text("bottom\r\nshelf"), V::Null(), V::Null(), V::Null()}});
  // Blobs hold line breaks as well as texts, so a change meant for the line feeds of text shows if
  // it touches binary data.
  Insert(db, "items",
         {{V::Int(1), V::Text("lf\nin text"), V::Real(1.25), V::Blob("\r\n"), V::Int(1)},
          {V::Int(2), V::Text("cr\rin text"), V::Real(-0.0), V::Blob("\n"), V::Int(2)},
          {V::Int(3), V::Text("crlf\r\nin text\r\n"), V::Null(), V::Null(), V::Null()},
          {V::Int(4), V::Text("plain"), V::Real(1e-300), V::Blob(""), V::Int(1)}});
  return {{"items", "id"}, {"shelves", "id"}};
}

std::vector<TableCheck> AddLatin1Tables(SqliteFixture& db) {
  std::string latin1;  // U+00A0 to U+00FF in UTF-8
  // Encodes each code point as two bytes of UTF-8: the upper bits go into 110xxxxx and the lower
  // six into 10xxxxxx. For 0xE9 that is 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9. This form suits
  // 0x80 to 0x7FF, which covers the loop.
  for (int c = 0xa0; c <= 0xff; ++c) {
    latin1 += static_cast<char>(0xc0 | (c >> 6));
    latin1 += static_cast<char>(0x80 | (c & 0x3f));
  }
  db.Execute(
      "CREATE TABLE \"caf\xc3\xa9\" (id INTEGER PRIMARY KEY, \"gr\xc3\xb6\xc3\x9f"
      "e\" TEXT,"
      " note VARCHAR(100), raw BLOB);");
  Insert(
      db,
      "\"caf\xc3\xa9\" (id, \"gr\xc3\xb6\xc3\x9f"
      "e\")",
      Numbered({V::Text(latin1),
                // The printable characters of 0x80 to 0x9F.
                V::Text("\xe2\x82\xac \xe2\x80\x9equoted\xe2\x80\x9c \xe2\x80\x93 \xe2\x80\x94 "
                        "\xe2\x80\xa6 \xc5\x92\xc5\x93 \xc5\xa0\xc5\xa1 \xc5\xbd\xc5\xbe "
                        "\xc5\xb8 \xc6\x92 \xcb\x86 \xcb\x9c \xe2\x80\xb0 \xe2\x80\xb9\xe2\x80\xba "
                        "\xe2\x80\xa2 \xe2\x84\xa2"),
                V::Text("\xc3\x86r\xc3\xb8 \xc3\xb1 \xc3\xbc \xc3\x9f \xc3\xbf 'q' \\"),
                // Not in the code page: must come back all the same.
                V::Text("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe4\xb8\xad"),
                V::Text("\xf0\x9f\x98\x80"), V::Text(""), V::Null()}));
  // substr counts characters, so note gets at most 20 whole ones and fits VARCHAR(100). raw keeps
  // the UTF-8 bytes of the text as a blob, which must come back as C3 A9 for an é even where the
  // text column stores E9.
  db.Execute(
      "UPDATE \"caf\xc3\xa9\" SET note = substr(\"gr\xc3\xb6\xc3\x9f"
      "e\", 1, 20),"
      " raw = CAST(\"gr\xc3\xb6\xc3\x9f"
      "e\" AS BLOB);");
  return {{"caf\xc3\xa9", "id"}};
}

std::vector<TableCheck> AddMixedCaseTables(SqliteFixture& db) {
  db.Execute(
      "CREATE TABLE OrderLine (LineID INTEGER PRIMARY KEY,"
      " CustomerID INTEGER REFERENCES Customer(CustomerID) ON DELETE CASCADE, Amount REAL);"
      "CREATE INDEX ByAmount ON OrderLine (Amount);"
      "CREATE TABLE Customer (CustomerID INTEGER PRIMARY KEY, FullName TEXT UNIQUE);");
  Insert(db, "Customer", {{V::Int(1), V::Text("Ann")}, {V::Int(2), V::Text("BOB")}});
  Insert(db, "OrderLine",
         {{V::Int(1), V::Int(2), V::Real(0.5)}, {V::Int(2), V::Int(1), V::Real(-3)}});
  // The target columns are listed in table order because columns are matched by position; left
  // empty, they would stand for the source's mixed-case spelling.
  return {{"OrderLine", "LineID", "orderline", {"lineid", "customerid", "amount"}},
          {"Customer", "CustomerID", "customer", {"customerid", "fullname"}}};
}

}  // namespace zvtest
