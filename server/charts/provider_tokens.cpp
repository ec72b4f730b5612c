/*
 * Keeps token records in a JSON file that is read afresh on each call, so no copy of the tokens
 * outlives a call. Changes pass through modify, which takes the mutex and then a lock on a side
 * file, reads the document, lets a callback edit it and, if the callback answers true, replaces
 * the file. Lookups take the mutex but not the file lock, relying on the rename to show them
 * either the old or the new file whole. System failures surface as exceptions carrying errno,
 * content failures as the same type with 0.
 */
#include "charts/provider_tokens.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>

namespace crewdesk::charts {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kDocumentVersion = 1;
constexpr mode_t kFileMode = 0600;
constexpr std::string_view kEllipsis = "…";

/// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /// Closes now, reporting the outcome (a write may fail only at close on some file systems).
  int close() {
    const int rc = ::close(fd_);
    // Cleared whatever the outcome, so that the destructor does not close a number the system may
    // have handed out again.
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
  // Copied first, because building the message may itself change errno.
  const int error = errno;
  throw ProviderTokenFileError(what + " " + path.string() + ": " + std::strerror(error), error);
}

std::string utc_text(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::array<char, 32> buf{};
  std::strftime(buf.data(), buf.size(), "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf.data();
}

json token_json(const ProviderToken& t) {
  return {{"pk_id", t.pk_id},
          {"access_token", t.access_token},
          {"refresh_token", t.refresh_token},
          {"created_time", t.created_time},
          {"expire_time", t.expire_time},
          {"is_effective", t.is_effective},
          {"note", t.note}};
}

// A missing key or a wrong type throws json::exception, which read() turns into
// ProviderTokenFileError.
ProviderToken token_from(const json& j) {
  ProviderToken t;
  t.pk_id = j.at("pk_id").get<std::int64_t>();
  t.access_token = j.at("access_token").get<std::string>();
  t.refresh_token = j.at("refresh_token").get<std::string>();
  t.created_time = j.at("created_time").get<std::string>();
  t.expire_time = j.at("expire_time").get<std::string>();
  t.is_effective = j.at("is_effective").get<bool>();
  t.note = j.at("note").get<std::string>();
  return t;
}

}  // namespace

struct ProviderTokens::Document {
  // Stored rather than derived from the tokens, so ids are not reused: after 1, 2, 3 are added and
  // 3 is removed, the next is still 4.
  std::int64_t next_pk_id = 1;
  std::vector<ProviderToken> tokens;
};

ProviderTokens::ProviderTokens(fs::path file, std::function<std::int64_t()> now_s)
    : file_(std::move(file)), now_s_(std::move(now_s)) {}

ProviderTokens::Document ProviderTokens::read() const {
  Document doc;
  Fd fd(::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) {
    // No file yet means an empty store, whose first token gets pk_id 1. An existing but empty file
    // is an error instead, since it does not parse.
    if (errno == ENOENT) return doc;
    fail("cannot open", file_);
  }
  std::string text;
  std::array<char, 4096> buf{};
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", file_);
    }
    if (n == 0) break;
    text.append(buf.data(), static_cast<std::size_t>(n));
  }
  try {
    const auto j = json::parse(text);
    if (j.at("version").get<int>() != kDocumentVersion)
      throw ProviderTokenFileError("unknown version of " + file_.string(), 0);
    doc.next_pk_id = j.at("next_pk_id").get<std::int64_t>();
    for (const auto& t : j.at("tokens")) doc.tokens.push_back(token_from(t));
  } catch (const json::exception& e) {
    throw ProviderTokenFileError(file_.string() + " is not a tokens file: " + e.what(), 0);
  }
  return doc;
}

