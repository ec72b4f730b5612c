// The navigation data set as it is stored and served: records in the product's units (feet,
// nautical miles, MHz or kHz, degrees) with the derived values (bearings, declination) computed.
// Absent values stay empty optionals; nothing is filled in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crewdesk::navdata {

/// What one import brought: where it came from and which cycle it is.
struct DatasetInfo {
  std::int64_t id = 0;
  std::string source;           ///< e.g. "X-Plane navigation data files"
  std::string cycle;            ///< four-digit AIRAC name, e.g. "1310"; empty when unknown
  std::string cycle_text;       ///< as the files wrote it, e.g. "2013.10"
  std::string cycle_effective;  ///< "YYYY-MM-DD" or empty
  std::string cycle_expiry;     ///< "YYYY-MM-DD" or empty
  std::string build;
  std::string magnetic_model;    ///< e.g. "WMM-2025"
  std::string declination_date;  ///< day at which the declinations were evaluated
  std::string declination_note;  ///< why that day (e.g. the data is older than the model)
  std::string imported_at;       ///< "YYYY-MM-DDTHH:MM:SSZ"
  std::string files_json;        ///< per-file headers and counts, JSON text
  std::string counts_json;       ///< record counts, JSON text
};

/// An airport.
struct StoredAirport {
  std::int64_t id = 0;    ///< stable across imports for the same identifier
  std::string ident;      ///< airport_identifier
  std::string icao_code;  ///< the ICAO code from the metadata, else the identifier
  std::string name;
  std::string kind;                ///< "land", "seaplane_base" or "heliport"
  std::optional<double> lat, lon;  ///< reference point
  std::string ref_source;          ///< "metadata" or "runways"; empty without a position
  std::optional<double> elevation_ft;
  std::optional<std::string> iata, faa_code, local_code, region_code, country, state, city;
  std::optional<std::string> region;  ///< ISO 3166-2 region ("CN-35"), from the enrichment
  std::string keywords;               ///< comma-separated other names, from the enrichment
  std::optional<int> transition_altitude_ft, transition_level_ft;
  std::optional<std::string> ifr_capability;  ///< "Y" when an instrument landing system serves it
  std::optional<std::string> longest_runway_surface;  ///< "H", "S" or "W"
  std::optional<double> longest_runway_ft;
  std::string metadata_json;  ///< every metadata row, JSON object text
};

/// One runway end (land or water).
struct StoredRunway {
  std::int64_t id = 0;
  std::int64_t airport_id = 0;
  int seq = 0;        ///< order within the airport
  std::string ident;  ///< "RW16L"
  std::string opposite_ident;
  double lat = 0, lon = 0;  ///< the runway end
  std::optional<double> true_bearing, magnetic_bearing, declination;
  std::string declination_date;
  std::optional<double> length_ft, width_ft;
  std::optional<int> surface_code;
  std::optional<std::string> surface, surface_class;
  std::optional<double> displaced_threshold_ft, overrun_ft;
  std::optional<int> markings, approach_lights, reil;
  std::optional<bool> touchdown_lights, centreline_lights;
  std::optional<int> edge_lights;
  bool water = false;
  std::optional<std::string> llz_identifier, llz_category;
};

/// A helipad.
struct StoredHelipad {
  std::int64_t id = 0;
  std::int64_t airport_id = 0;
  int seq = 0;
  std::string designator;
  double lat = 0, lon = 0;
  std::optional<double> heading_true, length_ft, width_ft;
  std::optional<int> surface_code;
  std::optional<std::string> surface;
};

/// A communication frequency.
struct StoredFrequency {
  std::int64_t id = 0;
  std::int64_t airport_id = 0;
  int seq = 0;
  std::string type;  ///< "ATIS", "UNIC", "CLD", "GND", "TWR", "APP", "DEP"...
  std::string name;
  double mhz = 0;
  int row_code = 0;
};

/// The airport's layout rows (pavement, markings, taxi routing, gates) as the file wrote them.
struct StoredLayout {
  std::int64_t airport_id = 0;
  std::string format;  ///< "apt.dat 1000" and so on
  std::size_t rows = 0;
  std::string text;  ///< one row per line
};

