// The flight category (VFR, MVFR, IFR, LIFR) from a ceiling and a visibility.
#pragma once

#include <optional>
#include <string_view>

#include "weather/report.hpp"

namespace crewdesk::weather {

/// Metres in one statute mile, the figure used for the visibility boundaries.
inline constexpr double kMetresPerStatuteMile = 1609.344;

/// The category from a ceiling and a visibility (either may be unknown), the stricter of the two:
/// LIFR below 500 ft or 1 SM, IFR below 1000 ft or 3 SM, MVFR up to 3000 ft or 5 SM inclusive,
/// VFR above. Nothing when neither is known.
std::optional<FlightCategory> flight_category(std::optional<int> ceiling_ft,
                                              const std::optional<Visibility>& vis);

/// The category of a set of conditions; a sky without a ceiling layer counts as no ceiling.
std::optional<FlightCategory> flight_category(const Conditions& c);

/// "VFR", "MVFR", "IFR" or "LIFR".
std::string_view category_name(FlightCategory c);

}  // namespace crewdesk::weather