void ProviderTokens::write(const Document& doc) const {
  json tokens = json::array();
  for (const auto& t : doc.tokens) tokens.push_back(token_json(t));
  const std::string text =
      json{{"version", kDocumentVersion}, {"next_pk_id", doc.next_pk_id}, {"tokens", tokens}}.dump(
          2) +
      "\n";

  std::random_device random;
  // Beside the target, because rename cannot cross file systems.
  const fs::path temp = file_.string() + ".tmp-" + std::to_string(random());
  // Created with its final mode, whatever the umask: the secrets are never readable by others,
  // not even for the moment before a chmod.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (fd.get() < 0) fail("cannot create", temp);
  // Removes the temporary file and then reports the original failure, keeping its errno across the
  // unlink.
  auto give_up = [&](const char* what) {
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    fail(what, temp);
  };
  // The umask can take bits away from the mode given to open; this sets it exactly.
  if (::fchmod(fd.get(), kFileMode) != 0) give_up("cannot set the mode of");
  std::size_t written = 0;
  while (written < text.size()) {
    // A write may accept just part: if 4096 of 5000 bytes go through, the next round sends the
    // remaining 904.
    const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      give_up("cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, or a crash could leave the real name on incomplete content.
  if (::fsync(fd.get()) != 0) give_up("cannot write");
  if (fd.close() != 0) give_up("cannot write");
  if (::rename(temp.c_str(), file_.c_str()) != 0) give_up("cannot replace");
  // The rename itself is on disk once the folder is.
  Fd dir(::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// The callback must not call back into this object's locking methods, as the mutex is not
// recursive.
bool ProviderTokens::modify(const std::function<bool(Document&)>& change) {
  std::lock_guard guard(mutex_);
  // A separate file, because the tokens file is replaced: a lock on the old one would not exclude
  // a process opening the new one.
  const fs::path lock_path = file_.string() + ".lock";
  Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode));
  if (lock.get() < 0) fail("cannot open", lock_path);
  while (::flock(lock.get(), LOCK_EX) != 0)
    if (errno != EINTR) fail("cannot lock", lock_path);
  // Read under the lock, which is held until the return, so no other writer's change falls between
  // reading and writing.
  Document doc = read();
  if (!change(doc)) return false;
  write(doc);
  return true;
}

std::vector<ProviderToken> ProviderTokens::list() const {
  std::lock_guard guard(mutex_);
  return read().tokens;
}

std::optional<ProviderToken> ProviderTokens::find(std::int64_t pk_id) const {
  for (auto& t : list())
    if (t.pk_id == pk_id) return std::move(t);
  return std::nullopt;
}

std::optional<ProviderToken> ProviderTokens::effective() const {
  for (auto& t : list())
    if (t.is_effective) return std::move(t);
  return std::nullopt;
}

ProviderToken ProviderTokens::add(const NewProviderToken& token, bool make_effective) {
  ProviderToken added;
  modify([&](Document& doc) {
    added.pk_id = doc.next_pk_id++;
    added.access_token = token.access_token;
    added.refresh_token = token.refresh_token;
    added.created_time = utc_text(now_s_());
    added.expire_time = token.expire_time;
    added.note = token.note;
    added.is_effective = make_effective;
    // Done before the new token is appended, so it keeps its own flag.
    if (make_effective)
      for (auto& t : doc.tokens) t.is_effective = false;
    doc.tokens.push_back(added);
    return true;
  });
  return added;
}

bool ProviderTokens::activate(std::int64_t pk_id) {
  return modify([&](Document& doc) {
    // Looked up first, since the assignment below would leave no token in effect for an unknown
    // id.
    bool found = false;
    for (const auto& t : doc.tokens) found = found || t.pk_id == pk_id;
    if (!found) return false;
    for (auto& t : doc.tokens) t.is_effective = t.pk_id == pk_id;
    return true;
  });
}

bool ProviderTokens::remove(std::int64_t pk_id) {
  return modify([&](Document& doc) {
    const auto before = doc.tokens.size();
    std::erase_if(doc.tokens, [&](const ProviderToken& t) { return t.pk_id == pk_id; });
    // An unchanged size answers false, which skips the write. Removing the token in effect
    // promotes no other.
    return doc.tokens.size() != before;
  });
}

std::string mask_secret(const std::string& text, std::size_t head, std::size_t tail) {
  // With head 4 and tail 4, 15 bytes give just the ellipsis, while 16 show 8 and hide 8.
  if (text.size() < 2 * (head + tail)) return std::string(kEllipsis);
  return text.substr(0, head) + std::string(kEllipsis) + text.substr(text.size() - tail);
}

}  // namespace crewdesk::charts
