#include "core/data_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace crewdesk {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kDirectoryMode = 0700;
constexpr mode_t kFileMode = 0600;

// `text` names the path; the reason follows it.
[[noreturn]] void fail(const std::string& text, int err) {
  throw DataDirError(text + ": " + std::strerror(err));
}

}  // namespace

bool create_private_directory(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return false;
  if (fs::exists(fs::symlink_status(dir, ec)))
    throw DataDirError("the data directory " + dir.string() + " is not a directory");
  if (const fs::path parent = dir.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) throw DataDirError("cannot create " + parent.string() + ": " + ec.message());
  }
  if (::mkdir(dir.c_str(), kDirectoryMode) != 0) {
    const int err = errno;
    if (err == EEXIST && fs::is_directory(dir, ec)) return false;  // another process was first
    fail("cannot create the data directory " + dir.string(), err);
  }
  // mkdir took the umask off the mode; the directory must stay usable and private either way.
  if (::chmod(dir.c_str(), kDirectoryMode) != 0)
    fail("cannot set the mode of " + dir.string(), errno);
  return true;
}

bool create_private_file(const fs::path& file) {
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST) return false;
    fail("cannot create " + file.string(), err);
  }
  const int rc = ::fchmod(fd, kFileMode);
  const int err = errno;
  ::close(fd);
  if (rc != 0) fail("cannot set the mode of " + file.string(), err);
  return true;
}

Narrowing narrow_private_file(const fs::path& file, std::string* error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Narrowing::kept;  // missing, or nothing this server made
  Narrowing out = Narrowing::kept;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
    out = ::fchmod(fd, kFileMode) == 0 ? Narrowing::narrowed : Narrowing::refused;
    if (out == Narrowing::refused && error) *error = std::strerror(errno);
  }
  ::close(fd);
  return out;
}

void check_directory_writable(const fs::path& dir) {
  const fs::path probe = dir / (".write-check-" + std::to_string(::getpid()));
  const int fd =
      ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    const int err = errno;
    if (err != EEXIST) fail("the data directory " + dir.string() + " cannot be written", err);
  } else {
    ::close(fd);
  }
  ::unlink(probe.c_str());
}

void check_file_writable(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) return;
    fail("the database file " + file.string() + " cannot be written", err);
  }
  ::close(fd);
}

}  // namespace crewdesk
