// Web Mercator tile geometry: positions in world units ([0,1] across the square world, y
// growing southwards), tile ids and their boxes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace crewdesk::tiles {

/// Latitude where the square Web Mercator world ends.
inline constexpr double kMaxMercatorLatitude = 85.0511287798066;
/// Deepest zoom any tile request may ask for.
inline constexpr int kMaxTileZoom = 22;

/// A position in world units.
struct WorldPoint {
  double x = 0, y = 0;
  friend bool operator==(const WorldPoint&, const WorldPoint&) = default;
};

/// An axis-aligned box in world units.
struct Box {
  double min_x = 1, min_y = 1, max_x = 0, max_y = 0;  ///< empty by default

  bool empty() const { return min_x > max_x || min_y > max_y; }
  void expand(const WorldPoint& p) {
    min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
  }
  void expand(const Box& b) {
    if (b.empty()) return;
    min_x = std::min(min_x, b.min_x), min_y = std::min(min_y, b.min_y);
    max_x = std::max(max_x, b.max_x), max_y = std::max(max_y, b.max_y);
  }
  bool intersects(const Box& b) const {
    return !(b.min_x > max_x || b.max_x < min_x || b.min_y > max_y || b.max_y < min_y);
  }
  bool contains(const WorldPoint& p) const {
    return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y;
  }
  double width() const { return max_x - min_x; }
  double height() const { return max_y - min_y; }
};

/// Longitude and latitude (degrees) to world units; latitudes beyond the Mercator limit are
/// held at the limit.
inline WorldPoint lonlat_to_world(double lon, double lat) {
  constexpr double kPi = 3.14159265358979323846;
  lat = std::clamp(lat, -kMaxMercatorLatitude, kMaxMercatorLatitude);
  const double s = std::sin(lat * kPi / 180.0);
  return {lon / 360.0 + 0.5, 0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi)};
}

/// World units back to longitude and latitude (degrees).
inline void world_to_lonlat(const WorldPoint& p, double& lon, double& lat) {
  constexpr double kPi = 3.14159265358979323846;
  lon = (p.x - 0.5) * 360.0;
  lat = 90.0 - 360.0 * std::atan(std::exp((p.y - 0.5) * 2 * kPi)) / kPi;
}

/// One tile of the pyramid.
struct TileId {
  int z = 0;
  std::uint32_t x = 0, y = 0;
  friend bool operator==(const TileId&, const TileId&) = default;

  /// Tiles along one side at this zoom.
  double scale() const { return std::ldexp(1.0, z); }
  /// The tile's box in world units.
  Box box() const {
    const double s = 1.0 / scale();
    return {x * s, y * s, (x + 1) * s, (y + 1) * s};
  }
  /// The tile's box grown by `fraction` of its side on every edge.
  Box buffered_box(double fraction) const {
    Box b = box();
    const double d = fraction / scale();
    return {b.min_x - d, b.min_y - d, b.max_x + d, b.max_y + d};
  }
};

/// Why a tile id was refused.
enum class TileIdProblem { none, malformed, out_of_range };

/// Parses "z", "x" and "y" path segments (y may end in an extension that the caller already
/// stripped); out of range when z exceeds `max_zoom` or x/y exceed the zoom's pyramid.
inline TileIdProblem parse_tile_id(std::string_view z, std::string_view x, std::string_view y,
                                   int max_zoom, TileId& out) {
  auto number = [](std::string_view s, std::int64_t& v) {
    if (s.empty() || s.size() > 9) return false;
    v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return true;
  };
  std::int64_t zv, xv, yv;
  if (!number(z, zv) || !number(x, xv) || !number(y, yv)) return TileIdProblem::malformed;
  if (zv > max_zoom) return TileIdProblem::out_of_range;
  const std::int64_t n = std::int64_t{1} << zv;
  if (xv >= n || yv >= n) return TileIdProblem::out_of_range;
  out =
      TileId{static_cast<int>(zv), static_cast<std::uint32_t>(xv), static_cast<std::uint32_t>(yv)};
  return TileIdProblem::none;
}

}  // namespace crewdesk::tiles
