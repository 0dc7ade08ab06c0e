-- Accounts, facilities and who belongs where.
CREATE TABLE users (
  id {{PK}},
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  name TEXT,
  phone TEXT,
  password_hash TEXT NOT NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE facilities (
  id {{PK}},
  type TEXT NOT NULL CHECK (type IN ('clinic', 'pharmacy', 'lab', 'radiology')),
  status TEXT NOT NULL DEFAULT 'pending'
    CHECK (status IN ('pending', 'active', 'incomplete', 'rejected', 'suspended')),
  name_ar TEXT NOT NULL,
  name_en TEXT,
  phone TEXT,
  whatsapp TEXT,
  about TEXT,
  city TEXT,
  area TEXT,
  district TEXT,
  address TEXT,
  license_number TEXT,
  rejection_reason TEXT,
  response_minutes INTEGER NOT NULL DEFAULT 10,
  delivers INTEGER NOT NULL DEFAULT 0,
  delivery_fee_piastres BIGINT NOT NULL DEFAULT 0,
  min_order_piastres BIGINT NOT NULL DEFAULT 0,
  is_24h INTEGER NOT NULL DEFAULT 0,
  supply_alert_days INTEGER NOT NULL DEFAULT 30,
  lat DOUBLE PRECISION,
  lng DOUBLE PRECISION,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);

CREATE TABLE memberships (
  id {{PK}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  facility_id BIGINT NOT NULL REFERENCES facilities(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  permissions TEXT NOT NULL DEFAULT '[]',
  is_active INTEGER NOT NULL DEFAULT 1,
  invited INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  UNIQUE (user_id, facility_id)
);
CREATE INDEX memberships_facility ON memberships (facility_id);

CREATE TABLE access_tokens (
  id {{PK}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  device_name TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL,
  last_used_at TEXT NOT NULL
);
CREATE INDEX access_tokens_user ON access_tokens (user_id);

CREATE TABLE push_devices (
  id {{PK}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token TEXT NOT NULL,
  platform TEXT,
  created_at TEXT NOT NULL,
  UNIQUE (user_id, token)
);

CREATE TABLE patients (
  id {{PK}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  relation TEXT NOT NULL DEFAULT 'self',
  name TEXT NOT NULL,
  gender TEXT,
  birth_date TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX patients_user ON patients (user_id);

CREATE TABLE password_resets (
  id {{PK}},
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  used_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX password_resets_user ON password_resets (user_id);

CREATE TABLE outbox (
  id {{PK}},
  to_email TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at TEXT NOT NULL
);
