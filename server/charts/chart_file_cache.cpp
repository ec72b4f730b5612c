/*
 * Keeps drawn chart files in a directory, with an in-memory index of them that mirrors the
 * database rows. The constructor brings directory, rows and index into agreement; after that get()
 * answers from the index or draws, writes, records and indexes a missing file, then evicts old
 * ones. The mutex guards the index, the byte total, the render count and the table of drawings in
 * progress, while drawing and database calls run outside it.
 */
#include "charts/chart_file_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace crewdesk::charts {
namespace fs = std::filesystem;
namespace {

// The constructor's sweep reads "tmp" as the format of such a name, finds no entry for it and
// deletes the leftover.
constexpr std::string_view kTempSuffix = ".tmp";

// Writes `bytes` to a new file beside `target` and renames it into place, so a reader sees the
// whole file or none; a failure removes what was written and throws.
void write_whole(const fs::path& target, const std::string& bytes) {
  // Process id plus counter gives each write its own name, also among threads writing at once.
  static std::atomic<unsigned> counter{0};
  fs::path tmp = target;
  tmp +=
      "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + std::string(kTempSuffix);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot write a chart file: " + std::string(std::strerror(errno)));
  std::size_t done = 0;
  bool ok = true;
  // write() may take only part of the bytes, so the loop goes on from `done`; a call interrupted
  // by a signal is repeated.
  while (ok && done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  const int saved = errno;
  // Synced before the rename, so that the final name does not come to stand for bytes still
  // missing from the disk after a crash.
  ok = ok && ::fsync(fd) == 0;
  // close() stands first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("cannot write a chart file: " + std::string(std::strerror(saved)));
  }
}

}  // namespace

// `rows` is kept by reference and must outlive the cache.
ChartFileCache::ChartFileCache(fs::path dir, std::uint64_t max_bytes, store::ChartStore& rows,
                               Now now)
    : dir_(std::move(dir)), max_bytes_(max_bytes), store_(rows), now_(std::move(now)) {
  std::error_code ec;
  // A data directory that cannot be written (a read-only server) leaves the cache empty; each
  // file it is asked for then fails with the reason.
  if (!fs::exists(dir_, ec) && fs::create_directories(dir_, ec)) ::chmod(dir_.c_str(), 0700);
  for (auto& row : store_.chart_files()) {
    Key key{row.chart_id, row.format};
    std::error_code size_ec;
    const auto size = fs::file_size(file_path(key), size_ec);
    if (size_ec) {
      try {
        store_.remove_chart_file(row.chart_id, row.format);
      } catch (const std::exception&) {
        // Read-only: the row stays, and the file is drawn again when asked for.
      }
      continue;
    }
    // The size on disk replaces the recorded one, so total_ starts from what the files really
    // take.
    row.size = static_cast<std::int64_t>(size);
    total_ += size;
    entries_.emplace(std::move(key), std::move(row));
  }
  // Interrupted writes, and files whose row a crash lost, are no part of the cache.
  for (const auto& entry : fs::directory_iterator(dir_, ec)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // Splits at the last dot, undoing file_path: "x-ab.png" gives the key ("x-ab", "png").
    const auto dot = name.rfind('.');
    const bool known =
        dot != std::string::npos && entries_.contains({name.substr(0, dot), name.substr(dot + 1)});
    if (!known) fs::remove(entry.path(), ec);
  }
}

fs::path ChartFileCache::file_path(const Key& key) const {
  return dir_ / (key.first + "." + key.second);
}

// Answers from the index alone and does not look at the disk.
std::optional<CachedFile> ChartFileCache::find(const std::string& chart_id,
                                               const std::string& format) const {
  std::lock_guard lock(mutex_);
  const Key key{chart_id, format};
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return CachedFile{file_path(key), it->second.size};
}

