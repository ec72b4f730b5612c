/*
 * Does the AIRAC arithmetic in whole days: a day becomes a signed cycle index counted from the
 * epoch, and cycle_from_index turns that index into a full record. Lookups by year and number go
 * the other way, through the index of the year's first cycle, and parsed names end in that same
 * lookup. Nothing is stored between calls, so the functions can be called in any order.
 */
#include "navdata/airac.hpp"

#include <charconv>
#include <cstdio>

namespace crewdesk::navdata {
namespace {

using std::chrono::days;
using std::chrono::sys_days;

// Cycle 2501 took effect on 23 January 2025; every other cycle is a multiple of 28 days away.
constexpr sys_days kEpoch{std::chrono::year{2025} / std::chrono::January / 23};

// C++ division truncates towards zero, so the correction takes off one when the signs differ and a
// remainder is left. The day before the epoch gives -1 / 28 = 0, corrected to index -1; without it
// that day would land in cycle 0.
long floor_div(long a, long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

long ceil_div(long a, long b) {
  return -floor_div(-a, b);
}

// Index of the first cycle whose effective day falls in `year`, counted from the epoch.
long first_index_of_year(int year) {
  // 1 January 2025 is 22 days before the epoch, and ceil(-22 / 28) is 0, so 2501 has index 0. 1
  // January 2026 is 343 days after it, and ceil(12.25) makes 13 the index of 2601.
  const sys_days jan1{std::chrono::year{year} / std::chrono::January / 1};
  return ceil_div((jan1 - kEpoch).count(), kAiracCycleDays);
}

AiracCycle cycle_from_index(long index) {
  AiracCycle c;
  c.effective = kEpoch + days{index * kAiracCycleDays};
  c.expiry = c.effective + days{kAiracCycleDays};
  // The effective day alone decides the year. Index 12 starts on 25 December 2025 and is 2513,
  // although it runs into January 2026.
  c.year = static_cast<int>(std::chrono::year_month_day{c.effective}.year());
  c.number = static_cast<int>(index - first_index_of_year(c.year) + 1);
  return c;
}

bool parse_int(std::string_view s, int& out) {
  if (s.empty()) return false;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be digits, so "12x" fails; a leading minus still parses, which leaves
  // range checks to the callers.
  return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

std::string AiracCycle::name() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d", year % 100, number);
  return buf;
}

AiracCycle airac_cycle_at(sys_days day) {
  return cycle_from_index(floor_div((day - kEpoch).count(), kAiracCycleDays));
}

std::optional<AiracCycle> airac_cycle(int year, int number) {
  if (number < 1 || number > 14 || year < 1900 || year > 2999) return std::nullopt;
  const AiracCycle c = cycle_from_index(first_index_of_year(year) + number - 1);
  // A number past the year's last cycle spills into the next year: 2025 with 14 gives index 13,
  // effective 22 January 2026, and is refused here.
  if (c.year != year) return std::nullopt;
  return c;
}

std::optional<AiracCycle> parse_airac_cycle(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int year = 0;
  int number = 0;
  if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
    // The size limit allows one or two digits after the dot, so "2013.1" reads as cycle 1 of 2013.
    if (dot != 4 || !parse_int(text.substr(0, 4), year) || !parse_int(text.substr(5), number) ||
        text.size() > 7) {
      return std::nullopt;
    }
  } else {
    int yy = 0;
    if (text.size() != 4 || !parse_int(text.substr(0, 2), yy) ||
        !parse_int(text.substr(2), number)) {
      return std::nullopt;
    }
    // AIRAC cycles as numbered today started long after 1970; two-digit years below 70 are 20xx.
    year = yy < 70 ? 2000 + yy : 1900 + yy;
  }
  return airac_cycle(year, number);
}

std::vector<AiracCycle> airac_cycles_around(sys_days day, int before, int after) {
  const long now = floor_div((day - kEpoch).count(), kAiracCycleDays);
  std::vector<AiracCycle> out;
  // Both ends are included, so 1 before and 2 after give four cycles, oldest first.
  for (long i = now - before; i <= now + after; ++i) out.push_back(cycle_from_index(i));
  return out;
}

std::string format_date(sys_days day) {
  const std::chrono::year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buf;
}

std::optional<sys_days> parse_date(std::string_view text) {
  int y = 0;
  int m = 0;
  int d = 0;
  // The length test comes first because the index and substr calls after it rely on ten
  // characters.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !parse_int(text.substr(0, 4), y) ||
      !parse_int(text.substr(5, 2), m) || !parse_int(text.substr(8, 2), d)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day ymd{std::chrono::year{y},
                                        std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // Without this check 2025-02-30 would convert silently to 2 March.
  if (!ymd.ok()) return std::nullopt;
  return sys_days{ymd};
}

}  // namespace crewdesk::navdata
