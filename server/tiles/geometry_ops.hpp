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

/// The same for any point type with `x` and `y` and any box with `min_x` ... `max_y`.
/// Sutherland-Hodgman works on any ring, valid or not, which matters for the quantised Natural
/// Earth rings that touch and cross themselves here and there. Points made on an edge lie
/// exactly on it; a ring wholly inside comes back as it is; fewer than three points left are
/// none.
template <class Point, class Box>
std::vector<Point> clip_ring_to(const std::vector<Point>& ring, const Box& box) {
  auto inside_box = [&](const Point& p) {
    return p.x >= box.min_x && p.x <= box.max_x && p.y >= box.min_y && p.y <= box.max_y;
  };
  bool inside_all = true;
  for (const auto& p : ring)
    if (!inside_box(p)) {
      inside_all = false;
      break;
    }
  if (inside_all) return ring;
  // One pass against the half plane where `inside` holds.
  auto clip_edge = [](const std::vector<Point>& in, auto inside, auto cross) {
    std::vector<Point> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    Point prev = in.back();
    bool prev_in = inside(prev);
    for (const auto& cur : in) {
      const bool cur_in = inside(cur);
      if (cur_in != prev_in) out.push_back(cross(prev, cur));
      if (cur_in) out.push_back(cur);
      prev = cur;
      prev_in = cur_in;
    }
    return out;
  };
  auto at_x = [](double x) {
    return [x](const Point& a, const Point& b) {
      return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
  };
  auto at_y = [](double y) {
    return [y](const Point& a, const Point& b) {
      return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
  };
  auto r = clip_edge(
      ring, [&](const Point& p) { return p.x >= box.min_x; }, at_x(box.min_x));
  r = clip_edge(
      r, [&](const Point& p) { return p.x <= box.max_x; }, at_x(box.max_x));
  r = clip_edge(
      r, [&](const Point& p) { return p.y >= box.min_y; }, at_y(box.min_y));
  r = clip_edge(
      r, [&](const Point& p) { return p.y <= box.max_y; }, at_y(box.max_y));
  if (r.size() < 3) r.clear();
  return r;
}
/// Douglas-Peucker simplification of a line or ring; keeps both ends.
std::vector<Vec2> simplify(const std::vector<Vec2>& pts, double tolerance);
/// Signed area (positive when clockwise with y down, as vector tiles want outer rings).
double signed_area(const std::vector<TilePoint>& ring);
/// Length of a line string.
double line_length(const std::vector<Vec2>& line);
/// Rounds to integers and drops consecutive repeats (and, for rings, a repeated closing point).
std::vector<TilePoint> round_points(const std::vector<Vec2>& pts, bool ring);

}  // namespace crewdesk::tiles
