// The schema step of the map's own data (appended in store/migrations.cpp): the converted
// Natural Earth base map and the imported ATC sector outlines.
#pragma once

namespace crewdesk::store {

/// Base-map features by layer with their geometry in world units; sector outlines as GeoJSON.
inline constexpr const char* kMapDataSql = R"sql(
CREATE TABLE map_basemap (
  id INTEGER PRIMARY KEY,
  layer TEXT NOT NULL,
  min_zoom INTEGER NOT NULL,
  max_zoom INTEGER NOT NULL,
  props TEXT NOT NULL DEFAULT '{}',
  geometry BLOB NOT NULL
);
CREATE TABLE map_basemap_info (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  source TEXT NOT NULL,
  version TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  features INTEGER NOT NULL
);
CREATE TABLE map_sectors (
  icao TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  geojson TEXT NOT NULL
) WITHOUT ROWID;
CREATE TABLE map_sector_info (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  bundle_id TEXT NOT NULL,
  version_id TEXT NOT NULL,
  update_date TEXT NOT NULL,
  source TEXT NOT NULL
);
)sql";

/// The full-resolution shoreline's land pieces (world units), kept apart from the base map so
/// that either import replaces only its own.
inline constexpr const char* kMapShorelineSql = R"sql(
CREATE TABLE map_shoreline (
  id INTEGER PRIMARY KEY,
  layer TEXT NOT NULL,
  min_zoom INTEGER NOT NULL,
  max_zoom INTEGER NOT NULL,
  props TEXT NOT NULL DEFAULT '{}',
  geometry BLOB NOT NULL
);
CREATE TABLE map_shoreline_info (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  source TEXT NOT NULL,
  edition TEXT NOT NULL,
  version TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  features INTEGER NOT NULL
);
)sql";

}  // namespace crewdesk::store
