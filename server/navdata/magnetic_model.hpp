// The World Magnetic Model: spherical-harmonic evaluation of a WMM coefficient file (.COF).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::navdata {

/// The geomagnetic field at one point, in the geodetic north-east-down frame.
struct MagneticField {
  double north_nt = 0.0;         ///< X, nanotesla
  double east_nt = 0.0;          ///< Y, nanotesla
  double down_nt = 0.0;          ///< Z, nanotesla
  double horizontal_nt = 0.0;    ///< H
  double total_nt = 0.0;         ///< F
  double inclination_deg = 0.0;  ///< I, positive downwards
  double declination_deg = 0.0;  ///< D, positive east of true north
};

/// A loaded magnetic model: its coefficients, epoch and validity.
class MagneticModel {
 public:
  /// Parses the text of a WMM .COF file; on failure returns nothing and sets `error`.
  static std::optional<MagneticModel> parse(std::string_view cof_text, std::string& error);

  /// The model shipped with the server (WMM2025, from server/data/WMM2025.COF).
  static const MagneticModel& builtin();

  /// The field at a geodetic position and height above the WGS 84 ellipsoid at a decimal year.
  /// The year is used as given; callers clamp it to the validity with `clamp_year` first.
  MagneticField field(double lat_deg, double lon_deg, double height_km, double decimal_year) const;

  /// Model name from the file header, e.g. "WMM-2025".
  const std::string& name() const { return name_; }
  /// Release date text from the file header, e.g. "11/13/2024".
  const std::string& release_date() const { return release_date_; }
  /// Epoch as a decimal year (start of validity).
  double epoch() const { return epoch_; }
  /// End of validity as a decimal year (exclusive): five years after the epoch.
  double valid_until() const { return epoch_ + kValidityYears; }
  /// The year inside the validity that is closest to `decimal_year`.
  double clamp_year(double decimal_year) const;

  /// Validity span of every WMM release, years.
  static constexpr double kValidityYears = 5.0;
  /// Highest degree of the expansion.
  static constexpr int kMaxDegree = 12;

 private:
  MagneticModel() = default;

  std::string name_;
  std::string release_date_;
  double epoch_ = 0.0;
  // Indexed by n * (kMaxDegree + 1) + m.
  std::vector<double> g_, h_, g_dot_, h_dot_;
};

/// The decimal year of a UTC day as the WMM counts it: year + (day of year - 1) / days in year.
double decimal_year(std::chrono::sys_days day);

}  // namespace crewdesk::navdata
