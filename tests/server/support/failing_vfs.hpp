// A file layer under SQLite that fails writes on demand, as a full disk or a file system that
// turned read-only would: every connection opened after install() goes through it.
#pragma once

namespace crewdesk::testing {

/// How writes fail while a FailingWrites is alive.
enum class WriteFault {
  disk_full,     ///< SQLITE_FULL, as a write() that ran out of space
  io_enospc,     ///< SQLITE_IOERR_WRITE with ENOSPC behind it (a failed fallocate or ftruncate)
  io_read_only,  ///< SQLITE_IOERR_WRITE with EROFS behind it
};

/// Makes the failing layer SQLite's default file layer (once per process); connections opened
/// before keep the layer they had.
void install_failing_vfs();

/// Every write through the layer fails with `fault` for this object's lifetime.
class FailingWrites {
 public:
  explicit FailingWrites(WriteFault fault);
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;
};

}  // namespace crewdesk::testing
