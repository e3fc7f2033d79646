-- The demo's sample shop, as SQLite builds it (sqlite3 shop.db < shop.sql):
-- customers, products, orders and order lines with foreign keys and indexes,
-- NULLs, accents, a quote, an emoji and a small blob.
PRAGMA foreign_keys = ON;

CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  email VARCHAR(120) UNIQUE,
  city TEXT,
  joined DATE NOT NULL DEFAULT CURRENT_DATE,
  vip BOOLEAN NOT NULL DEFAULT 0
);

CREATE TABLE products (
  id INTEGER PRIMARY KEY,
  sku CHAR(8) NOT NULL UNIQUE,
  title TEXT NOT NULL,
  price DECIMAL(10, 2) NOT NULL,
  photo BLOB
);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers (id) ON DELETE CASCADE,
  placed DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  note TEXT
);

CREATE TABLE order_lines (
  order_id INTEGER NOT NULL REFERENCES orders (id) ON DELETE CASCADE,
  line INTEGER NOT NULL,
  product_id INTEGER NOT NULL REFERENCES products (id),
  quantity INTEGER NOT NULL DEFAULT 1,
  unit_price DECIMAL(10, 2) NOT NULL,
  PRIMARY KEY (order_id, line)
);

CREATE INDEX customers_by_city ON customers (city);
CREATE INDEX orders_by_customer ON orders (customer_id, placed DESC);
CREATE INDEX lines_by_product ON order_lines (product_id);

CREATE VIEW order_totals AS
  SELECT order_id, SUM(quantity * unit_price) AS total FROM order_lines GROUP BY order_id;

INSERT INTO customers (id, name, email, city, joined, vip) VALUES
  (1, 'Zoë Ångström', 'zoe@example.com', 'Malmö', '2021-03-14', 1),
  (2, 'José Müller', 'jose@example.com', 'Zürich', '2022-11-02', 0),
  (3, 'Siobhán O''Brien', NULL, 'Dún Laoghaire', '2023-01-30', 0),
  (4, 'François Lefèvre', 'francois@example.com', NULL, '2023-07-08', 1),
  (5, 'Ana Ñúñez', 'ana@example.com', 'Málaga', '2024-02-29', 0);

INSERT INTO products (id, sku, title, price, photo) VALUES
  (1, 'TEA-0001', 'Rooibos, loose leaf (250 g)', 6.5, NULL),
  (2, 'CUP-0002', 'Crème brûlée ramekin', 12.9, X'89504E470D0A1A0A0000000D49484452'),
  (3, 'PEN-0003', 'Fountain pen — “Écriture”', 49.99, NULL),
  (4, 'BAG-0004', 'Canvas tote 40×42 cm', 15, X'');

INSERT INTO orders (id, customer_id, placed, note) VALUES
  (1, 1, '2024-05-01 09:15:00', NULL),
  (2, 2, '2024-05-03 17:42:10', 'Gift wrap, please 🎁'),
  (3, 1, '2024-06-12 08:00:00', 'Leave at the door; the bell''s broken'),
  (4, 4, '2024-06-30 23:59:59', NULL);

INSERT INTO order_lines (order_id, line, product_id, quantity, unit_price) VALUES
  (1, 1, 1, 2, 6.5),
  (1, 2, 2, 1, 12.9),
  (2, 1, 3, 1, 49.99),
  (3, 1, 1, 4, 6.5),
  (3, 2, 4, 1, 15),
  (4, 1, 2, 6, 11.5);
