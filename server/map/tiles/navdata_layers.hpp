// The aeronautical tile layers made from the navigation data set: airports by category,
// VHF navaids, NDBs, waypoints and airway segments, each with the properties the map's
// filters and colours read (`icon-type`, `flight_level`, `line-type`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "map/tiles/layer_index.hpp"
#include "navdata/dataset.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::tiles {

/// The layers of the `navdata` source.
struct AeroLayers {
  LayerIndex airports, vors, ndbs, waypoints, airways;
};

/// Builds every aeronautical layer from the served data set.
AeroLayers build_aero_layers(const store::NavdataSnapshot& snapshot);

/// The airport image key, or nullopt for airports the map does not draw (heliports).
/// Water: a seaplane base or a longest runway on water. Hard surface (asphalt, concrete) with
/// a localizer serving the airport in nav.dat: "airport.hard_ifr"; other hard surfaces:
/// "airport.hard_vfr"; turf, dirt, gravel, snow, unknown: "airport.soft".
std::optional<std::string> airport_icon_type(const navdata::StoredAirport& a);
/// Minimum zoom of an airport's symbol by its size and equipment.
int airport_min_zoom(const navdata::StoredAirport& a);
/// True for ICAO RNAV route designators (L, M, N, P, Q, T, Y, Z after an optional U, K or S).
bool is_rnav_route(std::string_view route);
/// `line-type` of an airway segment: "airway.rnav", else "airway.low" or "airway.high" by level.
std::string airway_line_type(std::string_view route, std::string_view level);
/// `flight_level` of a segment from its level letter and its altitude limits (feet):
/// "airway.high", "airway.low", or "airway.both" (kept by both band filters).
std::string airway_flight_level(std::string_view level, std::optional<std::int64_t> min_alt_ft = {},
                                std::optional<std::int64_t> max_alt_ft = {});
/// True for waypoint names that spell a position ("5030N", "50N20", "N5030", "5020E").
bool is_coordinate_name(std::string_view ident);
/// The VHF navaid image key ("vor.only", "vor.dme", "vortac", "tacan"); nullopt for a DME alone.
std::optional<std::string> vhf_icon_type(std::string_view kind);

}  // namespace crewdesk::tiles
