/*
 * Writes the new executable next to the installed one and swaps it in with a single rename. The
 * steps before the rename touch only the temporary file, so a failure there removes that file and
 * leaves the installed one as it was.
 */
#include "core/update/installer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace crewdesk::host {
namespace {

constexpr mode_t kExecutableMode = 0755;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { close(); }
  int get() const noexcept { return fd_; }
  // Resetting fd_ to -1 makes a second close a no-op, so the destructor does nothing after an
  // explicit close.
  int close() noexcept {
    const int rc = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string errno_text() {
  return std::strerror(errno);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part of the data: if 10 of 25 bytes were taken, the next round offers
    // the other 15.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Status replace_executable(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path dir = target.parent_path().empty() ? "." : target.parent_path();
  if (::access(dir.c_str(), W_OK) != 0) {
    return fail("no write access to the installation directory " + dir.string() + " (" +
                errno_text() + ")");
  }
  // The file goes into the target's own directory because rename cannot cross file systems.
  // mkstemp fills in the XXXXXX in place, so tmp then holds the real name.
  std::string tmp = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  FileDescriptor fd(::mkstemp(tmp.data()));
  if (fd.get() < 0)
    return fail("cannot create a file in " + dir.string() + " (" + errno_text() + ")");

  auto abandon = [&](const std::string& what) {
    // The text is built first because close and unlink may change errno.
    const std::string reason = what + " (" + errno_text() + ")";
    fd.close();
    ::unlink(tmp.c_str());
    return fail(reason);
  };
  if (!write_all(fd.get(), bytes)) return abandon("cannot write the new version");
  if (::fsync(fd.get()) != 0) return abandon("cannot flush the new version to disk");
  // mkstemp creates the file with mode 0600, which nobody could execute.
  if (::fchmod(fd.get(), kExecutableMode) != 0)
    return abandon("cannot make the new version executable");
  if (fd.close() != 0) return abandon("cannot close the new version");
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    const std::string reason = "cannot replace " + target.string() + " (" + errno_text() + ")";
    ::unlink(tmp.c_str());
    return fail(reason);
  }
  // The rename is durable only once the directory entry itself reaches the disk.
  FileDescriptor dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) ::fsync(dir_fd.get());
  return {};
}

}  // namespace crewdesk::host
