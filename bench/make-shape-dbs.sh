#!/usr/bin/env bash
# Builds the benchmark databases of other shapes than the mixed one, with the
# sqlite3 shell alone, into FOLDER (each only when missing):
#   text.db     1M rows of short CJK phrases
#   narrow.db   3M rows of two integers
#   tables.db   2000 small tables of 20 rows
#   blobs.db    2000 rows holding a 64 KB blob
#   bench/make-shape-dbs.sh FOLDER [SCALE]   (SCALE divides the row counts)
set -euo pipefail
dir=$1
scale=${2:-1}
mkdir -p "$dir"

make_db() {
  local db=$1
  [ -s "$db" ] && return 0
  rm -f "$db"
  sqlite3 "$db" >/dev/null
}

make_db "$dir/text.db" <<SQL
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

make_db "$dir/narrow.db" <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE pairs (a INTEGER, b INTEGER);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000 / $scale)
INSERT INTO pairs SELECT i, i * 37 % 100003 FROM n;
SQL

if [ ! -s "$dir/tables.db" ]; then
  {
    echo "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
    for ((t = 1; t <= 2000 / scale; t++)); do
      echo "CREATE TABLE t$t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, price REAL);"
      echo "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20)"
      echo "INSERT INTO t$t SELECT i, 'row ' || i || ' of $t', i * $t, i / 3.0 FROM n;"
    done
    echo "COMMIT;"
  } | make_db "$dir/tables.db"
fi

make_db "$dir/blobs.db" <<SQL
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE files (id INTEGER PRIMARY KEY, name TEXT, content BLOB);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000 / $scale)
INSERT INTO files SELECT i, 'file' || i || '.bin', randomblob(65536) FROM n;
SQL
