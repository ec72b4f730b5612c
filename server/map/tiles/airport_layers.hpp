// The airport tile layers: runways from the runway records, and the airport moving map
// (pavement, boundary, painted lines, taxi routes with their names, stands and gates) from
// the stored layout rows of apt.dat.
#pragma once

#include <functional>
#include <vector>

#include "map/tiles/airport_layout.hpp"
#include "map/tiles/layer_index.hpp"
#include "navdata/dataset.hpp"

namespace crewdesk::tiles {

/// The layers of the `airport` source.
struct AirportLayers {
  LayerIndex runways;        ///< centre lines
  LayerIndex runway_areas;   ///< runway rectangles (length by width)
  LayerIndex pavement;       ///< aprons and taxiways
  LayerIndex boundary;       ///< airport boundaries
  LayerIndex markings;       ///< painted lines
  LayerIndex taxiways;       ///< taxi routing edges with their names
  LayerIndex runway_labels;  ///< a designator at each runway end, turned along the runway
  LayerIndex taxiway_names;  ///< one line per chain of taxi edges of one name, for its label
  LayerIndex taxiway_signs;  ///< taxiway signs (points with their text)
  LayerIndex stands;         ///< start-up locations (points, with names)
  LayerIndex stand_areas;    ///< stand footprints derived from the ICAO width class
};

/// Source of the stored layouts: calls its argument with every layout of the data set.
using LayoutVisitor = std::function<void(const std::function<void(const navdata::StoredLayout&)>&)>;

/// Builds every airport layer.
AirportLayers build_airport_layers(const std::vector<navdata::StoredRunway>& runways,
                                   const LayoutVisitor& layouts);

/// One named taxiway drawn as lines: chains of edges that meet end to end where exactly two
/// edges of the name meet (a junction of three or more ends a chain).
std::vector<std::vector<WorldPoint>> taxiway_chains(
    const std::vector<std::pair<WorldPoint, WorldPoint>>& edges);

/// The label of runway end `end` whose runway runs on to `other`: the text's rotation
/// (degrees clockwise on the map) and anchor that keep it upright and beyond the end.
struct RunwayLabelPlacement {
  double rotation = 0;
  const char* anchor = "top";
};
RunwayLabelPlacement runway_label_placement(const WorldPoint& end, const WorldPoint& other);

/// Wingspan (metres) of an ICAO aerodrome reference code letter; class C when unknown.
double wingspan_of_width_class(std::optional<char> letter);

}  // namespace crewdesk::tiles
