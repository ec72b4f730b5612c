// Records as the X-Plane-format files give them, before they are stored. Units stay the file's
// own (metres for runway dimensions, feet for elevations); conversion happens at storage time.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "navdata/airac.hpp"
#include "navdata/geo.hpp"

namespace crewdesk::navdata {

/// The version line of a file: "1100 Version - data cycle 2013.10, build 20131335, ...".
struct FileHeader {
  std::string file;
  int version = 0;
  std::string cycle_text;           ///< as written, e.g. "2013.10"; empty when absent
  std::optional<AiracCycle> cycle;  ///< the cycle when `cycle_text` names a valid one
  std::string build;                ///< e.g. "20131335"; empty when absent
  std::string text;                 ///< the version line, trimmed, at most 300 characters
};

/// Kind of an airport header row (1, 16, 17).
enum class AirportKind { land, seaplane_base, heliport };

/// One end of a land runway (row 100).
struct RunwayEnd {
  std::string number;  ///< "04L", "13", "9"
  LatLon pos;          ///< the runway end (not the displaced threshold)
  double displaced_threshold_m = 0.0;
  double overrun_m = 0.0;  ///< blast pad / overrun length
  int markings = 0;
  int approach_lights = 0;
  bool touchdown_lights = false;
  int reil = 0;
};

/// A land runway (row 100).
struct Runway {
  double width_m = 0.0;
  int surface = 0;
  int shoulder = 0;
  double smoothness = 0.0;
  bool centreline_lights = false;
  int edge_lights = 0;
  bool distance_signs = false;
  std::array<RunwayEnd, 2> ends;
};

/// A water runway (row 101).
struct WaterRunway {
  double width_m = 0.0;
  bool buoys = false;
  std::array<std::string, 2> numbers;
  std::array<LatLon, 2> ends;
};

/// A helipad (row 102).
struct Helipad {
  std::string designator;
  LatLon pos;
  double heading_true = 0.0;
  double length_m = 0.0;
  double width_m = 0.0;
  int surface = 0;
  int markings = 0;
  int shoulder = 0;
  double smoothness = 0.0;
  int edge_lights = 0;
};

/// A communication frequency (rows 50-56 and 1050-1056).
struct Frequency {
  int row_code = 0;  ///< 50-56, or 1050-1056 for the 8.33 kHz rows
  double mhz = 0.0;
  std::string name;
};

/// One airport with everything its rows gave.
struct Airport {
  AirportKind kind = AirportKind::land;
  std::string ident;  ///< as in the header row
  std::string name;
  std::optional<double> elevation_ft;
  size_t line = 0;                              ///< line of the header row
  std::map<std::string, std::string> metadata;  ///< row 1302 keys and values
  std::vector<Runway> runways;
  std::vector<WaterRunway> water_runways;
  std::vector<Helipad> helipads;
  std::vector<Frequency> frequencies;
  /// Layout rows (pavement, linear features, signs, lights, taxi routing, start-up locations...)
  /// kept verbatim, one per line, for the airport map.
  std::string layout;
  size_t layout_rows = 0;
};

/// One row of nav.dat.
struct NavRecord {
  int type = 0;  ///< 2 NDB, 3 VOR, 4/5 localizer, 6 glide slope, 7-9 markers, 12/13 DME
  LatLon pos;
  double elevation_ft = 0.0;
  long frequency = 0;  ///< as written: kHz for NDBs, 10 kHz for VHF
  double range_nm = 0.0;
  double param = 0.0;  ///< VOR slaved variation, localizer or marker bearing, DME bias, GS code
  std::string ident;
  std::string terminal;  ///< "ENRT" or the airport (1100 and later); airport for ILS parts
  std::string region;    ///< two-letter ICAO region (1100 and later)
  std::string runway;    ///< ILS parts and their DMEs
  std::string name;
  size_t line = 0;
};

/// One row of fix.dat.
struct FixRecord {
  LatLon pos;
  std::string ident;
  std::string terminal;  ///< "ENRT" or the airport (1100 and later)
  std::string region;    ///< two-letter ICAO region (1100 and later)
  std::string type;      ///< ARINC 424 waypoint type letters (1101 and later)
  std::string name;      ///< spoken name (1200 and later)
  size_t line = 0;
};

/// The kinds of an airway's fix in awy.dat 1100 and later.
inline constexpr int kAirwayFixNdb = 2;
inline constexpr int kAirwayFixVhf = 3;
inline constexpr int kAirwayFixWaypoint = 11;

/// One end of an airway segment.
struct AirwayFix {
  std::string ident;
  std::string region;         ///< 1100 and later
  int kind = 0;               ///< kAirwayFixWaypoint, kAirwayFixNdb, kAirwayFixVhf; 0 unknown
  std::optional<LatLon> pos;  ///< given (640) or resolved from the fixes and navaids (1100)
};

/// One row of awy.dat: a segment shared by one or more airways.
struct AirwaySegment {
  AirwayFix from;
  AirwayFix to;
  char direction = 'N';  ///< 'N' both ways, 'F' from -> to only, 'B' to -> from only
  int level = 0;         ///< 1 low, 2 high
  int base_fl = 0;
  int top_fl = 0;
  std::vector<std::string> names;
  size_t line = 0;
};

}  // namespace crewdesk::navdata
