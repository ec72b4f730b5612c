#include "store/navdata_migrations.hpp"

namespace crewdesk::store {
namespace {

// Every navigation-data row carries the data set it belongs to. An import writes a new data
// set next to the served one and switches over in one short transaction; readers always see
// exactly one complete data set, and an import that dies leaves only rows that the next one
// removes.
constexpr const char* kNavdata = R"sql(
CREATE TABLE nav_datasets (
  id INTEGER PRIMARY KEY,
  state TEXT NOT NULL CHECK (state IN ('importing', 'current', 'retired')),
  source TEXT NOT NULL,
  cycle TEXT,
  cycle_text TEXT,
  cycle_effective TEXT,
  cycle_expiry TEXT,
  build TEXT,
  magnetic_model TEXT,
  declination_date TEXT,
  declination_note TEXT,
  started_at TEXT NOT NULL,
  imported_at TEXT,
  files TEXT NOT NULL DEFAULT '[]',
  counts TEXT NOT NULL DEFAULT '{}'
);
CREATE UNIQUE INDEX nav_datasets_one_current ON nav_datasets(state) WHERE state = 'current';

CREATE TABLE nav_airport_ids (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ident TEXT NOT NULL UNIQUE
);

CREATE TABLE nav_airports (
  dataset_id INTEGER NOT NULL,
  id INTEGER NOT NULL,
  ident TEXT NOT NULL,
  icao_code TEXT NOT NULL,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  lat REAL,
  lon REAL,
  ref_source TEXT,
  elevation_ft REAL,
  iata TEXT,
  faa_code TEXT,
  local_code TEXT,
  region_code TEXT,
  country TEXT,
  state TEXT,
  city TEXT,
  transition_altitude_ft INTEGER,
  transition_level_ft INTEGER,
  ifr_capability TEXT,
  longest_runway_surface TEXT,
  longest_runway_ft REAL,
  metadata TEXT NOT NULL DEFAULT '{}',
  PRIMARY KEY (dataset_id, id)
) WITHOUT ROWID;
CREATE INDEX nav_airports_ident ON nav_airports(dataset_id, ident);
CREATE INDEX nav_airports_icao ON nav_airports(dataset_id, icao_code);

CREATE TABLE nav_runways (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  airport_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  ident TEXT NOT NULL,
  opposite_ident TEXT,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  true_bearing REAL,
  magnetic_bearing REAL,
  declination REAL,
  declination_date TEXT,
  length_ft REAL,
  width_ft REAL,
  surface_code INTEGER,
  surface TEXT,
  surface_class TEXT,
  displaced_threshold_ft REAL,
  overrun_ft REAL,
  markings INTEGER,
  approach_lights INTEGER,
  touchdown_lights INTEGER,
  reil INTEGER,
  centreline_lights INTEGER,
  edge_lights INTEGER,
  water INTEGER NOT NULL DEFAULT 0,
  llz_identifier TEXT,
  llz_category TEXT
);
CREATE INDEX nav_runways_airport ON nav_runways(dataset_id, airport_id, seq);

CREATE TABLE nav_helipads (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  airport_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  designator TEXT NOT NULL,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  heading_true REAL,
  length_ft REAL,
  width_ft REAL,
  surface_code INTEGER,
  surface TEXT
);
CREATE INDEX nav_helipads_airport ON nav_helipads(dataset_id, airport_id, seq);

CREATE TABLE nav_frequencies (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  airport_id INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  mhz REAL NOT NULL,
  row_code INTEGER NOT NULL
);
CREATE INDEX nav_frequencies_airport ON nav_frequencies(dataset_id, airport_id, seq);

CREATE TABLE nav_airport_layouts (
  dataset_id INTEGER NOT NULL,
  airport_id INTEGER NOT NULL,
  format TEXT NOT NULL,
  rows INTEGER NOT NULL,
  size INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (dataset_id, airport_id)
) WITHOUT ROWID;

CREATE TABLE nav_vhf (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  ident TEXT NOT NULL,
  name TEXT NOT NULL,
  navaid_class TEXT NOT NULL,
  kind TEXT NOT NULL,
  frequency_mhz REAL NOT NULL,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  elevation_ft REAL,
  range_nm REAL,
  magnetic_variation REAL,
  dme_lat REAL,
  dme_lon REAL,
  dme_elevation_ft REAL,
  dme_bias_nm REAL,
  region TEXT,
  terminal TEXT
);
CREATE INDEX nav_vhf_ident ON nav_vhf(dataset_id, ident);

CREATE TABLE nav_ndbs (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  ident TEXT NOT NULL,
  name TEXT NOT NULL,
  navaid_class TEXT,
  frequency_khz REAL NOT NULL,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  elevation_ft REAL,
  range_nm REAL,
  region TEXT,
  terminal TEXT
);
CREATE INDEX nav_ndbs_ident ON nav_ndbs(dataset_id, ident);

CREATE TABLE nav_ils (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  ident TEXT NOT NULL,
  airport_ident TEXT NOT NULL,
  runway_ident TEXT NOT NULL,
  kind TEXT NOT NULL,
  category TEXT,
  name TEXT NOT NULL,
  frequency_mhz REAL NOT NULL,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  elevation_ft REAL,
  range_nm REAL,
  course_true REAL,
  gs_lat REAL,
  gs_lon REAL,
  gs_elevation_ft REAL,
  gs_angle REAL,
  dme_lat REAL,
  dme_lon REAL,
  dme_elevation_ft REAL,
  dme_bias_nm REAL,
  region TEXT
);
CREATE INDEX nav_ils_ident ON nav_ils(dataset_id, ident);
CREATE INDEX nav_ils_airport ON nav_ils(dataset_id, airport_ident);

CREATE TABLE nav_markers (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  ident TEXT NOT NULL,
  airport_ident TEXT NOT NULL,
  runway_ident TEXT NOT NULL,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  elevation_ft REAL,
  course_true REAL
);
CREATE INDEX nav_markers_airport ON nav_markers(dataset_id, airport_ident);

CREATE TABLE nav_waypoints (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  ident TEXT NOT NULL,
  name TEXT,
  type TEXT,
  region TEXT,
  terminal TEXT,
  lat REAL NOT NULL,
  lon REAL NOT NULL
);
CREATE INDEX nav_waypoints_ident ON nav_waypoints(dataset_id, ident);

CREATE TABLE nav_airway_points (
  id INTEGER PRIMARY KEY,
  dataset_id INTEGER NOT NULL,
  route_identifier TEXT NOT NULL,
  seqno INTEGER NOT NULL,
  part INTEGER NOT NULL,
  waypoint_identifier TEXT NOT NULL,
  waypoint_region TEXT,
  waypoint_kind TEXT,
  lat REAL NOT NULL,
  lon REAL NOT NULL,
  flightlevel TEXT,
  direction_restriction TEXT,
  minimum_altitude_ft INTEGER,
  maximum_altitude_ft INTEGER,
  inbound_course REAL,
  outbound_course REAL,
  inbound_distance_nm REAL
);
CREATE INDEX nav_airway_points_route ON nav_airway_points(dataset_id, route_identifier, seqno);
)sql";

}  // namespace

// Keyed by ICAO code, not by data set: the facts outlive a navigation data import and are
// joined in wherever an airport is read.
const char* const kAirportEnrichmentSql = R"sql(
CREATE TABLE airport_enrichment (
  icao TEXT PRIMARY KEY,
  iata TEXT,
  city TEXT,
  country TEXT,
  region TEXT,
  keywords TEXT NOT NULL DEFAULT ''
) WITHOUT ROWID;
CREATE TABLE airport_enrichment_info (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  version INTEGER NOT NULL,
  source TEXT NOT NULL,
  edition TEXT NOT NULL,
  imported_at TEXT NOT NULL,
  rows INTEGER NOT NULL,
  matched INTEGER NOT NULL
);
)sql";

const std::vector<Migration>& navdata_migrations() {
  static const std::vector<Migration> list = {
      {4, "navigation data", kNavdata},
  };
  return list;
}

}  // namespace crewdesk::store
