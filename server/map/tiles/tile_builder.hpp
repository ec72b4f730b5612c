// Cuts one vector tile out of the layers of a source: selection by zoom and box, ranking
// and the per-layer feature cap, clipping with a buffer, simplification, small-feature
// removal, and the MVT encoding.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "map/tiles/feature.hpp"
#include "map/tiles/geo.hpp"

namespace crewdesk::tiles {

/// Tile coordinates per side.
inline constexpr std::uint32_t kTileExtent = 4096;
/// Geometry kept beyond each edge, in tile units, so that lines and fills join seamlessly.
inline constexpr double kTileBuffer = 64;
/// Tile units per pixel of a 512-pixel rendered tile.
inline constexpr double kUnitsPerPixel = kTileExtent / 512.0;

/// Generalisation limits of one layer.
struct LayerLimits {
  std::size_t max_features = 4000;  ///< the best-ranked features beyond this are left out
  double min_area_px = 0;           ///< polygons smaller than this many square pixels are left out
  double min_length_px = 0;         ///< lines shorter than this are left out
  double simplify_px = 0.5;         ///< Douglas-Peucker tolerance below the source's deepest zoom
};

/// What a layer hands the builder for one tile: pointers into its own features or into
/// `scratch` for features made for this tile alone.
using LayerQuery =
    std::function<void(const TileId& tile, const Box& query_box, std::vector<const Feature*>& out,
                       std::deque<Feature>& scratch)>;

/// One layer of a source.
struct LayerDef {
  std::string name;
  LayerQuery query;
  LayerLimits limits;
};

/// What a built tile held.
struct TileStats {
  std::size_t features = 0;
  std::size_t dropped_by_limit = 0;
  std::size_t dropped_small = 0;
};

/// Builds the tile `tile` of a source whose data ends at `source_max_zoom` (deeper tiles keep
/// full detail). The result is the MVT bytes, possibly empty (no layer had features).
std::string build_tile(const TileId& tile, int source_max_zoom, const std::vector<LayerDef>& layers,
                       TileStats* stats = nullptr);

}  // namespace crewdesk::tiles
