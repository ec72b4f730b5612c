// The simulated weather for offline flying: a smooth synthetic field (drifting pressure cells
// with their wind, moisture, cloud and visibility) from which METAR and TAF texts are composed.
// Everything here is generated, and every composed report ends in "RMK SIMULATED".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "weather/report_time.hpp"
#include "weather/station.hpp"

namespace crewdesk::weather {

/// The field's state at one place and time, before rounding to reportable figures.
struct FieldSample {
  double wind_from_deg = 0;  ///< direction the wind blows from, degrees true
  double wind_kt = 0;
  double gust_kt = 0;  ///< 0 when not gusty
  double visibility_m = 0;
  int cloud_oktas = 0;       ///< 0 (clear) to 8 (overcast) for the lowest layer
  double cloud_base_ft = 0;  ///< above the station
  bool convective = false;   ///< cumulonimbus in the lowest layer
  std::string weather;       ///< one present-weather group, or empty
  double temperature_c = 0;
  double dewpoint_c = 0;
  double qnh_hpa = 1013;
};

/// A deterministic, smooth weather field; the same seed gives the same weather everywhere.
class SimulatedField {
 public:
  /// Builds the field's cells from the seed.
  explicit SimulatedField(std::uint64_t seed);

  /// The weather at a position (degrees), station elevation (feet) and time.
  FieldSample sample(double lat, double lon, double elevation_ft, EpochSeconds t) const;

 private:
  struct Cell {
    double lat0;
    double lon0;
    double lat_swing;  ///< degrees of north-south oscillation
    double lat_period_h;
    double lon_drift_deg_h;
    double radius_km;
    double depth_hpa;  ///< negative for lows, positive for highs
    double life_period_h;
    double phase;
  };
  double pressure(double lat, double lon, double hours) const;
  double moisture(double lat, double lon, double hours) const;
  std::vector<Cell> cells_;
};

/// A composed report with the figures it states, for checking that the text says what the
/// field says.
struct SimulatedReport {
  std::string raw;
  EpochSeconds time = 0;  ///< observation or issue time (the current minute)
  FieldSample stated;     ///< the field sample with the report's rounding applied
};

/// Composes reports for stations from the field. US stations (ICAO K...) are written with
/// statute miles and inches of mercury, the others with metres and hPa.
class SimulatedComposer {
 public:
  /// Uses the field made from `seed`.
  explicit SimulatedComposer(std::uint64_t seed) : field_(seed) {}

  /// A METAR for the station, observed at `now` (cut to the minute).
  SimulatedReport metar(const StationInfo& station, EpochSeconds now) const;

  /// A 24-hour TAF for the station, issued at `now` (cut to the minute).
  SimulatedReport taf(const StationInfo& station, EpochSeconds now) const;

  /// The underlying field.
  const SimulatedField& field() const { return field_; }

 private:
  SimulatedField field_;
};

/// True for codes the simulated source serves: four letters, like the stations that issue reports.
bool is_simulated_station_code(std::string_view icao);

}  // namespace crewdesk::weather
