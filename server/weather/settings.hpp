// The weather settings: the "weather" object of the server's settings file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace crewdesk::weather {

/// The weather settings (the "weather" object of the server's settings file); every member is
/// documented in server/README.md.
struct WeatherSettings {
  /// Base URL of the live aviation-weather data service; empty = no live source.
  std::string live_base_url;
  std::chrono::milliseconds live_connect_timeout{1500};
  std::chrono::milliseconds live_timeout{4000};
  /// After a failed live request, the live source is skipped for this long.
  std::chrono::seconds live_retry_after{120};
  /// Serve imported reports.
  bool imported = true;
  /// Serve simulated reports for stations with a known position that have no other report.
  bool simulated = true;
  std::uint64_t simulated_seed = 1;
  /// An observation older than this is served with stale: true.
  std::chrono::seconds metar_stale_after{3 * 3600};
  /// A forecast is stale once its validity has ended, or, without a validity, this long after
  /// issue.
  std::chrono::seconds taf_stale_after{30 * 3600};
  /// How long a served report is answered from the cache.
  std::chrono::seconds cache_freshness{15 * 60};
  /// Most reports the cache holds (observations and forecasts together).
  std::size_t cache_entries = 20'000;
  /// Most stations in one `ids`.
  std::size_t max_ids = 100;
  /// Most observations in one /weather/metarAround answer.
  std::size_t around_limit = 200;
};

/// Applies a "weather" settings object; throws std::invalid_argument naming the setting
/// ("weather.live_timeout_ms") for unknown keys and bad values.
void apply_weather_settings(WeatherSettings& settings, const nlohmann::json& doc);

}  // namespace crewdesk::weather
