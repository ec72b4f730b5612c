// Spherical-earth geodesy shared by the importer and the position search.
#pragma once

namespace crewdesk::navdata {

/// Mean earth radius used throughout the product, metres.
inline constexpr double kEarthRadiusM = 6371000.0;
/// Metres in one nautical mile.
inline constexpr double kMetresPerNm = 1852.0;
/// Feet in one metre.
inline constexpr double kFeetPerMetre = 1.0 / 0.3048;

/// A position in decimal degrees (WGS 84 latitude and longitude).
struct LatLon {
  double lat = 0.0;
  double lon = 0.0;
};

/// Great-circle distance between two positions, metres (haversine).
double distance_m(LatLon a, LatLon b);

/// Great-circle distance between two positions, nautical miles.
double distance_nm(LatLon a, LatLon b);

/// Initial great-circle course from `from` to `to`, degrees true in [0, 360).
double initial_course_deg(LatLon from, LatLon to);

/// Normalises an angle in degrees into [0, 360).
double normalize_deg(double deg);

/// True when the coordinates are finite and inside the valid latitude and longitude ranges.
bool is_valid_position(double lat, double lon);

}  // namespace crewdesk::navdata
