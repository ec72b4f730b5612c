// Report times: placing a report's day, hour and minute in the right month around a reference time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace crewdesk::weather {

/// Seconds since 1970-01-01T00:00:00Z.
using EpochSeconds = std::int64_t;

/// A day of the month and a time of day as reports write them (no month, no year).
struct DayTime {
  int day = 0;
  int hour = 0;
  int minute = 0;
};

/// A broken-down UTC instant.
struct UtcDate {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

/// Epoch seconds of a UTC date and time; hour 24 means 00 of the following day.
EpochSeconds epoch_from_utc(int year, int month, int day, int hour, int minute, int second = 0);

/// The UTC date and time of an instant.
UtcDate utc_date(EpochSeconds t);

/// ISO 8601 text of an instant in UTC, e.g. "2024-05-01T12:30:00Z".
std::string iso_utc(EpochSeconds t);

/// True when the day/hour/minute can occur at all (day 1-31, hour 0-24, hour 24 only on the hour).
bool is_plausible(DayTime t);

/// The latest instant with this day and time that is not later than `reference` + `tolerance`.
/// Used for observation and issue times, which are never in the future; a report from the end
/// of the previous month lands in that month.
std::optional<EpochSeconds> resolve_not_after(DayTime t, EpochSeconds reference,
                                              EpochSeconds tolerance);

/// The instant with this day and time nearest to `anchor` (validity and change-group starts).
std::optional<EpochSeconds> resolve_nearest(DayTime t, EpochSeconds anchor);

/// The first instant with this day and time at or after `start` (ends of periods).
std::optional<EpochSeconds> resolve_at_or_after(DayTime t, EpochSeconds start);

}  // namespace crewdesk::weather
