/*
 * Converts between UTC dates and epoch seconds, and finds the month for report times that carry
 * only a day, hour and minute. The three resolve functions share one method: candidate() places
 * the time in months around a reference, and each function picks the candidate that fits its rule.
 * They return nothing for an implausible time or when no tried month fits.
 */
#include "weather/report_time.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace crewdesk::weather {
namespace {

constexpr EpochSeconds kSecondsPerDay = 86'400;

// Howard Hinnant's days_from_civil: days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // Years are counted from March, so the leap day falls at the end and month lengths follow one
  // formula. For 15 May, (153 * 2 + 2) / 5 + 15 - 1 = 75 days after 1 March.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy =
      (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468;
}

constexpr bool is_leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly.
constexpr int days_in_month(int y, int m) {
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[static_cast<std::size_t>(m - 1)];
}

// The instant of `t` in the month `offset` months away from the month holding `anchor`,
// or nothing when that month has no such day.
std::optional<EpochSeconds> candidate(DayTime t, EpochSeconds anchor, int offset) {
  const UtcDate a = utc_date(anchor);
  // Counting months from year 0 makes year changes plain arithmetic: January 2024 is 24288, and
  // one month back is 24287, which gives 2023 and month 12.
  int month_index = a.year * 12 + (a.month - 1) + offset;
  const int year = month_index / 12;
  const int month = month_index % 12 + 1;
  // Without this check, day 31 in April would quietly become 1 May.
  if (t.day > days_in_month(year, month)) return std::nullopt;
  return epoch_from_utc(year, month, t.day, t.hour, t.minute);
}

}  // namespace

EpochSeconds epoch_from_utc(int year, int month, int day, int hour, int minute, int second) {
  return days_from_civil(year, month, day) * kSecondsPerDay + EpochSeconds{hour} * 3600 +
         EpochSeconds{minute} * 60 + second;
}

UtcDate utc_date(EpochSeconds t) {
  std::int64_t days = t / kSecondsPerDay;
  std::int64_t rem = t % kSecondsPerDay;
  // Division rounds towards zero, so times before 1970 need a step back: -1 becomes day -1 with
  // 86399 seconds, which is 1969-12-31T23:59:59Z.
  if (rem < 0) {
    rem += kSecondsPerDay;
    --days;
  }
  // Hinnant's civil_from_days.
  days += 719'468;
  const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const auto doe = static_cast<unsigned>(days - era * 146'097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  UtcDate out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year =
      static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (out.month <= 2 ? 1 : 0));
  out.hour = static_cast<int>(rem / 3600);
  out.minute = static_cast<int>(rem % 3600 / 60);
  out.second = static_cast<int>(rem % 60);
  return out;
}

std::string iso_utc(EpochSeconds t) {
  const UtcDate d = utc_date(t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
  return buf;
}

bool is_plausible(DayTime t) {
  if (t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 24 || t.minute < 0 || t.minute > 59)
    return false;
  return t.hour < 24 || t.minute == 0;
}

std::optional<EpochSeconds> resolve_not_after(DayTime t, EpochSeconds reference,
                                              EpochSeconds tolerance) {
  if (!is_plausible(t)) return std::nullopt;
  const EpochSeconds limit = reference + tolerance;
  // Walk back from next month; a day 31 may need to skip two shorter months.
  for (int offset = 1; offset >= -3; --offset) {
    const auto c = candidate(t, limit, offset);
    if (c && *c <= limit) return c;
  }
  return std::nullopt;
}

std::optional<EpochSeconds> resolve_nearest(DayTime t, EpochSeconds anchor) {
  if (!is_plausible(t)) return std::nullopt;
  std::optional<EpochSeconds> best;
  for (int offset = -2; offset <= 2; ++offset) {
    const auto c = candidate(t, anchor, offset);
    // The strict comparison keeps the earlier candidate when two are equally near.
    if (c && (!best || std::llabs(*c - anchor) < std::llabs(*best - anchor))) best = c;
  }
  return best;
}

std::optional<EpochSeconds> resolve_at_or_after(DayTime t, EpochSeconds start) {
  if (!is_plausible(t)) return std::nullopt;
  // The search begins one month back because hour 24 can cross into the next month: day 31 at
  // 24:00 in May is exactly 1 June 00:00, a valid answer for that start.
  for (int offset = -1; offset <= 3; ++offset) {
    const auto c = candidate(t, start, offset);
    if (c && *c >= start) return c;
  }
  return std::nullopt;
}

}  // namespace crewdesk::weather
