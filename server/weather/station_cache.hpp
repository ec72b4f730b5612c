// The per-station cache of served reports: freshness, a bounded size, one fetch per miss.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "weather/report_kind.hpp"
#include "weather/report_time.hpp"

namespace crewdesk::weather {

/// A cached answer for one station: the record and its JSON text, or null when no source had
/// a report.
struct CacheEntry {
  std::shared_ptr<const nlohmann::json> record;
  EpochSeconds fresh_until = 0;
  std::shared_ptr<const std::string> text = nullptr;
};

/// Reports by kind and station, bounded (least recently used go first). Concurrent misses
/// for one station share one fetch: the first asker fetches, the others wait for its result.
class StationCache {
 public:
  /// Fetches entries for stations (same order); may throw, which every waiter then sees.
  using Fetch = std::function<std::vector<CacheEntry>(const std::vector<std::string>& stations)>;

  /// A cache of at most `capacity` entries.
  explicit StationCache(std::size_t capacity) : capacity_(capacity) {}

  /// Entries for the stations, in order: fresh ones from the cache, the others from one call
  /// of `fetch` for the misses nobody else is fetching already.
  std::vector<CacheEntry> get(ReportKind kind, const std::vector<std::string>& stations,
                              EpochSeconds now, const Fetch& fetch);

  /// Entries held.
  std::size_t size() const;

  /// Forgets everything.
  void clear();

  /// Callers now waiting for a fetch that another caller runs.
  std::size_t waiting() const { return waiting_.load(); }

 private:
  struct Slot {
    CacheEntry entry;
    std::list<std::string>::iterator lru;
  };
  void put_locked(const std::string& key, CacheEntry entry);

  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Slot> entries_;
  std::list<std::string> lru_;  // most recently used first
  std::unordered_map<std::string, std::shared_future<CacheEntry>> in_flight_;
  std::atomic<std::size_t> waiting_{0};
};

}  // namespace crewdesk::weather
