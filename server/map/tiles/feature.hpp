// A map feature as the tile sources keep it: geometry in world units, properties, and the
// zoom range and rank that decide which tiles carry it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "map/tiles/geo.hpp"

namespace crewdesk::tiles {

/// The Mapbox Vector Tile geometry types.
enum class GeomType : std::uint8_t { point = 1, line = 2, polygon = 3 };

/// A property value: text, number, whole number or flag.
using PropertyValue = std::variant<std::string, double, std::int64_t, bool>;

/// One property; keys are string literals shared by every feature.
struct Property {
  const char* key;
  PropertyValue value;
};

/// One feature of one layer.
struct Feature {
  GeomType type = GeomType::point;
  /// Points: one part with every point. Lines: one part per line string. Polygon: the outer
  /// ring, then its holes (rings need not repeat their first point).
  std::vector<std::vector<WorldPoint>> parts;
  std::vector<Property> props;
  Box bbox;
  std::uint8_t min_zoom = 0;
  std::uint8_t max_zoom = kMaxTileZoom;
  /// Lower ranks are kept first when a tile has more features than its layer allows.
  float rank = 0;
  std::uint64_t id = 0;  ///< 0 = no id

  /// Recomputes `bbox` from the parts.
  void update_bbox() {
    bbox = Box{};
    for (const auto& part : parts)
      for (const auto& p : part) bbox.expand(p);
  }
};

/// A point feature at `p`.
inline Feature make_point(WorldPoint p, std::vector<Property> props, std::uint8_t min_zoom,
                          float rank = 0) {
  Feature f;
  f.type = GeomType::point;
  f.parts = {{p}};
  f.props = std::move(props);
  f.min_zoom = min_zoom;
  f.rank = rank;
  f.bbox = Box{p.x, p.y, p.x, p.y};
  return f;
}

}  // namespace crewdesk::tiles
