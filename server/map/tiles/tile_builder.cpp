#include "map/tiles/tile_builder.hpp"

#include <algorithm>
#include <cmath>

#include "map/tiles/geometry_ops.hpp"
#include "map/tiles/mvt.hpp"

namespace crewdesk::tiles {
namespace {

// At and beyond the source's deepest zoom, simplification only removes sub-unit noise.
constexpr double kDeepestZoomTolerance = 1.0;

struct Transform {
  double scale, ox, oy;
  Vec2 operator()(const WorldPoint& p) const {
    return {(p.x * scale - ox) * kTileExtent, (p.y * scale - oy) * kTileExtent};
  }
};

std::vector<Vec2> to_tile(const std::vector<WorldPoint>& pts, const Transform& t) {
  std::vector<Vec2> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(t(p));
  return out;
}

std::vector<Vec2> simplify_ring(const std::vector<Vec2>& ring, double tolerance) {
  if (tolerance <= 0 || ring.size() < 4) return ring;
  std::vector<Vec2> closed = ring;
  closed.push_back(ring.front());
  auto s = simplify(closed, tolerance);
  s.pop_back();
  return s;
}

// Encodes a feature into `layer`; false when nothing of it is left after clipping and limits.
bool encode_feature(const Feature& f, const Transform& t, const ClipBox& clip, double tolerance,
                    const LayerLimits& limits, MvtLayer& layer) {
  GeometryEncoder g;
  switch (f.type) {
    case GeomType::point: {
      std::vector<TilePoint> pts;
      for (const auto& wp : f.parts.empty() ? std::vector<WorldPoint>{} : f.parts[0]) {
        const Vec2 p = t(wp);
        // Symbols are placed by the tile that holds their anchor, so points stay inside.
        if (p.x < 0 || p.y < 0 || p.x >= kTileExtent || p.y >= kTileExtent) continue;
        pts.push_back({static_cast<std::int32_t>(std::floor(p.x)),
                       static_cast<std::int32_t>(std::floor(p.y))});
      }
      g.points(pts);
      break;
    }
    case GeomType::line: {
      const double min_len = limits.min_length_px * kUnitsPerPixel;
      for (const auto& part : f.parts) {
        for (auto& piece : clip_line(to_tile(part, t), clip)) {
          if (min_len > 0 && line_length(piece) < min_len) continue;
          auto r = round_points(simplify(piece, tolerance), false);
          if (r.size() >= 2) g.line(r);
        }
      }
      break;
    }
    case GeomType::polygon: {
      if (f.parts.empty()) return false;
      const double min_area = limits.min_area_px * kUnitsPerPixel * kUnitsPerPixel;
      for (std::size_t i = 0; i < f.parts.size(); ++i) {
        auto ring = clip_ring(to_tile(f.parts[i], t), clip);
        if (ring.empty()) {
          if (i == 0) return false;
          continue;
        }
        auto r = round_points(simplify_ring(ring, tolerance), true);
        if (r.size() < 3) {
          if (i == 0) return false;
          continue;
        }
        double area = signed_area(r);
        if (std::abs(area) < std::max(min_area, 0.5)) {
          if (i == 0) return false;
          continue;
        }
        // Outer rings run clockwise (positive area), holes the other way.
        if ((i == 0) != (area > 0)) std::reverse(r.begin(), r.end());
        g.ring(r);
      }
      break;
    }
  }
  if (g.empty()) return false;
  layer.add(f.type, g, f.props, f.id);
  return true;
}

}  // namespace

std::string build_tile(const TileId& tile, int source_max_zoom, const std::vector<LayerDef>& layers,
                       TileStats* stats) {
  const double scale = tile.scale();
  const Transform t{scale, static_cast<double>(tile.x), static_cast<double>(tile.y)};
  const ClipBox clip{-kTileBuffer, -kTileBuffer, kTileExtent + kTileBuffer,
                     kTileExtent + kTileBuffer};
  const Box query_box = tile.buffered_box(kTileBuffer / kTileExtent);
  std::vector<MvtLayer> out;
  TileStats s;
  for (const auto& def : layers) {
    std::vector<const Feature*> found;
    std::deque<Feature> scratch;
    def.query(tile, query_box, found, scratch);
    std::stable_sort(found.begin(), found.end(),
                     [](const Feature* a, const Feature* b) { return a->rank < b->rank; });
    const double tolerance =
        tile.z >= source_max_zoom ? kDeepestZoomTolerance : def.limits.simplify_px * kUnitsPerPixel;
    MvtLayer layer(def.name, kTileExtent);
    for (const Feature* f : found) {
      if (layer.size() >= def.limits.max_features) {
        ++s.dropped_by_limit;
        continue;
      }
      if (!encode_feature(*f, t, clip, tolerance, def.limits, layer)) ++s.dropped_small;
    }
    s.features += layer.size();
    out.push_back(std::move(layer));
  }
  if (stats) *stats = s;
  return encode_tile(out);
}

}  // namespace crewdesk::tiles
