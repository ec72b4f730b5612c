#include "store/sqlite/sqlite.hpp"

#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>

namespace crewdesk::sqlite {
namespace {

// Free space below which a failed write counts as a full disk.
constexpr unsigned long long kNearlyFullBytes = 64ULL * 1024;

// The operating system's error behind a failed call with extended code `code`: what SQLite
// recorded, else (SQLite records it for errors inside a statement, not for a failed commit)
// what its file layer says now, as SQLite itself asks it; else, for an I/O error, what the file
// system of the database says: no space left, or mounted read-only. Called right after the
// failure, before anything else can change errno.
int system_errno_of(sqlite3* db, int code) {
  const int primary = code & 0xff;
  if (db == nullptr || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)) return 0;
  if (const int recorded = sqlite3_system_errno(db); recorded != 0) return recorded;
  sqlite3_vfs* vfs = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs &&
      vfs->xGetLastError) {
    const int last = vfs->xGetLastError(vfs, 0, nullptr);
    if (last == ENOSPC || last == EDQUOT || last == EROFS) return last;
  }
  const char* file = sqlite3_db_filename(db, "main");
  struct statvfs fs {};
  if (file == nullptr || *file == '\0' ||
      ::statvfs(std::filesystem::path(file).parent_path().c_str(), &fs) != 0)
    return 0;
  if (fs.f_flag & ST_RDONLY) return EROFS;
  if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kNearlyFullBytes) return ENOSPC;
  return 0;
}

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what) {
  const int code = db ? sqlite3_extended_errcode(db) : rc;
  const int system_errno = system_errno_of(db, code);
  std::string msg(what);
  msg += ": ";
  msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw Error(code, msg, system_errno);
}

// A file: URI for `file` with the query `query`; every byte outside the unreserved set and
// "/" is percent-encoded, so that no character of the path can read as part of the query.
std::string file_uri(const std::filesystem::path& file, std::string_view query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  uri += "?";
  uri += query;
  return uri;
}

void check(sqlite3* db, int rc, std::string_view what) {
  if (rc != SQLITE_OK) fail(db, rc, what);
}

}  // namespace

Statement& Statement::bind(int index, std::int64_t value) {
  check(db_, sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(db_, sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  check(
      db_,
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
      "bind");
  return *this;
}

Statement& Statement::bind_blob(int index, const void* data, std::size_t size) {
  check(db_, sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT), "bind");
  return *this;
}

Statement& Statement::bind_null(int index) {
  check(db_, sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc, "step");
}

void Statement::run() {
  while (step()) {
  }
}

std::string Statement::text(int column) const {
  auto p = sqlite3_column_text(stmt_, column);
  auto n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

std::optional<std::int64_t> Statement::optional_int64(int column) const {
  if (is_null(column)) return std::nullopt;
  return int64(column);
}

std::optional<int> Statement::optional_int(int column) const {
  if (is_null(column)) return std::nullopt;
  return static_cast<int>(int64(column));
}

std::optional<double> Statement::optional_real(int column) const {
  if (is_null(column)) return std::nullopt;
  return real(column);
}

Connection::Connection(const std::filesystem::path& file, int busy_timeout_ms)
    : Connection(file, OpenOptions{busy_timeout_ms, false, false}) {}

Connection::Connection(const std::filesystem::path& file, const OpenOptions& options) {
  int rc = SQLITE_OK;
  if (options.read_only) {
    const std::string uri = file_uri(file, options.immutable ? "mode=ro&immutable=1" : "mode=ro");
    rc = sqlite3_open_v2(uri.c_str(), &db_,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  } else {
    rc = sqlite3_open_v2(file.c_str(), &db_,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (rc != SQLITE_OK) {
    std::string msg =
        "cannot open " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    const int system_errno = system_errno_of(db_, db_ ? sqlite3_extended_errcode(db_) : rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(rc, msg, system_errno);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, options.busy_timeout_ms);
  try {
    // A read-only connection takes the journal mode the file has (WAL, set by the writers).
    if (!options.read_only) exec_script("PRAGMA journal_mode = WAL;");
    exec_script(
        "PRAGMA synchronous = NORMAL;"
        "PRAGMA foreign_keys = ON;");
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Connection::~Connection() {
  cache_.clear();
  sqlite3_close(db_);
}

Statement Connection::prepare(std::string_view sql) {
  std::string key(sql);
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, "prepare");
    it = cache_.emplace(std::move(key), std::unique_ptr<sqlite3_stmt, StmtDeleter>(raw)).first;
  }
  sqlite3_reset(it->second.get());
  sqlite3_clear_bindings(it->second.get());
  return Statement(db_, it->second.get());
}

void Connection::exec_script(const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const int code = sqlite3_extended_errcode(db_);
    const int system_errno = system_errno_of(db_, code);
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw Error(code, msg, system_errno);
  }
}

Transaction::Transaction(Connection& c) : c_(c) {
  c_.exec_script("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    c_.exec_script("ROLLBACK");
  } catch (...) {
    // The transaction is already gone (SQLite rolls back on some errors by itself).
  }
}

void Transaction::commit() {
  c_.exec_script("COMMIT");
  done_ = true;
}

Pool::Pool(std::filesystem::path file, std::size_t size, OpenOptions options)
    : file_(std::move(file)), options_(options), size_(std::max<std::size_t>(1, size)) {}

Pool::Lease Pool::acquire() {
  if (const int code = injected_failure_.load(); code != SQLITE_OK)
    throw Error(code, std::string("injected failure: ") + sqlite3_errstr(code));
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!idle_.empty()) {
      auto c = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(c));
    }
    if (opened_ < size_) {
      ++opened_;
      lock.unlock();
      try {
        return Lease(*this, std::make_unique<Connection>(file_, options_));
      } catch (...) {
        lock.lock();
        --opened_;
        cv_.notify_one();
        throw;
      }
    }
    cv_.wait(lock);
  }
}

void Pool::give_back(std::unique_ptr<Connection> c) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(c));
  cv_.notify_one();
}

}  // namespace crewdesk::sqlite