// Ends in one of three ways: the file is indexed and present, another thread is drawing it and
// this one waits, or this thread draws it. A caller that waited goes round the loop again, because
// the new file may already have been evicted.
CachedFile ChartFileCache::get(const std::string& chart_id, const std::string& format,
                               const ChartFileFacts& facts, const Render& render) {
  const Key key{chart_id, format};
  std::promise<void> mine;
  std::shared_future<void> theirs;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (const auto it = entries_.find(key); it != entries_.end()) {
        std::error_code ec;
        if (fs::exists(file_path(key), ec)) {
          const std::int64_t now = now_();
          const bool write_use = now - it->second.last_used >= kTouchIntervalS;
          it->second.last_used = now;
          // Copied while the lock is held, since the entry may be erased once it is released.
          CachedFile out{file_path(key), it->second.size};
          lock.unlock();
          if (write_use) {
            try {
              store_.touch_chart_file(chart_id, format, now);
            } catch (const std::exception&) {
              // Only the order after a restart depends on it: the file is served all the same.
            }
          }
          return out;
        }
        // Removed behind the cache's back: drawn again.
        total_ -= static_cast<std::uint64_t>(it->second.size);
        entries_.erase(it);
      }
      const auto flight = in_flight_.find(key);
      if (flight == in_flight_.end()) break;
      // Copying the shared future keeps it valid after the drawing thread erases its map entry.
      theirs = flight->second;
      lock.unlock();
      theirs.get();  // rethrows the drawing's failure to every waiter
      lock.lock();
    }
    // Registered under the same lock that saw the miss, so no second thread can start the same
    // drawing.
    in_flight_.emplace(key, mine.get_future().share());
    // Counted before drawing, so failed drawings are included.
    ++renders_;
  }
  try {
    const std::string bytes = render();
    write_whole(file_path(key), bytes);
    store::ChartFileRow row{chart_id,
                            format,
                            facts.airport_icao,
                            static_cast<std::int64_t>(bytes.size()),
                            facts.airac_cycle,
                            facts.revision_date,
                            now_()};
    store_.put_chart_file(row);
    {
      // The entry appears and the in-flight mark goes in one locked step; a gap between them would
      // let another thread draw the file again. Waiters are woken only afterwards and so can find
      // the entry.
      std::lock_guard lock(mutex_);
      total_ += bytes.size();
      entries_[key] = row;
      in_flight_.erase(key);
    }
    mine.set_value();
    evict_beyond_bound(key);
    return CachedFile{file_path(key), row.size};
  } catch (...) {
    std::error_code ec;
    {
      std::lock_guard lock(mutex_);
      // The file may already be in place when storing its row fails. With no entry nothing would
      // count or evict it, so it is removed.
      if (!entries_.contains(key)) fs::remove(file_path(key), ec);
      in_flight_.erase(key);
    }
    mine.set_exception(std::current_exception());
    throw;
  }
}

// Removes the least recently used files until the total fits, sparing `keep`, the file just drawn,
// even if it exceeds the bound alone. With a bound of 100 and files of 40 (oldest), 50 and 30
// (new), the 40 goes and 80 remain.
void ChartFileCache::evict_beyond_bound(const Key& keep) {
  std::vector<Key> removed;
  {
    std::lock_guard lock(mutex_);
    while (total_ > max_bytes_ && entries_.size() > 1) {
      auto oldest = entries_.end();
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == keep) continue;
        if (oldest == entries_.end() || it->second.last_used < oldest->second.last_used)
          oldest = it;
      }
      if (oldest == entries_.end()) break;
      std::error_code ec;
      fs::remove(file_path(oldest->first), ec);
      total_ -= static_cast<std::uint64_t>(oldest->second.size);
      removed.push_back(oldest->first);
      entries_.erase(oldest);
    }
  }
  for (const auto& key : removed) store_.remove_chart_file(key.first, key.second);
}

// Returns a copy, ordered by chart id and then format.
std::vector<store::ChartFileRow> ChartFileCache::rows() const {
  std::lock_guard lock(mutex_);
  std::vector<store::ChartFileRow> out;
  out.reserve(entries_.size());
  for (const auto& [key, row] : entries_) out.push_back(row);
  return out;
}

std::uint64_t ChartFileCache::total_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::size_t ChartFileCache::renders() const {
  std::lock_guard lock(mutex_);
  return renders_;
}

}  // namespace crewdesk::charts