/// A VHF navaid: VOR, VOR/DME, VORTAC, or a DME or TACAN that stands alone.
struct StoredVhf {
  std::int64_t id = 0;
  std::string ident, name;
  std::string navaid_class;  ///< ARINC 424 letters: "V", "VD", "VT", "D", "T"
  std::string kind;          ///< "VOR", "VOR-DME", "VORTAC", "DME", "TACAN"
  double frequency_mhz = 0;
  double lat = 0, lon = 0;
  std::optional<double> elevation_ft, range_nm, magnetic_variation;
  std::optional<double> dme_lat, dme_lon, dme_elevation_ft, dme_bias_nm;
  std::optional<std::string> region, terminal;
};

/// A non-directional beacon.
struct StoredNdb {
  std::int64_t id = 0;
  std::string ident, name;
  std::optional<std::string> navaid_class;  ///< "C" for a locator (LOM); else unknown
  double frequency_khz = 0;
  double lat = 0, lon = 0;
  std::optional<double> elevation_ft, range_nm;
  std::optional<std::string> region, terminal;
};

/// A localizer with its glide slope and DME when the data has them.
struct StoredIls {
  std::int64_t id = 0;
  std::string ident;
  std::string airport_ident;
  std::string runway_ident;  ///< "RW16L"
  std::string kind;          ///< "ILS", "LOC", "LDA", "SDF", "IGS" or the data's word
  std::optional<std::string>
      category;  ///< ARINC 424 category: "1", "2", "3", "0" (localizer only)...
  std::string name;
  double frequency_mhz = 0;
  double lat = 0, lon = 0;
  std::optional<double> elevation_ft, range_nm, course_true;
  std::optional<double> gs_lat, gs_lon, gs_elevation_ft, gs_angle;
  std::optional<double> dme_lat, dme_lon, dme_elevation_ft, dme_bias_nm;
  std::optional<std::string> region;
};

/// An outer, middle or inner marker.
struct StoredMarker {
  std::int64_t id = 0;
  std::string kind;  ///< "OM", "MM", "IM"
  std::string ident, airport_ident, runway_ident;
  double lat = 0, lon = 0;
  std::optional<double> elevation_ft, course_true;
};

/// A waypoint (fix).
struct StoredWaypoint {
  std::int64_t id = 0;
  std::string ident;
  std::optional<std::string> name, type, region, terminal;
  double lat = 0, lon = 0;
};

/// One point of an airway, in order.
struct StoredAirwayPoint {
  std::int64_t id = 0;
  std::string route_identifier;
  int seqno = 0;  ///< 10, 20, 30... along the route, across its parts
  int part = 0;   ///< parts are unconnected pieces of one route
  std::string waypoint_identifier;
  std::optional<std::string> waypoint_region;
  std::optional<std::string> waypoint_kind;  ///< "fix", "ndb", "vhf"
  double lat = 0, lon = 0;
  std::optional<std::string> flightlevel;            ///< "H", "L" or "B" (both)
  std::optional<std::string> direction_restriction;  ///< "F" or "B" when one-way
  std::optional<int> minimum_altitude_ft, maximum_altitude_ft;
  std::optional<double> inbound_course, outbound_course;  ///< degrees true
  std::optional<double> inbound_distance_nm;
};

/// Receives a new data set. The importer calls `begin`, then adds records, then `commit`; until
/// `commit` returns, the previous data set is the one served. Any failure throws; the caller then
/// calls `abandon`, which removes what was written.
class DatasetWriter {
 public:
  virtual ~DatasetWriter() = default;
  /// Starts a data set and returns its id; removes what earlier, interrupted imports left.
  virtual std::int64_t begin(const DatasetInfo& info) = 0;
  /// The stable id for an airport identifier, allocated on first sight.
  virtual std::int64_t airport_id(const std::string& ident) = 0;
  virtual void add_airport(const StoredAirport& a, const std::vector<StoredRunway>& runways,
                           const std::vector<StoredHelipad>& helipads,
                           const std::vector<StoredFrequency>& frequencies,
                           const StoredLayout& layout) = 0;
  virtual void add_vhf(const StoredVhf& v) = 0;
  virtual void add_ndb(const StoredNdb& n) = 0;
  virtual void add_ils(const StoredIls& i) = 0;
  virtual void add_marker(const StoredMarker& m) = 0;
  virtual void add_waypoint(const StoredWaypoint& w) = 0;
  virtual void add_airway_point(const StoredAirwayPoint& p) = 0;
  /// Makes the new data set the served one (updating its final info) and retires the old one.
  virtual void commit(const DatasetInfo& info) = 0;
  /// Removes the unfinished data set.
  virtual void abandon() noexcept = 0;
};

}  // namespace crewdesk::navdata
