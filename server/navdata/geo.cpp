#include "navdata/geo.hpp"

#include <cmath>
#include <numbers>

namespace crewdesk::navdata {
namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

}  // namespace

double distance_m(LatLon a, LatLon b) {
  const double phi1 = a.lat * kRadPerDeg;
  const double phi2 = b.lat * kRadPerDeg;
  const double dphi = phi2 - phi1;
  const double dlambda = (b.lon - a.lon) * kRadPerDeg;
  const double s = std::sin(dphi / 2) * std::sin(dphi / 2) +
                   std::cos(phi1) * std::cos(phi2) * std::sin(dlambda / 2) * std::sin(dlambda / 2);
  return 2 * kEarthRadiusM * std::asin(std::sqrt(std::min(1.0, s)));
}

double distance_nm(LatLon a, LatLon b) {
  return distance_m(a, b) / kMetresPerNm;
}

double initial_course_deg(LatLon from, LatLon to) {
  const double phi1 = from.lat * kRadPerDeg;
  const double phi2 = to.lat * kRadPerDeg;
  const double dlambda = (to.lon - from.lon) * kRadPerDeg;
  const double y = std::sin(dlambda) * std::cos(phi2);
  const double x =
      std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dlambda);
  return normalize_deg(std::atan2(y, x) / kRadPerDeg);
}

double normalize_deg(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  // fmod of a tiny negative number plus 360 can round to exactly 360.
  return r >= 360.0 ? 0.0 : r;
}

bool is_valid_position(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0 && lon >= -180.0 &&
         lon <= 180.0;
}

}  // namespace crewdesk::navdata
