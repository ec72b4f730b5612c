// The AIRAC calendar: 28-day cycles counted from a known cycle, numbered within their year.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::navdata {

/// One AIRAC cycle.
struct AiracCycle {
  int year = 0;                     ///< calendar year of the effective date
  int number = 0;                   ///< 1-based cycle number within that year (1 to 14)
  std::chrono::sys_days effective;  ///< first day in force
  std::chrono::sys_days expiry;     ///< the next cycle's effective day (exclusive end)

  /// Four-digit name: two-digit year and two-digit number, e.g. "2501".
  std::string name() const;
  /// A stable numeric key: year * 100 + number, e.g. 202501.
  int key() const { return year * 100 + number; }
  bool operator==(const AiracCycle&) const = default;
};

/// Length of one cycle, days.
inline constexpr int kAiracCycleDays = 28;

/// The cycle in force on a UTC day.
AiracCycle airac_cycle_at(std::chrono::sys_days day);

/// The cycle with the given year and in-year number, or nothing when the year has no such cycle.
std::optional<AiracCycle> airac_cycle(int year, int number);

/// Reads a cycle name: "2013.10" (as X-Plane headers write it), "1310" or "2501".
std::optional<AiracCycle> parse_airac_cycle(std::string_view text);

/// The cycles from `before` cycles ahead of the one in force on `day` to `after` cycles past it.
std::vector<AiracCycle> airac_cycles_around(std::chrono::sys_days day, int before, int after);

/// Formats a day as "YYYY-MM-DD".
std::string format_date(std::chrono::sys_days day);

/// Reads "YYYY-MM-DD"; nothing when the text is not a valid date.
std::optional<std::chrono::sys_days> parse_date(std::string_view text);

}  // namespace crewdesk::navdata
