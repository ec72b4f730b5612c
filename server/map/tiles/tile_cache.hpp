// A least-recently-used cache of encoded tiles bounded by their total size.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace crewdesk::tiles {

/// One cached tile: its bytes and their ETag, and the bytes gzipped when that is worth it.
struct CachedTile {
  std::shared_ptr<const std::string> bytes;
  std::string etag;
  std::shared_ptr<const std::string> gzipped;  ///< null when gzip would save little
};

/// Thread-safe; entries beyond the byte bound are dropped oldest first.
class TileCache {
 public:
  explicit TileCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  std::optional<CachedTile> get(const std::string& key);
  void put(const std::string& key, CachedTile tile);
  std::size_t bytes() const;
  std::size_t entries() const;
  void clear();

 private:
  struct Entry {
    std::string key;
    CachedTile tile;
  };
  std::size_t max_bytes_;
  std::size_t bytes_ = 0;
  std::list<Entry> order_;  ///< most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  mutable std::mutex mutex_;
};

/// A strong ETag from the content: a quoted 64-bit FNV-1a hash with the length.
std::string content_etag(const std::string& bytes);

}  // namespace crewdesk::tiles
