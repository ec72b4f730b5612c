/*
 * Turns the altitude and speed fields of a JSON leg into the text lines and bars a chart prints.
 * The description code picks which altitude counts and where its bar goes, altitude_text settles
 * feet or flight level, and the speed follows as a line of its own. An altitude or speed of zero
 * or less counts as not set.
 */
#include "charts/chart_constraints.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "procedures/trajectory_input.hpp"

namespace crewdesk::charts {

namespace {

using nlohmann::json;

std::string text_of(const json& j, const char* key) {
  return procedures::leg_text(j, key).value_or(std::string());
}

// The comparison is strict: with a transition altitude of 5000, 5000 prints as "5000" and 6000 as
// "FL060". Without a transition altitude everything prints in feet.
std::string altitude_text(double feet, std::optional<double> transition_altitude) {
  char text[32];
  if (transition_altitude && feet > *transition_altitude)
    std::snprintf(text, sizeof text, "FL%03ld", std::lround(feet / 100));
  else
    std::snprintf(text, sizeof text, "%ld", std::lround(feet));
  return text;
}

}  // namespace

std::vector<ConstraintLine> constraint_lines(const json& leg,
                                             std::optional<double> transition_altitude) {
  std::vector<ConstraintLine> out;
  const auto a1 = procedures::leg_number(leg, "altitude1");
  const auto a2 = procedures::leg_number(leg, "altitude2");
  const std::string d = text_of(leg, "altitude_description");
  const char code = d.empty() ? ' ' : d[0];
  const auto alt = [&](double feet) { return altitude_text(feet, transition_altitude); };
  if (code == 'C' && a2 && *a2 > 0) {
    // At or above the second altitude, whatever the first holds.
    out.push_back({alt(*a2), false, true});
  } else if (a1 && *a1 > 0) {
    switch (code) {
      case '+':
      case 'H':
      case 'J':
      case 'V':
        out.push_back({alt(*a1), false, true});
        break;
      case '-':
      case 'Y':
        out.push_back({alt(*a1), true, false});
        break;
      case 'B':
        // Taking max and min prints the upper limit first even if the fields arrive swapped: 4000
        // and 6000 give 6000 with a bar above, then 4000 with a bar below.
        if (a2 && *a2 > 0) {
          out.push_back({alt(std::max(*a1, *a2)), true, false});
          out.push_back({alt(std::min(*a1, *a2)), false, true});
        } else {
          out.push_back({alt(*a1), true, false});
        }
        break;
      case 'C':
        // Reached only when the second altitude is absent or not positive, so the first stands in
        // for it.
        out.push_back({alt(*a1), false, true});
        break;
      default:
        // A blank or unlisted code prints the bare altitude.
        out.push_back({alt(*a1), false, false});
        break;
    }
  }
  if (const auto speed = procedures::leg_number(leg, "speed_limit"); speed && *speed > 0) {
    const std::string sd = text_of(leg, "speed_limit_description");
    char text[32];
    const char* prefix = sd == "-" ? "MAX " : (sd == "+" ? "MIN " : "");
    std::snprintf(text, sizeof text, "%s%ldK", prefix, std::lround(*speed));
    out.push_back({text, false, false});
  }
  return out;
}

}  // namespace crewdesk::charts
