// Report kinds (METAR, TAF) and sources (live, imported, simulated) with their names.
#pragma once

#include <cstdint>
#include <string_view>

namespace crewdesk::weather {

/// Observation (METAR, SPECI) or forecast (TAF).
enum class ReportKind : std::uint8_t { metar, taf };

/// Where a report came from; every record says it in `source`.
enum class ReportSource : std::uint8_t { live, imported, simulated };

/// "live", "imported" or "simulated".
std::string_view source_name(ReportSource s);

/// "metar" or "taf".
constexpr std::string_view kind_name(ReportKind k) {
  return k == ReportKind::metar ? "metar" : "taf";
}

}  // namespace crewdesk::weather
