// The schema step of the imported weather reports (appended in store/migrations.cpp).
#pragma once

namespace crewdesk::store {

/// One row per report: the station, its kind, its own observation (or issue) time, the text.
inline constexpr const char* kWeatherReportsSql = R"sql(
CREATE TABLE weather_reports (
  station TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('metar', 'taf')),
  obs_time INTEGER NOT NULL,
  raw TEXT NOT NULL,
  imported_at INTEGER NOT NULL,
  PRIMARY KEY (station, kind, obs_time)
) WITHOUT ROWID;
)sql";

}  // namespace crewdesk::store
