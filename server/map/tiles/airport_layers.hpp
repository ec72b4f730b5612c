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
  LayerIndex runways;       ///< centre lines
  LayerIndex runway_areas;  ///< runway rectangles (length by width)
  LayerIndex pavement;      ///< aprons and taxiways
  LayerIndex boundary;      ///< airport boundaries
  LayerIndex markings;      ///< painted lines
  LayerIndex taxiways;      ///< taxi routing edges with their names
  LayerIndex stands;        ///< start-up locations (points, with names)
  LayerIndex stand_areas;   ///< stand footprints derived from the ICAO width class
};

/// Source of the stored layouts: calls its argument with every layout of the data set.
using LayoutVisitor = std::function<void(const std::function<void(const navdata::StoredLayout&)>&)>;

/// Builds every airport layer.
AirportLayers build_airport_layers(const std::vector<navdata::StoredRunway>& runways,
                                   const LayoutVisitor& layouts);

/// Wingspan (metres) of an ICAO aerodrome reference code letter; class C when unknown.
double wingspan_of_width_class(std::optional<char> letter);

}  // namespace crewdesk::tiles
