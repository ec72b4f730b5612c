/*
 * Mirrors a folder of rendered ranges in memory: a map finds an entry by file name, a list gives
 * the order of use, and a running total decides when files must go. One mutex guards all three,
 * and the helpers ending in _locked expect the caller to hold it. File contents are read and
 * written outside the lock, so read and write go back to the index afterwards.
 */
#include "map/glyphs/glyph_disk_cache.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace crewdesk::glyphs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFileExtension = ".pbf";
constexpr std::string_view kTempMarker = ".tmp-";

}  // namespace

GlyphDiskCache::GlyphDiskCache(fs::path dir, std::uint64_t max_bytes)
    : dir_(std::move(dir)), max_bytes_(max_bytes) {
  struct Found {
    std::string name;
    std::uint64_t size;
    fs::file_time_type touched;
  };
  std::vector<Found> found;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (auto it = fs::directory_iterator(dir_, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::error_code e;
    if (!it->is_regular_file(e)) continue;
    const auto name = it->path().filename().string();
    const auto touched = it->last_write_time(e);
    if (e) continue;
    // Tested before the extension, because a temporary name such as x.pbf.tmp-12-0 does not end in
    // .pbf and would be passed over without being removed.
    if (name.find(kTempMarker) != std::string::npos) {
      // A write that never finished; one still under way in another process is younger.
      if (now - touched > kTouchInterval) fs::remove(it->path(), e);
      continue;
    }
    if (!name.ends_with(kFileExtension)) continue;
    const auto size = it->file_size(e);
    if (!e) found.push_back({name, size, touched});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.touched < b.touched; });
  std::lock_guard lock(mutex_);
  for (auto& f : found) {
    order_.push_back(f.name);
    entries_.emplace(f.name, Entry{f.size, f.touched, std::prev(order_.end())});
    bytes_ += f.size;
  }
  evict_locked();
}

// Moving the node by splice keeps e.place valid. A file touched at 0 s and served at 30 s and 70 s
// gets a new modification time only at 70 s; if setting it fails, touched stays old and the next
// use tries again.
void GlyphDiskCache::use_locked(Entry& e, const std::string& name, bool touch_file) {
  order_.splice(order_.end(), order_, e.place);
  const auto now = fs::file_time_type::clock::now();
  if (!touch_file || now - e.touched < kTouchInterval) return;
  std::error_code ec;
  fs::last_write_time(dir_ / name, now, ec);
  if (!ec) e.touched = now;
}

void GlyphDiskCache::forget_locked(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end()) return;
  bytes_ -= it->second.size;
  // The list node goes first, since its iterator is stored in the map entry.
  order_.erase(it->second.place);
  entries_.erase(it);
}

void GlyphDiskCache::evict_locked() {
  while (bytes_ > max_bytes_ && !order_.empty()) {
    const std::string name = order_.front();
    std::error_code ec;
    fs::remove(dir_ / name, ec);
    forget_locked(name);
  }
}

std::shared_ptr<const std::string> GlyphDiskCache::read(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (!entries_.contains(name)) return nullptr;
  }
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream content;
  if (in) content << in.rdbuf();
  std::lock_guard lock(mutex_);
  auto it = entries_.find(name);
  if (!in) {
    // Removed meanwhile, by this cache or by hand.
    forget_locked(name);
    return nullptr;
  }
  // No entry here means the file was dropped from the index while it was being read; the content
  // is still returned, but there is nothing to mark as used.
  if (it != entries_.end()) use_locked(it->second, name, true);
  return std::make_shared<const std::string>(std::move(content).str());
}

void GlyphDiskCache::write(const std::string& name, const std::string& bytes) {
  if (bytes.size() > max_bytes_) return;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  std::uint64_t serial = 0;
  {
    std::lock_guard lock(mutex_);
    serial = next_temp_++;
  }
  // Written aside and renamed, so a reader never sees half a file.
  const auto temp = dir_ / (name + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
                            std::to_string(serial));
  std::ofstream out(temp, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so an error in the last bytes shows in the stream state before the
  // rename.
  out.close();
  // A short write (a full disk) must not leave a cut range that later answers would read.
  if (out) fs::rename(temp, dir_ / name, ec);
  if (!out || ec) {
    fs::remove(temp, ec);
    return;
  }
  std::lock_guard lock(mutex_);
  // Without this the old size would stay in bytes_, and emplace would leave the old entry in
  // place.
  forget_locked(name);  // two requests rendered the same range
  order_.push_back(name);
  entries_.emplace(name,
                   Entry{bytes.size(), fs::file_time_type::clock::now(), std::prev(order_.end())});
  bytes_ += bytes.size();
  evict_locked();
}

std::uint64_t GlyphDiskCache::bytes() {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t GlyphDiskCache::files() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace crewdesk::glyphs
