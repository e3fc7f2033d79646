-- A benchmark database of mixed columns, built by the sqlite3 shell alone:
--   sed 's/@ROWS@/1000000/' make-bench-db.sql | sqlite3 bench.db
-- Integers (small, negative and 64-bit), reals, short and accented text, dates,
-- booleans, NULLs and now and then a blob.
PRAGMA journal_mode = OFF;
PRAGMA synchronous = OFF;
CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  city VARCHAR(40)
);
CREATE TABLE items (
  id INTEGER PRIMARY KEY,
  code VARCHAR(16) NOT NULL,
  customer INTEGER REFERENCES customers (id),
  qty INTEGER,
  big INTEGER,
  price REAL,
  amount DECIMAL(12, 2),
  name TEXT,
  note TEXT,
  created DATETIME,
  flag BOOLEAN,
  payload BLOB
);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
INSERT INTO customers SELECT i, 'Customer ' || i || ' Müller', CASE WHEN i % 7 THEN 'Zürich' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < @ROWS@)
INSERT INTO items
SELECT i,
       printf('C%08d', i),
       1 + i % 1000,
       i % 2000 - 1000,
       i * 9007199254740,
       i * 0.37 / 7.0,
       round((i % 100000) / 100.0, 2),
       'item ' || i || ' café',
       CASE WHEN i % 3 = 0 THEN NULL ELSE 'Line with ''quotes'', a \ and
a line feed ' || hex(i) END,
       datetime(1600000000 + i * 17, 'unixepoch'),
       i % 2,
       CASE WHEN i % 10 = 0 THEN randomblob(24) END
FROM n;
CREATE INDEX items_by_customer ON items (customer, created);
