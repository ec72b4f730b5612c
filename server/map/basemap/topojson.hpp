// TopoJSON decoding: shared arcs (quantised and delta-encoded, or plain) and the polygons
// and lines of a named object's geometries.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace crewdesk::basemap {

/// Longitude, latitude in degrees.
struct Position {
  double lon = 0, lat = 0;
};

/// A polygon: outer ring first, then holes; rings are closed (last point = first).
using Polygon = std::vector<std::vector<Position>>;

/// One geometry of an object, decoded.
struct TopoGeometry {
  std::vector<Polygon> polygons;             ///< Polygon and MultiPolygon members
  std::vector<std::vector<Position>> lines;  ///< LineString and MultiLineString members
  std::vector<int> arcs;                     ///< every arc it uses (non-negative indexes)
  std::string id;
  std::string name;  ///< properties.name when present
};

/// A decoded topology.
class Topology {
 public:
  /// Reads the document; throws std::runtime_error naming what is wrong.
  explicit Topology(const nlohmann::json& doc);

  /// The geometries of object `name`; throws when the object is missing.
  std::vector<TopoGeometry> object(const std::string& name) const;
  /// Arc `i` as positions.
  const std::vector<Position>& arc(int i) const { return arcs_.at(static_cast<std::size_t>(i)); }
  std::size_t arc_count() const { return arcs_.size(); }
  bool has_object(const std::string& name) const;

 private:
  std::vector<std::vector<Position>> arcs_;
  const nlohmann::json& doc_;
};

/// Lines along the arcs that two different geometries of `geometries` share (the borders
/// between neighbours, without the coasts).
std::vector<std::vector<Position>> shared_arcs(const Topology& topo,
                                               const std::vector<TopoGeometry>& geometries);

}  // namespace crewdesk::basemap
