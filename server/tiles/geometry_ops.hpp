// Planar geometry in tile coordinates: clipping to a box, Douglas-Peucker simplification,
// ring area and orientation, and rounding to the integer grid.
#pragma once

#include <vector>

#include "tiles/mvt.hpp"

namespace crewdesk::tiles {

/// A point in tile coordinates before rounding.
struct Vec2 {
  double x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

/// A clipping rectangle in tile coordinates.
struct ClipBox {
  double min_x, min_y, max_x, max_y;
};

/// Clips a line string to `box`: the pieces inside, in order (a line that leaves and comes
/// back yields several pieces).
std::vector<std::vector<Vec2>> clip_line(const std::vector<Vec2>& line, const ClipBox& box);
/// Clips a ring (without its closing point) to `box` (Sutherland-Hodgman); empty when
/// nothing of it is inside.
std::vector<Vec2> clip_ring(const std::vector<Vec2>& ring, const ClipBox& box);
/// Douglas-Peucker simplification of a line or ring; keeps both ends.
std::vector<Vec2> simplify(const std::vector<Vec2>& pts, double tolerance);
/// Signed area (positive when clockwise with y down, as vector tiles want outer rings).
double signed_area(const std::vector<TilePoint>& ring);
/// Length of a line string.
double line_length(const std::vector<Vec2>& line);
/// Rounds to integers and drops consecutive repeats (and, for rings, a repeated closing point).
std::vector<TilePoint> round_points(const std::vector<Vec2>& pts, bool ring);

}  // namespace crewdesk::tiles
