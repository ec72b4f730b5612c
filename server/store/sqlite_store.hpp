// The SQLite implementation of the store: one file, WAL, a pool of connections.
#pragma once

#include <filesystem>
#include <memory>

#include "store/migrations.hpp"
#include "store/sqlite/sqlite.hpp"
#include "store/store.hpp"

namespace crewdesk::store {

/// A schema that this build cannot use (newer than it, or a failed migration).
class SchemaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Applies the pending migrations, each in its own transaction. Throws SchemaError when
/// the database is newer than this build.
void migrate(sqlite::Connection& c, const std::vector<Migration>& list);

/// The schema version recorded in the database (0 for a new one).
int schema_version(sqlite::Connection& c);

/// The store over `<data_dir>/crewdesk.db`.
class SqliteStore : public Store {
 public:
  /// Opens (creating when missing) and migrates; `connections` bounds the pool.
  SqliteStore(const std::filesystem::path& file, std::size_t connections);
  ~SqliteStore() override;

  AccountStore& accounts() override;
  SessionStore& sessions() override;
  UserDataStore& user_data() override;
  bool ping() override;

  /// The connection pool, for query groups implemented elsewhere over the same file.
  sqlite::Pool& pool() { return *pool_; }

 private:
  std::unique_ptr<sqlite::Pool> pool_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<SessionStore> sessions_;
  std::unique_ptr<UserDataStore> user_data_;
};

/// The database file inside a data directory.
std::filesystem::path database_file(const std::filesystem::path& data_dir);

}  // namespace crewdesk::store
