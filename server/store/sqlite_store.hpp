// The SQLite implementation of the store: one file, WAL, a pool of connections.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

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

/// Time between two write probes of SqliteStore::write_status(): a health check that is asked
/// every second costs one tiny write per interval.
inline constexpr std::chrono::milliseconds kWriteProbeInterval{5000};
/// How long the probe waits for another writer's lock; a probe that finds the lock taken
/// leaves the last known state as it was.
inline constexpr int kWriteProbeBusyTimeoutMs = 200;

/// How a store opens its file.
struct StoreOptions {
  /// Connections in the pool.
  std::size_t connections = 1;
  /// Read-only on purpose: the file must exist with the whole schema; nothing is created or
  /// migrated, and every write fails as FailureKind::read_only.
  bool read_only = false;
  /// Time between two write probes.
  std::chrono::milliseconds probe_interval = kWriteProbeInterval;
};

/// The store over `<data_dir>/crewdesk.db`.
class SqliteStore : public Store {
 public:
  /// Opens (creating when missing, with mode 0600) and migrates; `connections` bounds the pool.
  SqliteStore(const std::filesystem::path& file, std::size_t connections);
  /// Opens as `options` say.
  SqliteStore(const std::filesystem::path& file, const StoreOptions& options);
  ~SqliteStore() override;

  AccountStore& accounts() override;
  SessionStore& sessions() override;
  UserDataStore& user_data() override;
  bool ping() override;
  WriteStatus write_status(std::int64_t now_ms) override;
  void note_failure(FailureKind kind, std::string_view reason, std::int64_t now_ms) override;

  /// Tries one tiny write now and records what it found; nullopt when it worked, else the kind
  /// of failure (with its description in `reason`).
  std::optional<FailureKind> probe_write(std::int64_t now_ms, std::string* reason = nullptr);

  /// The connection pool, for query groups implemented elsewhere over the same file.
  sqlite::Pool& pool() { return *pool_; }

 private:
  std::unique_ptr<sqlite::Pool> pool_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<SessionStore> sessions_;
  std::unique_ptr<UserDataStore> user_data_;
  bool read_only_ = false;
  std::chrono::milliseconds probe_interval_;
  std::mutex status_mutex_;
  WriteStatus status_;
  std::mutex probe_mutex_;
};

/// The database file inside a data directory.
std::filesystem::path database_file(const std::filesystem::path& data_dir);

/// Opens the database of `data_dir` for the server or a command: the one place that creates
/// the data directory (mode 0700) and the database (mode 0600) when they are missing, and that
/// refuses, naming the path and the reason, a directory or database that cannot be written
/// (unless `options.read_only`). Throws DataDirError or SchemaError.
std::unique_ptr<SqliteStore> open_data_store(const std::filesystem::path& data_dir,
                                             const StoreOptions& options);

}  // namespace crewdesk::store
