/*
 * Wraps SQLite's default VFS in one that forwards calls to it and, while a fault is set, fails
 * writes. Once it is registered, SQLite opens files through v_open, which lets the real layer open
 * its file in the tail of the same allocation and then gives SQLite kMethods. From there the x_
 * functions find the real file behind ours and pass the call on. A FailingWrites object switches
 * the fault through two process-wide atomics, which x_write and v_last_error read.
 */
#include "support/failing_vfs.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace crewdesk::testing {
namespace {

// 0 while writes work, else the SQLite code a write answers.
std::atomic<int> g_fail_code{0};
// The errno behind that code, which SQLite asks the layer for.
std::atomic<int> g_fail_errno{0};

// Set by install_failing_vfs before the layer is registered, so the v_ functions use it without a
// check.
sqlite3_vfs* g_real = nullptr;

// Our file: the real layer's file follows it in the same allocation.
struct File {
  // Must stay the first member: SQLite holds a sqlite3_file pointer, and file() casts that same
  // address to File.
  sqlite3_file base;
  // this + 1 is the first byte after File, where szOsFile has reserved room for the real layer's
  // own file.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* file(sqlite3_file* f) {
  return reinterpret_cast<File*>(f);
}
sqlite3_file* real(sqlite3_file* f) {
  return file(f)->real();
}

int x_close(sqlite3_file* f) {
  return real(f)->pMethods->xClose(real(f));
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
  return real(f)->pMethods->xRead(real(f), buf, n, off);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  // The fault is answered before the real layer is called, so a failed write leaves the file as it
  // was. Reads, truncates, syncs and locks go on working meanwhile.
  if (const int code = g_fail_code.load()) return code;
  return real(f)->pMethods->xWrite(real(f), buf, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return real(f)->pMethods->xTruncate(real(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
  return real(f)->pMethods->xSync(real(f), flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real(f)->pMethods->xFileSize(real(f), size);
}
int x_lock(sqlite3_file* f, int level) {
  return real(f)->pMethods->xLock(real(f), level);
}
int x_unlock(sqlite3_file* f, int level) {
  return real(f)->pMethods->xUnlock(real(f), level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int x_sector_size(sqlite3_file* f) {
  return real(f)->pMethods->xSectorSize(real(f));
}
int x_device(sqlite3_file* f) {
  return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int x_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
  real(f)->pMethods->xShmBarrier(real(f));
}
int x_shm_unmap(sqlite3_file* f, int delete_flag) {
  return real(f)->pMethods->xShmUnmap(real(f), delete_flag);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
  return real(f)->pMethods->xFetch(real(f), off, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), off, p);
}

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory and the fetch entries are there.
const sqlite3_io_methods kMethods = {
    3,           x_close,   x_read,     x_write,          x_truncate,     x_sync,
    x_file_size, x_lock,    x_unlock,   x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map, x_shm_lock, x_shm_barrier,    x_shm_unmap,    x_fetch,
    x_unfetch,
};

int v_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* ours = file(f);
  // Cleared before the real open, so that a failed open leaves SQLite nothing of ours to close.
  ours->base.pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, ours->real(), flags, out_flags);
  // SQLite calls xClose only when pMethods is set, so it is set only when the real file is open.
  if (ours->real()->pMethods != nullptr) ours->base.pMethods = &kMethods;
  return rc;
}
int v_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return g_real->xDelete(g_real, name, sync_dir);
}
int v_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int v_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* v_dl_open(sqlite3_vfs*, const char* name) {
  return g_real->xDlOpen(g_real, name);
}
void v_dl_error(sqlite3_vfs*, int n, char* out) {
  g_real->xDlError(g_real, n, out);
}
void (*v_dl_sym(sqlite3_vfs*, void* handle, const char* sym))(void) {
  return g_real->xDlSym(g_real, handle, sym);
}
void v_dl_close(sqlite3_vfs*, void* handle) {
  g_real->xDlClose(g_real, handle);
}
int v_randomness(sqlite3_vfs*, int n, char* out) {
  return g_real->xRandomness(g_real, n, out);
}
int v_sleep(sqlite3_vfs*, int us) {
  return g_real->xSleep(g_real, us);
}
int v_current_time(sqlite3_vfs*, double* out) {
  return g_real->xCurrentTime(g_real, out);
}
int v_last_error(sqlite3_vfs*, int n, char* out) {
  // SQLite asks for the errno after a failure. The write never reached the system, so the stored
  // one is answered, e.g. EROFS for io_read_only.
  if (g_fail_code.load() != 0) return g_fail_errno.load();
  return g_real->xGetLastError(g_real, n, out);
}
int v_current_time64(sqlite3_vfs*, sqlite3_int64* out) {
  return g_real->xCurrentTimeInt64(g_real, out);
}

// SQLite keeps the pointer it is given at registration, so this needs static storage.
sqlite3_vfs g_vfs{};

}  // namespace

void install_failing_vfs() {
  static std::once_flag once;
  // A throw from the lambda leaves the flag unset, so the next call tries the installation again.
  std::call_once(once, [] {
    // The lookup has to come before the registration: afterwards the default would be this layer,
    // and it would forward to itself.
    g_real = sqlite3_vfs_find(nullptr);
    // Version 2 is the first with xCurrentTimeInt64, which v_current_time64 forwards to.
    if (g_real == nullptr || g_real->iVersion < 2) throw std::runtime_error("no usable SQLite VFS");
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each file: our File first, then the real layer's, where
    // File::real() looks for it.
    g_vfs.szOsFile = static_cast<int>(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "crewdesk-test-failing-writes";
    g_vfs.xOpen = v_open;
    g_vfs.xDelete = v_delete;
    g_vfs.xAccess = v_access;
    g_vfs.xFullPathname = v_full_pathname;
    g_vfs.xDlOpen = v_dl_open;
    g_vfs.xDlError = v_dl_error;
    g_vfs.xDlSym = v_dl_sym;
    g_vfs.xDlClose = v_dl_close;
    g_vfs.xRandomness = v_randomness;
    g_vfs.xSleep = v_sleep;
    g_vfs.xCurrentTime = v_current_time;
    g_vfs.xGetLastError = v_last_error;
    g_vfs.xCurrentTimeInt64 = v_current_time64;
    // The 1 makes this layer the default, so connections that name no VFS get it.
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK)
      throw std::runtime_error("cannot register the failing VFS");
  });
}

FailingWrites::FailingWrites(WriteFault fault) {
  switch (fault) {
    case WriteFault::disk_full:
      // The errno is stored before the code in each case, so a thread that sees the new code also
      // finds the errno that belongs to it.
      g_fail_errno = ENOSPC;
      g_fail_code = SQLITE_FULL;
      break;
    case WriteFault::io_enospc:
      g_fail_errno = ENOSPC;
      g_fail_code = SQLITE_IOERR_WRITE;
      break;
    case WriteFault::io_read_only:
      g_fail_errno = EROFS;
      g_fail_code = SQLITE_IOERR_WRITE;
      break;
  }
}

// The fault is one process-wide setting, not a count: when two of these objects overlap, the first
// to go ends the fault for both.
FailingWrites::~FailingWrites() {
  g_fail_code = 0;
  g_fail_errno = 0;
}

}  // namespace crewdesk::testing
