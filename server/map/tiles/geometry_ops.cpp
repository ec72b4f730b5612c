/*
 * Clips, simplifies, measures and rounds point lists as they go from floating-point tile
 * coordinates to the integer grid. Clipping and simplification take and return Vec2 lists, and
 * round_points turns such a list into the TilePoint form that signed_area reads. The functions
 * share no state and leave their input untouched.
 */
#include "map/tiles/geometry_ops.hpp"

#include <cmath>

namespace crewdesk::tiles {
namespace {

Vec2 lerp(const Vec2& a, const Vec2& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// Marks in `keep` the interior points that lie too far from the chord between two kept ones. The
// caller marks both ends itself. Distances stay squared, so `tol2` must be the tolerance squared.
void dp(const std::vector<Vec2>& pts, std::size_t first, std::size_t last, double tol2,
        std::vector<bool>& keep) {
  // Iterative with an explicit stack: rings of big coastlines are deep enough to matter.
  std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    if (b <= a + 1) continue;
    const Vec2& p = pts[a];
    const Vec2& q = pts[b];
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double len2 = dx * dx + dy * dy;
    double best = -1;
    std::size_t index = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      double ex, ey;
      // A closed line has equal ends and so a chord of no length. Measuring to the end point
      // avoids dividing by zero.
      if (len2 == 0) {
        ex = pts[i].x - p.x, ey = pts[i].y - p.y;
      } else {
        double t = ((pts[i].x - p.x) * dx + (pts[i].y - p.y) * dy) / len2;
        // Clamping measures to the segment, not to the endless line through it. For the chord
        // (0,0)-(10,0) and the point (13,4), t falls from 1.3 to 1 and d2 is 25 instead of 16.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        ex = pts[i].x - (p.x + t * dx), ey = pts[i].y - (p.y + t * dy);
      }
      const double d2 = ex * ex + ey * ey;
      if (d2 > best) best = d2, index = i;
    }
    if (best > tol2) {
      keep[index] = true;
      stack.emplace_back(a, index);
      stack.emplace_back(index, b);
    }
  }
}

}  // namespace

std::vector<std::vector<Vec2>> clip_line(const std::vector<Vec2>& line, const ClipBox& box) {
  std::vector<std::vector<Vec2>> out;
  std::vector<Vec2> current;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    double t0, t1;
    if (!polygon_clip_detail::clip_segment(line[i], line[i + 1], box, t0, t1)) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current.clear();
      continue;
    }
    const Vec2 a = t0 > 0 ? lerp(line[i], line[i + 1], t0) : line[i];
    const Vec2 b = t1 < 1 ? lerp(line[i], line[i + 1], t1) : line[i + 1];
    // Exact comparison is enough here, because unclipped ends are copied and not interpolated.
    // With a box of 0..10, the line (-5,5), (5,5), (15,5) gives one piece: (0,5), (5,5), (10,5).
    if (current.empty() || !(current.back() == a)) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current.clear();
      current.push_back(a);
    }
    current.push_back(b);
    if (t1 < 1) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current.clear();
    }
  }
  if (current.size() >= 2) out.push_back(std::move(current));
  return out;
}

std::vector<Vec2> clip_ring(const std::vector<Vec2>& ring, const ClipBox& box) {
  return clip_ring_to(ring, box);
}

std::vector<Vec2> simplify(const std::vector<Vec2>& pts, double tolerance) {
  if (pts.size() <= 2 || tolerance <= 0) return pts;
  std::vector<bool> keep(pts.size(), false);
  keep.front() = keep.back() = true;
  dp(pts, 0, pts.size() - 1, tolerance * tolerance, keep);
  std::vector<Vec2> out;
  for (std::size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out;
}

double signed_area(const std::vector<TilePoint>& ring) {
  double sum = 0;
  // The products are taken as doubles because two 32-bit coordinates can overflow when multiplied.
  // An empty ring wraps `j`, but the loop body then never runs.
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
    sum += static_cast<double>(ring[j].x) * ring[i].y - static_cast<double>(ring[i].x) * ring[j].y;
  return sum / 2;
}

double line_length(const std::vector<Vec2>& line) {
  double len = 0;
  for (std::size_t i = 1; i < line.size(); ++i)
    len += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  return len;
}

std::vector<TilePoint> round_points(const std::vector<Vec2>& pts, bool ring) {
  std::vector<TilePoint> out;
  out.reserve(pts.size());
  for (const auto& p : pts) {
    TilePoint t{static_cast<std::int32_t>(std::lround(p.x)),
                static_cast<std::int32_t>(std::lround(p.y))};
    // Rounding can merge neighbours: (0.9,3) and (1.2,3) both become (1,3).
    if (out.empty() || !(out.back() == t)) out.push_back(t);
  }
  if (ring && out.size() > 1 && out.front() == out.back()) out.pop_back();
  return out;
}

}  // namespace crewdesk::tiles
