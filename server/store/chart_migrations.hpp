// The schema step of the chart files and the imported charts (appended in store/migrations.cpp).
#pragma once

namespace crewdesk::store {

/// The files of the chart cache (one row per chart and format, with what it was drawn from and
/// when it was last served), the imported charts with their sidecar facts, and the import that
/// brought them (one row).
inline constexpr const char* kChartsSql = R"sql(
CREATE TABLE chart_files (
  chart_id TEXT NOT NULL,
  format TEXT NOT NULL,
  airport_icao TEXT NOT NULL,
  size INTEGER NOT NULL,
  airac_cycle TEXT NOT NULL,
  revision_date TEXT NOT NULL,
  last_used INTEGER NOT NULL,
  PRIMARY KEY (chart_id, format)
) WITHOUT ROWID;
CREATE INDEX chart_files_airport ON chart_files(airport_icao);
CREATE TABLE imported_charts (
  chart_id TEXT PRIMARY KEY,
  airport_icao TEXT NOT NULL,
  position INTEGER NOT NULL,
  category TEXT NOT NULL,
  name TEXT NOT NULL,
  runways TEXT NOT NULL,
  procedures TEXT NOT NULL,
  georeference TEXT,
  file_name TEXT NOT NULL,
  content_type TEXT NOT NULL,
  size INTEGER NOT NULL,
  revision_date TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX imported_charts_airport ON imported_charts(airport_icao, position);
CREATE TABLE chart_import (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  source TEXT NOT NULL,
  imported_at INTEGER NOT NULL,
  charts INTEGER NOT NULL
);
)sql";

}  // namespace crewdesk::store
