// Thin RAII wrappers over the SQLite C API: connections, prepared statements (cached per
// connection), transactions and a small connection pool.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace crewdesk::sqlite {

/// A failed SQLite call; `code` is the extended result code, `system_errno` the operating
/// system's error number behind an I/O failure (0 when there was none), which tells a full
/// disk from other I/O errors.
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& what, int system_errno = 0)
      : std::runtime_error(what), code_(code), system_errno_(system_errno) {}
  int code() const { return code_; }
  int system_errno() const { return system_errno_; }
  /// True for a UNIQUE or PRIMARY KEY violation.
  bool is_constraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

 private:
  int code_;
  int system_errno_;
};

/// How connections open their file.
struct OpenOptions {
  /// How long a statement waits for another connection's lock before failing with BUSY.
  int busy_timeout_ms = 5000;
  /// Opens read-only: every write fails with SQLITE_READONLY.
  bool read_only = false;
  /// With `read_only`: the file is on storage that nobody writes (a folder this process cannot
  /// write), so SQLite needs neither locks nor the -shm file, which it could not create there.
  bool immutable = false;
};

class Connection;

/// A cached prepared statement in use; reset when this handle goes away, so that no read
/// transaction outlives the query.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement() {
    if (stmt_) sqlite3_reset(stmt_);
  }
  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& operator=(Statement&&) = delete;

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind_blob(int index, const void* data, std::size_t size);
  Statement& bind_null(int index);
  /// Binds an optional: null when empty.
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind_null(index);
  }
  /// Binds the values to ?1, ?2, ... in order.
  template <class... Args>
  Statement& bind_all(const Args&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  /// Advances; true while a row is available.
  bool step();
  /// Runs to completion (for statements without rows).
  void run();

  std::int64_t int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string text(int column) const;
  bool is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::optional<std::string> optional_text(int column) const;
  std::optional<std::int64_t> optional_int64(int column) const;
  std::optional<int> optional_int(int column) const;
  std::optional<double> optional_real(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

/// One database connection with its statement cache.
class Connection {
 public:
  /// Opens (creating when missing) with WAL, foreign keys and a busy time-out.
  explicit Connection(const std::filesystem::path& file, int busy_timeout_ms = 5000);
  /// Opens as `options` say; a read-only connection never creates the file.
  Connection(const std::filesystem::path& file, const OpenOptions& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// The cached, reset statement for `sql` (compiled on first use).
  Statement prepare(std::string_view sql);
  /// Runs a fixed script (migrations, pragmas); never for text built from input.
  void exec_script(const char* sql);
  /// Rows changed by the last statement.
  std::int64_t changes() const { return sqlite3_changes64(db_); }
  /// Rowid of the last insert.
  std::int64_t last_insert_id() const { return sqlite3_last_insert_rowid(db_); }
  sqlite3* handle() const { return db_; }
  /// Changes how long statements wait for a lock (the probe of the health check waits less).
  void set_busy_timeout(int ms) { sqlite3_busy_timeout(db_, ms); }

 private:
  struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, StmtDeleter>> cache_;
};

/// BEGIN IMMEDIATE on construction; ROLLBACK unless commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& c);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  /// Commits; the transaction is over afterwards.
  void commit();

 private:
  Connection& c_;
  bool done_ = false;
};

/// A fixed set of connections to one file, lent out one at a time.
class Pool {
 public:
  /// A borrowed connection, returned to the pool when destroyed.
  class Lease {
   public:
    Lease(Pool& pool, std::unique_ptr<Connection> c) : pool_(&pool), c_(std::move(c)) {}
    ~Lease() {
      if (c_) pool_->give_back(std::move(c_));
    }
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    Connection& operator*() { return *c_; }
    Connection* operator->() { return c_.get(); }

   private:
    Pool* pool_;
    std::unique_ptr<Connection> c_;
  };

  Pool(std::filesystem::path file, std::size_t size, OpenOptions options = {});
  /// Blocks until a connection is free; opens new ones lazily up to the pool size.
  Lease acquire();
  const std::filesystem::path& file() const { return file_; }
  const OpenOptions& options() const { return options_; }
  /// From now on every acquire() fails with Error(`code`), until this is called with
  /// SQLITE_OK: the failure paths of every caller above the store (a busy database, a broken
  /// disk) can then be tested without breaking a real one.
  void inject_failure(int code) { injected_failure_ = code; }

 private:
  void give_back(std::unique_ptr<Connection> c);

  std::filesystem::path file_;
  OpenOptions options_;
  std::size_t size_;
  std::size_t opened_ = 0;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<int> injected_failure_{SQLITE_OK};
};

}  // namespace crewdesk::sqlite
