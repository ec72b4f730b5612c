#include "weather/flight_category.hpp"

#include <algorithm>

namespace crewdesk::weather {
namespace {

FlightCategory from_ceiling(int ft) {
  if (ft < 500) return FlightCategory::lifr;
  if (ft < 1000) return FlightCategory::ifr;
  if (ft <= 3000) return FlightCategory::mvfr;
  return FlightCategory::vfr;
}

FlightCategory from_visibility(const Visibility& v) {
  const double sm =
      v.unit == Visibility::Unit::statute_miles ? v.value : v.value / kMetresPerStatuteMile;
  // P5SM is above the 5 SM boundary and M1SM below the 1 SM one, so a qualified figure
  // exactly on a boundary falls on the side its qualifier says.
  const bool above = v.qualifier == Qualifier::more_than;
  const bool below = v.qualifier == Qualifier::less_than;
  if (sm < 1.0 || (below && sm <= 1.0)) return FlightCategory::lifr;
  if (sm < 3.0 || (below && sm <= 3.0)) return FlightCategory::ifr;
  if (sm < 5.0 || (sm == 5.0 && !above)) return FlightCategory::mvfr;
  return FlightCategory::vfr;
}

}  // namespace

double Visibility::metres() const {
  return unit == Unit::metres ? value : value * kMetresPerStatuteMile;
}

std::optional<int> Conditions::ceiling_ft() const {
  std::optional<int> lowest;
  for (const auto& layer : clouds) {
    if (layer.is_ceiling() && layer.base_ft && (!lowest || *layer.base_ft < *lowest))
      lowest = layer.base_ft;
  }
  return lowest;
}

std::optional<FlightCategory> flight_category(std::optional<int> ceiling_ft,
                                              const std::optional<Visibility>& vis) {
  if (!ceiling_ft && !vis) return std::nullopt;
  FlightCategory c = FlightCategory::vfr;
  if (ceiling_ft) c = std::max(c, from_ceiling(*ceiling_ft));
  if (vis) c = std::max(c, from_visibility(*vis));
  return c;
}

std::optional<FlightCategory> flight_category(const Conditions& c) {
  // A visibility without any cloud group decides alone (automatic stations without a cloud
  // sensor); clouds without a visibility decide only when they make a ceiling.
  return flight_category(c.ceiling_ft(), c.visibility);
}

std::string_view category_name(FlightCategory c) {
  switch (c) {
    case FlightCategory::vfr:
      return "VFR";
    case FlightCategory::mvfr:
      return "MVFR";
    case FlightCategory::ifr:
      return "IFR";
    case FlightCategory::lifr:
      return "LIFR";
  }
  return "VFR";
}

}  // namespace crewdesk::weather
