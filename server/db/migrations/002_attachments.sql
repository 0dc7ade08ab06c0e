-- Uploaded files: the bytes live in the files folder under storage_key, never under the sent name.
CREATE TABLE attachments (
  id {{PK}},
  owner_user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  facility_id BIGINT REFERENCES facilities(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  mime TEXT NOT NULL,
  size BIGINT NOT NULL,
  storage_key TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL
);
CREATE INDEX attachments_owner ON attachments (owner_user_id);
CREATE INDEX attachments_facility ON attachments (facility_id);

-- Keys every server process shares, made once by whichever starts first.
CREATE TABLE server_secrets (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL,
  created_at TEXT NOT NULL
);
