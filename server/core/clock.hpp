// The wall clock, injectable so that tests can move time instead of waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace crewdesk {

/// Milliseconds since 1970 (UTC); tests add an offset to simulate the passing of time.
class Clock {
 public:
  /// Now, in milliseconds since 1970.
  std::int64_t now_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
           offset_ms_.load();
  }
  /// Now, in whole seconds since 1970.
  std::int64_t now_s() const { return now_ms() / 1000; }
  /// Moves this clock forward (or back) by `ms`.
  void advance(std::int64_t ms) { offset_ms_ += ms; }

 private:
  std::atomic<std::int64_t> offset_ms_{0};
};

/// Formats seconds since 1970 as "YYYY-MM-DDTHH:MM:SSZ".
std::string iso8601_utc(std::int64_t seconds);
/// Formats seconds since 1970 as the UTC day "YYYY-MM-DD".
std::string iso_date_utc(std::int64_t seconds);

}  // namespace crewdesk
