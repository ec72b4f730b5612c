#include "map/tiles/tile_cache.hpp"

#include <cstdio>

namespace crewdesk::tiles {
namespace {

// Bookkeeping per entry besides the tile bytes (key, list and map nodes).
constexpr std::size_t kEntryOverhead = 128;

std::size_t cost(const std::string& key, const CachedTile& t) {
  return key.size() + t.etag.size() + (t.bytes ? t.bytes->size() : 0) +
         (t.gzipped ? t.gzipped->size() : 0) + kEntryOverhead;
}

}  // namespace

std::optional<CachedTile> TileCache::get(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  order_.splice(order_.begin(), order_, it->second);
  return it->second->tile;
}

void TileCache::put(const std::string& key, CachedTile tile) {
  std::lock_guard lock(mutex_);
  const std::size_t c = cost(key, tile);
  if (c > max_bytes_) return;
  if (auto it = index_.find(key); it != index_.end()) {
    bytes_ -= cost(it->second->key, it->second->tile);
    order_.erase(it->second);
    index_.erase(it);
  }
  order_.push_front(Entry{key, std::move(tile)});
  index_[key] = order_.begin();
  bytes_ += c;
  while (bytes_ > max_bytes_ && !order_.empty()) {
    auto& last = order_.back();
    bytes_ -= cost(last.key, last.tile);
    index_.erase(last.key);
    order_.pop_back();
  }
}

std::size_t TileCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::size_t TileCache::entries() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

void TileCache::clear() {
  std::lock_guard lock(mutex_);
  order_.clear();
  index_.clear();
  bytes_ = 0;
}

std::string content_etag(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "\"%016llx-%zx\"", static_cast<unsigned long long>(h),
                bytes.size());
  return buf;
}

}  // namespace crewdesk::tiles
