// The map's queries: the served navigation data set's runways and airport layouts (read for
// the tiles), the converted base map, and the imported ATC sector outlines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "navdata/dataset.hpp"

namespace crewdesk::sqlite {
class Pool;
}

namespace crewdesk::store {

/// One stored base-map feature.
struct BasemapRow {
  std::string layer;
  int min_zoom = 0, max_zoom = 0;
  std::string props_json = "{}";
  std::string geometry;  ///< see tiles/basemap_codec
};

/// What the stored base map is.
struct BasemapInfo {
  std::string source, version, imported_at;
  std::int64_t features = 0;
};

/// What the stored full-resolution shoreline is.
struct ShorelineInfo {
  std::string source;   ///< "GSHHG"
  std::string edition;  ///< its version, such as "2.3.7"
  std::string version;  ///< what was converted, ending in the conversion's revision
  std::string imported_at;
  std::int64_t features = 0;
};

/// One ATC sector outline record.
struct SectorRow {
  std::string icao, name, geojson;
};

/// The version record of the stored sector outlines.
struct SectorInfo {
  std::string bundle_id, version_id, update_date, source;
};

/// Map queries over the main store's pool.
class MapStore {
 public:
  explicit MapStore(sqlite::Pool& pool) : pool_(pool) {}

  /// Every runway end of the served data set, by airport and order.
  std::vector<navdata::StoredRunway> runways();
  /// Calls `visit` with each airport layout of the served data set (decompressed).
  void for_each_layout(const std::function<void(const navdata::StoredLayout&)>& visit);

  /// Replaces the whole base map in one transaction.
  void replace_basemap(const BasemapInfo& info, const std::vector<BasemapRow>& rows);
  /// The stored base map's description, or nullopt when none was converted.
  std::optional<BasemapInfo> basemap_info();
  /// Every stored base-map feature.
  std::vector<BasemapRow> basemap();

  /// Replaces the whole shoreline in one transaction.
  void replace_shoreline(const ShorelineInfo& info, const std::vector<BasemapRow>& rows);
  /// The stored shoreline's description, or nullopt when none was imported.
  std::optional<ShorelineInfo> shoreline_info();
  /// Calls `visit` with every stored shoreline feature.
  void for_each_shoreline(const std::function<void(BasemapRow&&)>& visit);

  /// Replaces the sector outlines and their version record in one transaction.
  void replace_sectors(const SectorInfo& info, const std::vector<SectorRow>& rows);
  std::optional<SectorInfo> sector_info();
  std::vector<SectorRow> sectors();

 private:
  sqlite::Pool& pool_;
};

}  // namespace crewdesk::store
