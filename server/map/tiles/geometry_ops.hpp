// Planar geometry in tile coordinates: clipping to a box, Douglas-Peucker simplification,
// ring area and orientation, and rounding to the integer grid.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "map/tiles/mvt.hpp"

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

namespace polygon_clip_detail {

template <class Point>
double signed_area(const std::vector<Point>& ring) {
  double a = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    a += ring[j].x * ring[i].y - ring[i].x * ring[j].y;
  return a / 2;
}

// Even-odd containment of `p` in a ring.
template <class Point>
bool ring_contains(const std::vector<Point>& ring, double x, double y) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const auto& a = ring[i];
    const auto& b = ring[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Liang-Barsky: the part of segment a-b inside the box as parameters t0..t1; false when the
// segment misses the box. A segment that only touches it gives t0 == t1.
template <class Point, class Box>
bool clip_segment(const Point& a, const Point& b, const Box& box, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - box.min_x, box.max_x - a.x, a.y - box.min_y, box.max_y - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  return true;
}

// Where a point on the box's boundary lies along it, counter-clockwise from (min_x, min_y):
// bottom edge [0, 1), right edge [1, 2), top edge [2, 3), left edge [3, 4).
template <class Point, class Box>
double perimeter_position(const Point& p, const Box& b) {
  const double w = b.max_x - b.min_x, h = b.max_y - b.min_y;
  const double dl = std::abs(p.x - b.min_x), dr = std::abs(p.x - b.max_x);
  const double db = std::abs(p.y - b.min_y), dt = std::abs(p.y - b.max_y);
  const double m = std::min({dl, dr, db, dt});
  if (m == db && p.x < b.max_x) return (p.x - b.min_x) / w;
  if (m == dr && p.y < b.max_y) return 1 + (p.y - b.min_y) / h;
  if (m == dt && p.x > b.min_x) return 2 + (b.max_x - p.x) / w;
  return 3 + (b.max_y - p.y) / h;
}

template <class Point>
struct Arc {
  std::vector<Point> points;  // entry point first, exit point last
  double entry = 0, exit = 0;
  bool used = false;
};

}  // namespace polygon_clip_detail

/// Clips a polygon (outer ring first, then its holes; rings without their closing point) to
/// `box`, returning the parts inside as polygons of the same form. Unlike clipping ring by
/// ring (Sutherland-Hodgman), parts that the box separates stay separate: no zero-width
/// bridges run along the box's edges between them, so the only edges on the box are where the
/// polygon really is cut.
template <class Point, class Box>
std::vector<std::vector<std::vector<Point>>> clip_polygon_to_box(
    const std::vector<std::vector<Point>>& rings, const Box& box) {
  using namespace polygon_clip_detail;
  auto inside = [&](const Point& p) {
    return p.x >= box.min_x && p.x <= box.max_x && p.y >= box.min_y && p.y <= box.max_y;
  };
  auto at = [](const Point& a, const Point& b, double t) {
    Point p = a;
    p.x = a.x + (b.x - a.x) * t;
    p.y = a.y + (b.y - a.y) * t;
    return p;
  };

  std::vector<Arc<Point>> arcs;
  std::vector<std::vector<Point>> whole;  // rings wholly inside the box
  bool any_ring = false;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    std::vector<Point> ring = rings[r];
    if (ring.size() < 3) continue;
    any_ring = true;
    // Outer rings counter-clockwise, holes clockwise, so one walk along the box joins both.
    const double area = signed_area(ring);
    if (area == 0) continue;
    if ((r == 0) != (area > 0)) std::reverse(ring.begin(), ring.end());
    const auto start =
        std::find_if(ring.begin(), ring.end(), [&](const Point& p) { return !inside(p); });
    if (start == ring.end()) {
      whole.push_back(std::move(ring));
      continue;
    }
    std::rotate(ring.begin(), start, ring.end());
    std::optional<Arc<Point>> open;
    auto close_at_last = [&] {
      open->exit = perimeter_position(open->points.back(), box);
      arcs.push_back(std::move(*open));
      open.reset();
    };
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const Point& a = ring[i];
      const Point& b = ring[(i + 1) % ring.size()];
      double t0, t1;
      const bool has = clip_segment(a, b, box, t0, t1) && t0 < t1;
      // The ring left the box at `a`, which lies on its boundary.
      if (open && (!has || t0 > 0)) close_at_last();
      if (!has) continue;
      if (!open) {
        // Every arc starts where the ring comes in: the walk began outside the box.
        open.emplace();
        open->points.push_back(at(a, b, t0));
        open->entry = perimeter_position(open->points.back(), box);
      }
      if (t1 < 1) {
        open->points.push_back(at(a, b, t1));
        close_at_last();
      } else {
        open->points.push_back(b);
      }
    }
    if (open) close_at_last();
  }
  if (!any_ring) return {};

  std::vector<std::vector<Point>> outers, holes;
  auto sort_ring = [&](std::vector<Point> ring) {
    if (ring.size() < 3) return;
    const double area = signed_area(ring);
    if (area > 0)
      outers.push_back(std::move(ring));
    else if (area < 0)
      holes.push_back(std::move(ring));
  };

  // Join the arcs: from an arc's exit, walk the box counter-clockwise to the next entry.
  auto corner_at = [&](int k) {  // the corner that ends edge k (t = k + 1)
    Point p{};
    switch (k & 3) {
      case 0:
        p.x = box.max_x;
        p.y = box.min_y;
        break;
      case 1:
        p.x = box.max_x;
        p.y = box.max_y;
        break;
      case 2:
        p.x = box.min_x;
        p.y = box.max_y;
        break;
      default:
        p.x = box.min_x;
        p.y = box.min_y;
        break;
    }
    return p;
  };
  for (std::size_t s = 0; s < arcs.size(); ++s) {
    if (arcs[s].used) continue;
    std::vector<Point> out;
    std::size_t cur = s;
    for (std::size_t guard = 0; guard <= arcs.size(); ++guard) {
      Arc<Point>& arc = arcs[cur];
      arc.used = true;
      out.insert(out.end(), arc.points.begin(), arc.points.end());
      // The next entry counter-clockwise from this exit (the arc's own entry counts too).
      std::size_t next = cur;
      double best = 5;
      for (std::size_t j = 0; j < arcs.size(); ++j) {
        if (arcs[j].used && j != s) continue;
        double d = arcs[j].entry - arc.exit;
        if (d < 0) d += 4;
        if (d < best) best = d, next = j;
      }
      // Box corners passed on the way.
      double t = arc.exit;
      const double end = arc.exit + best;
      for (int k = static_cast<int>(std::floor(t)); k + 1 <= end; ++k)
        if (k + 1 > t) out.push_back(corner_at(k));
      if (next == s) break;
      cur = next;
    }
    sort_ring(std::move(out));
  }
  for (auto& ring : whole) sort_ring(std::move(ring));

  // No outer ring at all but the box lies inside the polygon: the box is the outer ring.
  if (outers.empty()) {
    const double cx = (box.min_x + box.max_x) / 2, cy = (box.min_y + box.max_y) / 2;
    bool in = false;
    for (const auto& ring : rings)
      if (ring.size() >= 3 && ring_contains(ring, cx, cy)) in = !in;
    if (in || !holes.empty()) {
      std::vector<Point> b(4);
      b[0].x = box.min_x, b[0].y = box.min_y;
      b[1].x = box.max_x, b[1].y = box.min_y;
      b[2].x = box.max_x, b[2].y = box.max_y;
      b[3].x = box.min_x, b[3].y = box.max_y;
      outers.push_back(std::move(b));
    }
  }

  std::vector<std::vector<std::vector<Point>>> polygons;
  polygons.reserve(outers.size());
  for (auto& o : outers) polygons.push_back({std::move(o)});
  for (auto& h : holes) {
    // The smallest outer ring that holds the hole.
    std::size_t owner = polygons.size();
    double owner_area = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      const auto& o = polygons[i][0];
      if (!ring_contains(o, h[0].x, h[0].y)) continue;
      const double a = signed_area(o);
      if (owner == polygons.size() || a < owner_area) owner = i, owner_area = a;
    }
    if (owner < polygons.size()) polygons[owner].push_back(std::move(h));
  }
  return polygons;
}

}  // namespace crewdesk::tiles
