// A procedure leg's altitude and speed constraints as a chart prints them: "at" plain, "at
// or above" with a bar below, "at or below" with a bar above, "between" as both; flight
// levels above the transition altitude. Internal to the procedure chart.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace crewdesk::charts {

/// One printed line of a constraint with its bars.
struct ConstraintLine {
  std::string text;
  bool bar_above = false;
  bool bar_below = false;
  bool operator==(const ConstraintLine&) const = default;
};

/// The constraint lines of a catalogue leg (altitudes first, then the speed), none when it
/// sets none; fields of the wrong type are left out.
std::vector<ConstraintLine> constraint_lines(const nlohmann::json& leg,
                                             std::optional<double> transition_altitude_ft);

}  // namespace crewdesk::charts
