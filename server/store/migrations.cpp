#include "store/migrations.hpp"

#include "store/chart_migrations.hpp"
#include "store/map_migrations.hpp"
#include "store/navdata_migrations.hpp"
#include "store/procedure_migrations.hpp"
#include "store/weather_migrations.hpp"

namespace crewdesk::store {
namespace {

constexpr const char* kAccounts = R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE token_families (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX token_families_user ON token_families(user_id);
CREATE TABLE refresh_tokens (
  hash TEXT PRIMARY KEY,
  family_id TEXT NOT NULL REFERENCES token_families(id) ON DELETE CASCADE,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  rotated_at INTEGER
) WITHOUT ROWID;
CREATE INDEX refresh_tokens_family ON refresh_tokens(family_id);
CREATE TABLE login_failures (
  id INTEGER PRIMARY KEY,
  account TEXT NOT NULL,
  address TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX login_failures_account ON login_failures(account, at);
CREATE INDEX login_failures_address ON login_failures(address, at);
CREATE INDEX login_failures_at ON login_failures(at);
CREATE TABLE seen_key_pairs (
  id TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX seen_key_pairs_expiry ON seen_key_pairs(expires_at);
)sql";

constexpr const char* kUserData = R"sql(
CREATE TABLE history (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  item_type TEXT NOT NULL,
  item_id TEXT NOT NULL,
  item_id_numeric INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (user_id, item_type, item_id)
);
CREATE INDEX history_user_time ON history(user_id, updated_at);
CREATE TABLE favorites (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  item_type TEXT NOT NULL,
  item_id TEXT NOT NULL,
  item_id_numeric INTEGER NOT NULL DEFAULT 0,
  name TEXT,
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, item_type, item_id)
);
CREATE TABLE pins (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  chart_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, chart_id)
);
CREATE TABLE notes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX notes_user ON notes(user_id, updated_at);
)sql";

// One row that the health check's probe rewrites: a write as small as a write can be, which
// fails as soon as the storage refuses writes.
constexpr const char* kWriteProbe = R"sql(
CREATE TABLE store_write_probe (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  at INTEGER NOT NULL
);
)sql";

// Roles beside the accounts: what an account may do beyond its own data. A role is removed
// with its account.
constexpr const char* kUserRoles = R"sql(
CREATE TABLE user_roles (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  granted_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, role)
) WITHOUT ROWID;
)sql";

}  // namespace

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> list = [] {
    std::vector<Migration> l = {
        {1, "accounts and sessions", kAccounts},
        {2, "user data", kUserData},
        {3, "weather reports", kWeatherReportsSql},
    };
    // Navigation data (version 4 on).
    for (const Migration& m : navdata_migrations()) l.push_back(m);
    l.push_back({5, "map data", kMapDataSql});
    l.push_back({6, "write probe", kWriteProbe});
    l.push_back({7, "airport enrichment", kAirportEnrichmentSql});
    l.push_back({8, "map shoreline", kMapShorelineSql});
    l.push_back({9, "instrument procedures", kProceduresSql});
    l.push_back({10, "charts", kChartsSql});
    l.push_back({11, "user roles", kUserRoles});
    return l;
  }();
  return list;
}

}  // namespace crewdesk::store
