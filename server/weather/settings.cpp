/*
 * Applies a JSON settings object to a WeatherSettings, checking type and range as it goes. Keys
 * that are absent leave their member as it was. The read helpers return a checked value or throw
 * through fail(), which puts the full setting name in the message. Members are assigned one by
 * one, so after an exception those already handled keep their new values.
 */
#include "weather/settings.hpp"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace crewdesk::weather {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const std::string& key, const std::string& problem) {
  throw std::invalid_argument("setting \"weather." + key + "\" " + problem);
}

std::uint64_t read_uint(const json& v, const std::string& key, std::uint64_t min,
                        std::uint64_t max) {
  // Negative numbers are refused before the unsigned read below, where -1 would turn into a huge
  // value. Fractions such as 1.5 are refused too, as they are not integers.
  if (!v.is_number_integer() ||
      (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() < 0))
    fail(key, "must be a whole number");
  const auto n = v.get<std::uint64_t>();
  // Both bounds are themselves allowed.
  if (n < min || n > max)
    fail(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
  return n;
}

bool read_bool(const json& v, const std::string& key) {
  if (!v.is_boolean()) fail(key, "must be true or false");
  return v.get<bool>();
}

}  // namespace

void apply_weather_settings(WeatherSettings& s, const json& doc) {
  if (!doc.is_object()) throw std::invalid_argument("setting \"weather\" must be an object");
  // 86400 seconds. The stale limits below allow up to 30 of these, 2592000 seconds.
  constexpr std::uint64_t kDay = std::uint64_t{24} * 3600;
  for (const auto& [key, v] : doc.items()) {
    if (key == "live_base_url") {
      if (!v.is_string()) fail(key, "must be a text");
      const auto url = v.get<std::string>();
      // An empty text passes, as it turns the live source off.
      if (!url.empty() && !url.starts_with("http://") && !url.starts_with("https://"))
        fail(key, "must be an http:// or https:// address (or empty for none)");
      s.live_base_url = url;
      while (!s.live_base_url.empty() && s.live_base_url.back() == '/') s.live_base_url.pop_back();
    } else if (key == "live_connect_timeout_ms") {
      s.live_connect_timeout = std::chrono::milliseconds(read_uint(v, key, 100, 60'000));
    } else if (key == "live_timeout_ms") {
      s.live_timeout = std::chrono::milliseconds(read_uint(v, key, 100, 120'000));
    } else if (key == "live_retry_after_s") {
      s.live_retry_after = std::chrono::seconds(read_uint(v, key, 0, kDay));
    } else if (key == "imported") {
      s.imported = read_bool(v, key);
    } else if (key == "simulated") {
      s.simulated = read_bool(v, key);
    } else if (key == "simulated_seed") {
      // The full 64-bit range is allowed, so only the type and sign can be wrong here.
      s.simulated_seed = read_uint(v, key, 0, std::numeric_limits<std::uint64_t>::max());
    } else if (key == "metar_stale_after_s") {
      s.metar_stale_after = std::chrono::seconds(read_uint(v, key, 60, 30 * kDay));
    } else if (key == "taf_stale_after_s") {
      s.taf_stale_after = std::chrono::seconds(read_uint(v, key, 60, 30 * kDay));
    } else if (key == "cache_freshness_s") {
      s.cache_freshness = std::chrono::seconds(read_uint(v, key, 0, kDay));
    } else if (key == "cache_entries") {
      s.cache_entries = read_uint(v, key, 16, 10'000'000);
    } else if (key == "max_ids") {
      s.max_ids = read_uint(v, key, 1, 1000);
    } else if (key == "around_limit") {
      s.around_limit = read_uint(v, key, 1, 5000);
    } else {
      // An unknown key is an error, so a misspelled setting is noticed instead of leaving the
      // default in force.
      throw std::invalid_argument("unknown setting \"weather." + key + "\"");
    }
  }
}

}  // namespace crewdesk::weather
