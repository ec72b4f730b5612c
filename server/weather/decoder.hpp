// The METAR and TAF decoder: pure functions of the report text and a reference time, no I/O.
// A report is never rejected: whatever could be read is filled in, the rest is listed in
// `unparsed`.
#pragma once

#include <string_view>

#include "weather/report.hpp"

namespace crewdesk::weather {

/// How far in the future a report's day/hour/minute may lie before it is taken to belong to an
/// earlier month (clock differences between the sender and this machine).
inline constexpr EpochSeconds kFutureTolerance = 3600;

/// Decodes a METAR or SPECI. `now` places the report's day and time on the calendar: the latest
/// such instant not after `now` + kFutureTolerance.
Metar decode_metar(std::string_view raw, EpochSeconds now);

/// Decodes a TAF. `now` places its issue time as for METARs; the validity and the change groups
/// are placed relative to the issue time.
Taf decode_taf(std::string_view raw, EpochSeconds now);

/// Applies what a change group states to the prevailing conditions: stated elements replace the
/// prevailing ones (clouds and weather as a whole), unstated ones carry forward.
Conditions apply_change(const Conditions& prevailing, const Conditions& stated);

}  // namespace crewdesk::weather
