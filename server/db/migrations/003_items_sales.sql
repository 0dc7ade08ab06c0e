-- A pharmacy's catalogue. Quantities are base units (piece, strip, bottle); money is piastres.
CREATE TABLE items (
  id {{PK}},
  facility_id BIGINT NOT NULL REFERENCES facilities(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  name_en TEXT,
  -- Lower-cased, with Arabic letter variants folded, of name, name_en and active_ingredient:
  -- what a search matches, the same on both databases.
  search_key TEXT NOT NULL,
  active_ingredient TEXT,
  -- Folded active ingredient: substitutes share it.
  ingredient_key TEXT,
  barcode TEXT,
  unit TEXT,
  price_piastres BIGINT,
  pack_size INTEGER NOT NULL DEFAULT 1,
  pack_unit TEXT,
  pack_price_piastres BIGINT,
  in_stock INTEGER NOT NULL DEFAULT 1,
  controlled INTEGER NOT NULL DEFAULT 0,
  min_qty INTEGER NOT NULL DEFAULT 0,
  -- Sold items stay for the sales that name them; a deleted item is only hidden.
  deleted_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX items_facility ON items (facility_id, name);
CREATE INDEX items_ingredient ON items (facility_id, ingredient_key);
CREATE UNIQUE INDEX items_barcode ON items (facility_id, barcode) WHERE deleted_at IS NULL AND barcode IS NOT NULL;

-- Stock is the sum of an item's batches.
CREATE TABLE batches (
  id {{PK}},
  item_id BIGINT NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  batch_no TEXT,
  expires_on TEXT,
  qty BIGINT NOT NULL CHECK (qty >= 0),
  received_qty BIGINT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX batches_item ON batches (item_id, expires_on);

-- Per-facility running numbers (sale codes); the upsert also serialises a facility's sales.
CREATE TABLE facility_counters (
  facility_id BIGINT NOT NULL REFERENCES facilities(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  PRIMARY KEY (facility_id, name)
);

CREATE TABLE sales (
  id {{PK}},
  facility_id BIGINT NOT NULL REFERENCES facilities(id) ON DELETE CASCADE,
  number BIGINT NOT NULL,
  client_ref TEXT NOT NULL,
  user_id BIGINT REFERENCES users(id) ON DELETE SET NULL,
  payment_method TEXT NOT NULL CHECK (payment_method IN ('cash', 'card', 'wallet', 'insurance', 'credit')),
  -- No customers table yet: the client's customer id is kept as sent.
  customer_id BIGINT,
  subtotal_piastres BIGINT NOT NULL,
  discount_piastres BIGINT NOT NULL DEFAULT 0,
  total_piastres BIGINT NOT NULL,
  change_kept_piastres BIGINT NOT NULL DEFAULT 0,
  remainder_piastres BIGINT NOT NULL DEFAULT 0,
  balance_used_piastres BIGINT NOT NULL DEFAULT 0,
  prescription_code TEXT,
  patient_name TEXT,
  offline INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  UNIQUE (facility_id, client_ref),
  UNIQUE (facility_id, number)
);
CREATE INDEX sales_facility_time ON sales (facility_id, created_at);

CREATE TABLE sale_lines (
  id {{PK}},
  sale_id BIGINT NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  item_id BIGINT NOT NULL REFERENCES items(id),
  pack INTEGER NOT NULL DEFAULT 0,
  -- qty in packs on a pack line, else in base units; units always in base units.
  qty BIGINT NOT NULL,
  units BIGINT NOT NULL,
  unit_price_piastres BIGINT NOT NULL,
  amount_piastres BIGINT NOT NULL
);
CREATE INDEX sale_lines_sale ON sale_lines (sale_id);
CREATE INDEX sale_lines_item ON sale_lines (item_id);

-- Which batches each line drew from, so a return can put units back where they came from.
CREATE TABLE sale_line_batches (
  sale_line_id BIGINT NOT NULL REFERENCES sale_lines(id) ON DELETE CASCADE,
  batch_id BIGINT NOT NULL REFERENCES batches(id),
  qty BIGINT NOT NULL,
  PRIMARY KEY (sale_line_id, batch_id)
);
