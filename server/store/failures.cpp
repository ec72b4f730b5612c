#include "store/failures.hpp"

#include <cerrno>

namespace crewdesk::store {

FailureKind failure_kind(int code, int system_errno) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FailureKind::busy;
    case SQLITE_FULL:
      return FailureKind::disk_full;
    case SQLITE_READONLY:
      return FailureKind::read_only;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      // SQLite reports most failed writes as SQLITE_FULL, but a failed ftruncate, fallocate
      // or -shm growth as an I/O error; the system's error number says what it was.
      if (system_errno == ENOSPC || system_errno == EDQUOT) return FailureKind::disk_full;
      if (system_errno == EROFS) return FailureKind::read_only;
      return FailureKind::other;
    default:
      return FailureKind::other;
  }
}

FailureKind failure_kind(const sqlite::Error& e) {
  return failure_kind(e.code(), e.system_errno());
}

std::string_view describe(FailureKind kind) {
  switch (kind) {
    case FailureKind::busy:
      return "the database is busy";
    case FailureKind::disk_full:
      return "the disk that holds the database is full";
    case FailureKind::read_only:
      return "the database cannot be written";
    case FailureKind::other:
      break;
  }
  return "the database failed";
}

}  // namespace crewdesk::store
