// The vector tile sources of the map: `basemap` (Natural Earth), `navdata` (airports, navaids,
// waypoints, airways) and `airport` (runways and the airport moving map). Each source's data
// is built in memory from the store and rebuilt when the navigation data set or the base map
// changes; tiles are cut on request and kept in a byte-bounded cache.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/tiles/tile_builder.hpp"
#include "map/tiles/tile_cache.hpp"
#include "store/map_store.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::tiles {

/// How the tile service runs.
struct TileServiceOptions {
  std::size_t cache_bytes = std::size_t{128} * 1024 * 1024;
  /// How often a request may look for a new data set.
  std::chrono::milliseconds freshness_check{1000};
};

/// The answer to one tile request.
struct TileAnswer {
  int status = 200;  ///< 200, or 404 for an unknown source or a zoom outside the source
  std::string message;
  CachedTile tile;
};

/// Builds and serves the vector tiles.
class TileService {
 public:
  TileService(store::NavdataStore& navdata, store::MapStore& map, TileServiceOptions options = {});
  ~TileService();

  /// The vector sources, in the order the style lists them.
  static const std::vector<std::string>& source_names();
  /// True for a source name of this service.
  static bool has_source(std::string_view name);

  /// A tile through the cache.
  TileAnswer tile(std::string_view source, const TileId& id);
  /// Cuts a tile without the cache (benchmarks); empty when the source is unknown.
  std::string build(std::string_view source, const TileId& id, TileStats* stats = nullptr);
  /// The TileJSON of a source with tile URLs under `base_url`; nullopt for an unknown source.
  std::optional<nlohmann::json> tilejson(std::string_view source, const std::string& base_url);
  /// The version of a source's data (part of its tile URLs, so caches never mix data sets).
  std::string version(std::string_view source);
  /// Zoom range of a source.
  std::pair<int, int> zoom_range(std::string_view source) const;
  /// The attribution text of a source.
  std::string attribution(std::string_view source);
  /// Features per layer of a source's data (layers without features included, at 0).
  std::map<std::string, std::size_t> layer_counts(std::string_view source);
  /// Builds every source's data now (instead of on the first request).
  void warm();
  const TileCache& cache() const { return cache_; }

  struct SourceData;

 private:
  std::shared_ptr<const SourceData> data(std::string_view source);

  struct Slot;
  store::NavdataStore& navdata_;
  store::MapStore& map_;
  TileServiceOptions options_;
  TileCache cache_;
  std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace crewdesk::tiles
