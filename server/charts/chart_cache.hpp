// The chart file cache as its administration sees it: which airports have charts on disk and
// how completely, and filling an airport's charts. Implemented by the chart service; the
// fetch tasks and the cache operations work through this interface only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::charts {

/// One airport of the cache list.
struct CachedAirport {
  std::string icao;
  int total_charts = 0;
  int cached_charts = 0;
  std::int64_t data_size = 0;    ///< bytes of the airport's cached files
  bool metadata_exists = false;  ///< the airport's chart list is known (generated or imported)
};

/// One chart of an airport's cache status.
struct CachedChart {
  std::string chart_id;
  std::string name;
  std::string category;  ///< "APT", "SID", "STAR", "APP" or "REF"
  std::string airac_cycle;
  std::string revision_date;  ///< "YYYY-MM-DD" of the data it was drawn from
  bool has_png = false;
  std::int64_t png_size = 0;
  bool has_pdf = false;
  std::int64_t pdf_size = 0;
};

/// What the cache administration reads and does. Every member may be called from any thread.
class ChartCache {
 public:
  virtual ~ChartCache() = default;
  /// The airports that have cached files or a known chart list, in ICAO order.
  virtual std::vector<CachedAirport> cached_airports() = 0;
  /// One airport's charts with what of each is cached; nullopt for an airport the data does
  /// not know.
  virtual std::optional<std::vector<CachedChart>> airport_status(std::string_view icao) = 0;
  /// The ids of an airport's charts, in list order; nullopt for an unknown airport.
  virtual std::optional<std::vector<std::string>> chart_ids(std::string_view icao) = 0;
  /// Puts one chart's files into the cache (drawing or downloading them) unless they are
  /// there; throws std::runtime_error with a message for people when that fails.
  virtual void fill(std::string_view chart_id) = 0;
};

}  // namespace crewdesk::charts
