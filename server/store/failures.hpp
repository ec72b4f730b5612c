// What an SQLite failure means: busy, a full disk, a database that cannot be written, or a
// fault. The API's error mapping and the health check's probe both ask here.
#pragma once

#include <string_view>

#include "store/sqlite/sqlite.hpp"
#include "store/store.hpp"

namespace crewdesk::store {

/// The kind of a failure from SQLite's extended result code and the operating system's error
/// number behind it: an I/O error caused by ENOSPC or EDQUOT is a full disk, one caused by
/// EROFS a read-only file system.
FailureKind failure_kind(int code, int system_errno);

/// The kind of a failed SQLite call.
FailureKind failure_kind(const sqlite::Error& e);

/// A short English description of the kind for logs and the health check.
std::string_view describe(FailureKind kind);

}  // namespace crewdesk::store
