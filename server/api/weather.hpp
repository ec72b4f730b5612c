// The weather group's link to the navigation data: station names and positions.
#pragma once

#include <memory>

#include "api/navdata_records.hpp"
#include "weather/station.hpp"

namespace crewdesk::api {

/// Station positions from the served navigation data set: an airport by its identifier or ICAO
/// code, and the airports with four-letter codes inside a box (nearest the box's centre first).
std::unique_ptr<weather::StationLocator> make_navdata_station_locator(NavdataServices& navdata);

}  // namespace crewdesk::api
