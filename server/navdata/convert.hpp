// From the files' records to the stored records: unit conversion and derived values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "navdata/dataset.hpp"
#include "navdata/magnetic_model.hpp"
#include "navdata/xplane_records.hpp"

namespace crewdesk::navdata {

/// "16L" -> "RW16L", "9" -> "RW09"; other designators keep their text after "RW".
std::string runway_ident(const std::string& number);

/// The localizer serving a runway end, keyed by airport identifier and runway ident.
struct LocalizerRef {
  std::string ident;
  std::optional<std::string> category;
};
using LocalizerIndex = std::map<std::pair<std::string, std::string>, LocalizerRef>;

/// The navaids of nav.dat in stored form.
struct NavaidSet {
  std::vector<StoredVhf> vhf;
  std::vector<StoredNdb> ndbs;
  std::vector<StoredIls> ils;
  std::vector<StoredMarker> markers;
  LocalizerIndex localizers;
  /// Glide slopes and ILS DMEs whose localizer is not in the file.
  size_t orphan_parts = 0;
};

/// Pairs VORs with their DMEs and localizers with their glide slopes and DMEs.
NavaidSet build_navaids(const std::vector<NavRecord>& records);

/// Everything `build_airport` needs besides the airport itself.
struct AirportContext {
  const MagneticModel* model = nullptr;
  double declination_year = 0;   ///< decimal year, inside the model's validity
  std::string declination_date;  ///< the same as "YYYY-MM-DD"
  const LocalizerIndex* localizers = nullptr;
  std::string layout_format;  ///< e.g. "apt.dat 1000"
};

/// One airport in stored form, with `id` already set by the caller.
struct BuiltAirport {
  StoredAirport airport;
  std::vector<StoredRunway> runways;
  std::vector<StoredHelipad> helipads;
  std::vector<StoredFrequency> frequencies;
  StoredLayout layout;
};

/// Converts one airport: runway ends get length, width, true and magnetic bearing.
BuiltAirport build_airport(const Airport& a, std::int64_t id, const AirportContext& ctx);

/// Service code of a frequency row: 50 and 1050 "ATIS" (or "AWOS"/"ASOS" when so named),
/// 51 "UNIC", 52 "CLD", 53 "GND", 54 "TWR", 55 "APP", 56 "DEP".
std::string frequency_type(const Frequency& f);

/// Surface name and class ("H" hard, "S" soft, "W" water) of an X-Plane surface code.
std::pair<std::optional<std::string>, std::optional<std::string>> surface_of(int code);

}  // namespace crewdesk::navdata
