#!/usr/bin/env bash
# Builds the benchmark databases of other shapes than the mixed one, with the
# sqlite3 shell alone, into FOLDER (each only when missing):
#   text.db       1M rows of short CJK phrases
#   narrow.db     3M rows of two integers
#   tables.db     2000 small tables of 20 rows
#   blobs.db      2000 rows holding a 64 KB blob
#   tables10k.db, tables20k.db, tables50k.db   that many tables of 5 rows
#   viewtrig.db   20 empty tables, 200 views and 200 triggers
#   views1k.db, views10k.db   a table of 100 rows read by that many views,
#                 in chains of ten (each view of a chain reads the one before)
#
#   bench/make-shape-dbs.sh FOLDER [SCALE [SHAPE...]]
# SCALE divides the row and table counts; SHAPEs (the names above without
# .db) build only those, by default all of them.
set -euo pipefail
dir=$1
scale=${2:-1}
shift $(($# < 2 ? $# : 2))
wanted=" ${*:-text narrow tables blobs tables10k tables20k tables50k viewtrig views1k views10k} "
mkdir -p "$dir"

# Whether SHAPE is wanted and its database still missing.
missing() {
  [[ "$wanted" == *" $1 "* ]] || return 1
  [ -s "$dir/$1.db" ] && return 1
  rm -f "$dir/$1.db"
}

make_db() {
  sqlite3 "$dir/$1.db" >/dev/null
}

if missing text; then
  make_db text <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE phrases (id INTEGER PRIMARY KEY, phrase TEXT NOT NULL, reading TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000 / $scale)
INSERT INTO phrases
SELECT i,
       char(19968 + (i * 7) % 20000, 19968 + (i * 13) % 20000, 12354 + i % 80,
            19968 + (i * 31) % 20000, 12290),
       CASE WHEN i % 4 THEN char(12450 + i % 80, 12450 + (i * 3) % 80, 12450 + (i * 5) % 80) END
FROM n;
SQL
fi

if missing narrow; then
  make_db narrow <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE pairs (a INTEGER, b INTEGER);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000 / $scale)
INSERT INTO pairs SELECT i, i * 37 % 100003 FROM n;
SQL
fi

# COUNT tables of ROWS rows each.
small_tables() {
  awk -v count="$1" -v rows="$2" 'BEGIN {
    print "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
    for (t = 1; t <= count; t++) {
      print "CREATE TABLE t" t " (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, price REAL);"
      print "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " rows ")"
      print "INSERT INTO t" t " SELECT i, '\''row '\'' || i || '\'' of " t "'\'', i * " t ", i / 3.0 FROM n;"
    }
    print "COMMIT;"
  }'
}

if missing tables; then small_tables $((2000 / scale)) 20 | make_db tables; fi
for count in 10k 20k 50k; do
  if missing "tables$count"; then small_tables $((${count%k} * 1000 / scale)) 5 | make_db "tables$count"; fi
done

# COUNT views over TABLES tables (of ROWS rows), in chains of ten, and
# TRIGGERS triggers on the tables.
views_and_triggers() {
  awk -v count="$1" -v tables="$2" -v rows="$3" -v triggers="$4" 'BEGIN {
    print "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
    print "CREATE TABLE log (id INTEGER PRIMARY KEY, item INTEGER, note TEXT);"
    for (t = 1; t <= tables; t++) {
      print "CREATE TABLE items" t " (id INTEGER PRIMARY KEY, name TEXT NOT NULL, qty INTEGER, price REAL);"
      if (rows > 0) {
        print "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " rows ")"
        print "INSERT INTO items" t " SELECT i, '\''item '\'' || i, i % 7, i / 4.0 FROM n;"
      }
    }
    for (v = 1; v <= count; v++) {
      if (v % 10 == 1) {
        print "CREATE VIEW v" v " AS SELECT id, name, qty * price AS total FROM items" (v % tables + 1) " WHERE qty > " (v % 5) ";"
      } else {
        print "CREATE VIEW v" v " AS SELECT id, upper(name) AS name, total + 1 AS total FROM v" (v - 1) " WHERE total > " (v % 3) ";"
      }
    }
    for (g = 1; g <= triggers; g++) {
      print "CREATE TRIGGER tr" g " AFTER UPDATE ON items" (g % tables + 1) " BEGIN INSERT INTO log (item, note) VALUES (NEW.id, '\''seen " g "'\''); END;"
    }
    print "COMMIT;"
  }'
}

if missing viewtrig; then views_and_triggers $((200 / scale)) 20 0 $((200 / scale)) | make_db viewtrig; fi
if missing views1k; then views_and_triggers $((1000 / scale)) 1 100 0 | make_db views1k; fi
if missing views10k; then views_and_triggers $((10000 / scale)) 1 100 0 | make_db views10k; fi

if missing blobs; then
  make_db blobs <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE files (id INTEGER PRIMARY KEY, name TEXT, content BLOB);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000 / $scale)
INSERT INTO files SELECT i, 'file' || i || '.bin', randomblob(65536) FROM n;
SQL
fi
