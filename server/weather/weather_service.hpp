// The weather the endpoints serve: sources in order, decoding, staleness and the cache.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "weather/live_source.hpp"
#include "weather/report_store.hpp"
#include "weather/settings.hpp"
#include "weather/simulated.hpp"
#include "weather/station.hpp"
#include "weather/station_cache.hpp"

namespace crewdesk::weather {

/// A served record, shared with the cache.
using RecordPtr = std::shared_ptr<const nlohmann::json>;

/// The weather the endpoints serve: each station's report from the first source that has one
/// (live, imported, simulated; each a setting), decoded, labelled with its source, marked
/// stale when old, and cached per station.
class WeatherService {
 public:
  /// Any of `store`, `locator` and `live` may be null (that source or the positions are then
  /// unavailable). `clock` answers the current time in seconds.
  WeatherService(WeatherSettings settings, ReportStore* store, const StationLocator* locator,
                 LiveSource* live, std::function<EpochSeconds()> clock);

  /// Records for the stations (upper-case codes), in the order asked; stations that no source
  /// has a report for are left out.
  std::vector<RecordPtr> reports(ReportKind kind, const std::vector<std::string>& stations);

  /// The same as cache entries, each with its record's JSON text.
  std::vector<CacheEntry> entries(ReportKind kind, const std::vector<std::string>& stations);

  /// Observations of stations inside the box, at most `limit`.
  std::vector<CacheEntry> around(const GeoBox& box, std::size_t limit);

  /// The settings in use.
  const WeatherSettings& settings() const { return settings_; }

 private:
  std::vector<CacheEntry> fetch(ReportKind kind, const std::vector<std::string>& stations,
                                EpochSeconds now);
  CacheEntry make_entry(ReportKind kind, ReportSource source, const ImportedReport& report,
                        const StationInfo* station, EpochSeconds now, EpochSeconds freshness);

  WeatherSettings settings_;
  ReportStore* store_;
  const StationLocator* locator_;
  LiveSource* live_;
  std::function<EpochSeconds()> clock_;
  SimulatedComposer simulated_;
  StationCache cache_;
};

}  // namespace crewdesk::weather
