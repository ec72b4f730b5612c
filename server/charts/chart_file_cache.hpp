// The chart files on disk: each chart's PNG and PDF under <data_dir>/charts/, named by chart
// id and format only, written to a temporary file and renamed (never half written), bounded in
// bytes with the least recently used files removed first. What each file is (size, cycle,
// revision, last use) is kept in the database, so the order survives a restart. Concurrent
// requests for the same missing file draw it once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/chart_store.hpp"

namespace crewdesk::charts {

/// A served file's use is written to the database at most this often.
inline constexpr std::int64_t kTouchIntervalS = 60;

/// What a file is drawn from, recorded with it.
struct ChartFileFacts {
  std::string airport_icao;
  std::string airac_cycle;
  std::string revision_date;
};

/// A file in the cache.
struct CachedFile {
  std::filesystem::path path;
  std::int64_t size = 0;
};

/// The bounded file cache. Safe to share between threads.
class ChartFileCache {
 public:
  /// Draws a file's bytes; throws on failure.
  using Render = std::function<std::string()>;
  /// The clock in seconds since 1970.
  using Now = std::function<std::int64_t()>;

  /// Opens the cache in `dir` (created with mode 0700), removing files of interrupted writes
  /// and files without a row, and rows without a file.
  ChartFileCache(std::filesystem::path dir, std::uint64_t max_bytes, store::ChartStore& rows,
                 Now now);

  /// The file of `chart_id` in `format`, drawn by `render` and stored when it is missing.
  CachedFile get(const std::string& chart_id, const std::string& format,
                 const ChartFileFacts& facts, const Render& render);
  /// The file when it is cached (without drawing it or counting a use).
  std::optional<CachedFile> find(const std::string& chart_id, const std::string& format) const;
  /// Every cached file's row.
  std::vector<store::ChartFileRow> rows() const;
  /// Bytes of every cached file.
  std::uint64_t total_bytes() const;
  /// Files drawn so far (not found in the cache).
  std::size_t renders() const;

 private:
  using Key = std::pair<std::string, std::string>;
  std::filesystem::path file_path(const Key& key) const;
  void store_file(const Key& key, const std::string& bytes);
  void evict_beyond_bound(const Key& keep);

  std::filesystem::path dir_;
  std::uint64_t max_bytes_;
  store::ChartStore& store_;
  Now now_;
  mutable std::mutex mutex_;
  std::map<Key, store::ChartFileRow> entries_;
  std::map<Key, std::shared_future<void>> in_flight_;
  std::uint64_t total_ = 0;
  std::size_t renders_ = 0;
};

}  // namespace crewdesk::charts
