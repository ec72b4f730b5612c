/*
 * Turns a navdata snapshot into map features for airports, VORs, NDBs, waypoints and airways, with
 * one LayerIndex for each kind. build_aero_layers drives the work: per record it asks the small
 * classifying functions for icon, zoom or line type, then fills in properties and id. Airway
 * points are read twice, first to learn which fixes the airways use, which the waypoint loop
 * needs, and later to draw the segments. Those segments join neighbouring rows, so the points must
 * come in order along each route.
 */
#include "map/tiles/navdata_layers.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

namespace crewdesk::tiles {
namespace {

using navdata::StoredAirport;

// Minimum zooms of the symbol classes; the style's own zoom ranges sit inside them.
constexpr int kLargeAirportZoom = 4, kMediumAirportZoom = 6, kSmallHardAirportZoom = 7,
              kSmallAirportZoom = 8;
// Both limits are inclusive: a hard runway of exactly 8000 ft counts as large.
constexpr double kLargeRunwayFt = 8000, kMediumRunwayFt = 5000;
constexpr int kVorZoom = 5, kEnrouteNdbZoom = 6, kTerminalNdbZoom = 8;
constexpr int kAirwayWaypointZoom = 7, kEnrouteWaypointZoom = 8, kTerminalWaypointZoom = 9;
constexpr int kHighAirwayZoom = 4, kLowAirwayZoom = 5;
// NDBs reaching less than this are terminal beacons (locators and approach NDBs).
constexpr double kTerminalNdbRangeNm = 30;

// Fixed decimals keep trailing zeros, so 113.9 with two decimals reads "113.90".
std::string frequency_text(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// A segment crossing the antimeridian is drawn twice, once on each side of the world.
Feature line_feature(double lon1, double lat1, double lon2, double lat2) {
  Feature f;
  f.type = GeomType::line;
  // Moves the second longitude by a full turn so that the line takes the short way. From 170 to
  // -170 the difference is 340, so -170 becomes 190.
  if (std::abs(lon2 - lon1) > 180) lon2 += lon2 < lon1 ? 360 : -360;
  const WorldPoint a = lonlat_to_world(lon1, lat1);
  WorldPoint b = lonlat_to_world(lon2, lat2);
  // Taken from the unwrapped longitude so that x can pass the edge of the world: 190 gives about
  // 1.028. The second part, shifted by -1, then runs from about -0.028 to 0.028.
  b.x = (lon2 / 360.0) + 0.5;
  f.parts.push_back({a, b});
  if (b.x > 1 || b.x < 0) {
    const double shift = b.x > 1 ? -1 : 1;
    f.parts.push_back({{a.x + shift, a.y}, {b.x + shift, b.y}});
  }
  f.update_bbox();
  return f;
}

// Serves as a map key, ordered by name and then by position. The name alone would not do, since
// different fixes can share one.
struct PositionKey {
  std::string ident;
  long lat, lon;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 sees the 0 of the comparison it makes
  auto operator<=>(const PositionKey&) const = default;
};

PositionKey key_of(std::string_view ident, double lat, double lon) {
  // Airway points and fixes agree on their coordinates to well within 1e-4 degrees.
  return {std::string(ident), std::lround(lat * 1e4), std::lround(lon * 1e4)};
}

}  // namespace

// Heliports give no icon, which makes build_aero_layers leave them out. Water is tested before the
// hard surface, so a seaplane base keeps its water icon whatever its runway says. A missing or
// other surface ends up as soft.
std::optional<std::string> airport_icon_type(const StoredAirport& a) {
  if (a.kind == "heliport") return std::nullopt;
  const std::string surface = a.longest_runway_surface.value_or("");
  if (a.kind == "seaplane_base" || surface == "W") return "airport.water";
  if (surface == "H")
    return a.ifr_capability.value_or("") == "Y" ? "airport.hard_ifr" : "airport.hard_vfr";
  return "airport.soft";
}

// The tests run from the largest class down, and the first match wins. A hard 6000 ft runway gives
// 6, a hard 3000 ft one gives 6 with IFR and 7 without, and a soft 9000 ft one still gives 8. A
// missing length counts as 0.
int airport_min_zoom(const StoredAirport& a) {
  const bool hard = a.longest_runway_surface.value_or("") == "H";
  const bool ifr = a.ifr_capability.value_or("") == "Y";
  const double len = a.longest_runway_ft.value_or(0);
  if (hard && len >= kLargeRunwayFt) return kLargeAirportZoom;
  if (hard && (ifr || len >= kMediumRunwayFt)) return kMediumAirportZoom;
  if (hard) return kSmallHardAirportZoom;
  return kSmallAirportZoom;
}

// Judges a route by its first letter after an optional prefix. U, K or S counts as a prefix only
// when another letter follows: "UM601" is read as M and is RNAV, "UA12" is read as A and is not,
// and "S5" is judged by its S.
bool is_rnav_route(std::string_view route) {
  if (route.empty()) return false;
  std::size_t i = 0;
  if (route.size() > 1 && (route[0] == 'U' || route[0] == 'K' || route[0] == 'S') &&
      std::isalpha(static_cast<unsigned char>(route[1])))
    i = 1;
  switch (route[i]) {
    case 'L':
    case 'M':
    case 'N':
    case 'P':
    case 'Q':
    case 'T':
    case 'Y':
    case 'Z':
      return true;
    default:
      return false;
  }
}

// The file's high/low flag names the chart a route is published on. Where one route structure
// serves every level (China's A470 is flagged low yet runs from FL072 to FL600), the altitude
// limits say more: a low segment that reaches the high structure, or a high one that starts
// below it, is flown in both and must survive both band filters.
constexpr std::int64_t kHighStructureFloorFt = 18000;

// Only a known limit can widen a route to both bands. An "H" segment from 10000 ft becomes both,
// while one without a minimum stays high. An "L" segment up to exactly 18000 ft stays low. A level
// other than these two gives both.
std::string airway_flight_level(std::string_view level, std::optional<std::int64_t> min_alt_ft,
                                std::optional<std::int64_t> max_alt_ft) {
  if (level == "H")
    return min_alt_ft && *min_alt_ft < kHighStructureFloorFt ? "airway.both" : "airway.high";
  if (level == "L")
    return max_alt_ft && *max_alt_ft > kHighStructureFloorFt ? "airway.both" : "airway.low";
  return "airway.both";
}

// The route's name outranks its level, so an RNAV route keeps its own line type at every height.
// Levels other than "L" are drawn as high, including the "B" that stands in for a missing flag.
std::string airway_line_type(std::string_view route, std::string_view level) {
  if (is_rnav_route(route)) return "airway.rnav";
  return level == "L" ? "airway.low" : "airway.high";
}

bool is_coordinate_name(std::string_view s) {
  auto digits = [&](std::size_t from, std::size_t n) {
    // Tested before indexing, so a range that runs past the end counts as no match.
    if (from + n > s.size()) return false;
    for (std::size_t i = from; i < from + n; ++i)
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
  };
  auto hemi = [&](std::size_t i) {
    return i < s.size() && (s[i] == 'N' || s[i] == 'S' || s[i] == 'E' || s[i] == 'W');
  };
  // Only names of five or seven characters can match, and each pattern accounts for every
  // character. The four hemisphere letters are interchangeable, so "50E30" matches as "50N30"
  // does.
  if (s.size() == 5) {
    return (digits(0, 4) && hemi(4)) ||                  // 5030N: 50N 30W style
           (digits(0, 2) && hemi(2) && digits(3, 2)) ||  // 50N30
           (hemi(0) && digits(1, 4));                    // N5030
  }
  if (s.size() == 7) return hemi(0) && digits(1, 2) && hemi(3) && digits(4, 3);  // N50W030
  return false;
}

// A kind not listed here has no symbol, and build_aero_layers then skips the station.
std::optional<std::string> vhf_icon_type(std::string_view kind) {
  if (kind == "VOR") return "vor.only";
  if (kind == "VOR-DME") return "vor.dme";
  if (kind == "VORTAC") return "vortac";
  if (kind == "TACAN") return "tacan";
  return std::nullopt;
}

AeroLayers build_aero_layers(const store::NavdataSnapshot& snap) {
  AeroLayers out;

  std::vector<Feature> airports;
  for (const auto& a : snap.airports) {
    // Without both coordinates there is nowhere to place the symbol.
    if (!a.lat || !a.lon) continue;
    const auto icon = airport_icon_type(a);
    if (!icon) continue;
    const int zoom = airport_min_zoom(a);
    std::vector<Property> props = {{"ident", a.ident},
                                   {"icao", a.icao_code},
                                   {"name", a.name},
                                   {"icon-type", *icon},
                                   {"min_zoom", std::int64_t{zoom}}};
    if (a.iata) props.push_back({"iata", *a.iata});
    if (a.elevation_ft)
      props.push_back({"elevation_ft", std::int64_t(std::lround(*a.elevation_ft))});
    if (a.longest_runway_ft)
      props.push_back({"longest_runway_ft", std::int64_t(std::lround(*a.longest_runway_ft))});
    // Bigger airports first, then longer runways.
    const float rank =
        static_cast<float>(zoom * 100000 - std::min(a.longest_runway_ft.value_or(0), 99999.0));
    // Lower ranks come first. The runway length is capped below the zoom step of 100000, so it
    // orders airports within a class only: zoom 4 with 12000 ft gives 388000, zoom 6 with 6000 ft
    // gives 594000.
    auto f = make_point(lonlat_to_world(*a.lon, *a.lat), std::move(props),
                        static_cast<std::uint8_t>(zoom), rank);
    f.id = static_cast<std::uint64_t>(a.id);
    airports.push_back(std::move(f));
  }
  out.airports = LayerIndex(std::move(airports));

  std::vector<Feature> vors;
  for (const auto& v : snap.vhf) {
    const auto icon = vhf_icon_type(v.kind);
    if (!icon) continue;
    std::vector<Property> props = {{"ident", v.ident},
                                   {"name", v.name},
                                   {"icon-type", *icon},
                                   {"kind", v.kind},
                                   {"frequency", frequency_text(v.frequency_mhz, 2)},
                                   {"magnetic_variation", v.magnetic_variation.value_or(0.0)}};
    // Negated so that a longer range gives a lower rank; an unknown range counts as 0 and sorts
    // behind the known ones.
    const float rank = -static_cast<float>(v.range_nm.value_or(0));
    auto f = make_point(lonlat_to_world(v.lon, v.lat), std::move(props), kVorZoom, rank);
    f.id = static_cast<std::uint64_t>(v.id);
    vors.push_back(std::move(f));
  }
  out.vors = LayerIndex(std::move(vors));

  std::vector<Feature> ndbs;
  for (const auto& n : snap.ndbs) {
    // One sign is enough to make a beacon terminal: its class, a terminal name or a short range. A
    // beacon at 25 NM waits until zoom 8, one at 50 NM shows from 6. A missing range is not taken
    // as short.
    const bool terminal = n.navaid_class.value_or("") == "C" ||
                          (n.terminal && !n.terminal->empty()) ||
                          (n.range_nm && *n.range_nm < kTerminalNdbRangeNm);
    // Whole frequencies are shown without decimals, others with one: "362" but "362.5".
    std::vector<Property> props = {
        {"ident", n.ident},
        {"name", n.name},
        {"icon-type", std::string("navaid.ndb")},
        {"frequency",
         frequency_text(n.frequency_khz, n.frequency_khz == std::floor(n.frequency_khz) ? 0 : 1)},
        {"terminal", terminal}};
    const float rank = -static_cast<float>(n.range_nm.value_or(0));
    auto f = make_point(lonlat_to_world(n.lon, n.lat), std::move(props),
                        terminal ? kTerminalNdbZoom : kEnrouteNdbZoom, rank);
    f.id = static_cast<std::uint64_t>(n.id);
    ndbs.push_back(std::move(f));
  }
  out.ndbs = LayerIndex(std::move(ndbs));

  // Which fixes the airways use, and whether by RNAV or conventional routes.
  std::map<PositionKey, std::pair<bool, bool>> on_airway;  // rnav, conventional
  // Flags add up over all routes through a fix, so this pass must be complete before the waypoints
  // are built. A fix on both UM601 and A470 ends with both flags set.
  for (const auto& p : snap.airway_points) {
    auto& e = on_airway[key_of(p.waypoint_identifier, p.lat, p.lon)];
    (is_rnav_route(p.route_identifier) ? e.first : e.second) = true;
  }

  std::vector<Feature> waypoints;
  for (const auto& w : snap.waypoints) {
    // A missing or empty terminal counts as en route, just as "ENRT" does.
    const bool terminal = w.terminal && !w.terminal->empty() && *w.terminal != "ENRT";
    const auto use = on_airway.find(key_of(w.ident, w.lat, w.lon));
    const bool airway = use != on_airway.end();
    const std::string type = w.type.value_or("");
    // A fix's own type says whether it is RNAV; without one, a fix only RNAV airways use is.
    const bool rnav = !type.empty() ? type[0] == 'W' || type[0] == 'C'
                                    : airway && use->second.first && !use->second.second;
    // The VFR type is tested first, and `rnav` decides only between the other two icons.
    const std::string icon = !type.empty() && type[0] == 'V' ? "waypoint.vfr"
                             : rnav                          ? "waypoint.rnav"
                                                             : "waypoint.conventional";
    // Terminal outranks airway: a terminal fix on an airway still waits until zoom 9, while an
    // en-route fix shows from 7 on an airway and from 8 off it.
    const int zoom =
        terminal ? kTerminalWaypointZoom : (airway ? kAirwayWaypointZoom : kEnrouteWaypointZoom);
    std::vector<Property> props = {{"ident", w.ident},
                                   {"icon-type", icon},
                                   {"terminal", terminal},
                                   {"coordlike", is_coordinate_name(w.ident)},
                                   {"on_airway", airway}};
    if (w.region) props.push_back({"region", *w.region});
    // Fixes on an airway rank ahead of the others.
    auto f = make_point(lonlat_to_world(w.lon, w.lat), std::move(props),
                        static_cast<std::uint8_t>(zoom), airway ? 0.f : 1.f);
    f.id = static_cast<std::uint64_t>(w.id);
    waypoints.push_back(std::move(f));
  }
  out.waypoints = LayerIndex(std::move(waypoints));

  std::vector<Feature> airways;
  const auto& pts = snap.airway_points;
  // Writing the bound as i + 1 keeps an empty list from wrapping around, which size() - 1 would
  // do.
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[i + 1];
    // A change of route or part is a gap, not a segment. Four points of one part give three
    // segments.
    if (a.route_identifier != b.route_identifier || a.part != b.part) continue;
    // The first point's row describes the segment that leaves it, so level, limits and direction
    // come from `a`. A missing level becomes "B", which is filtered as both, drawn as high unless
    // the route is RNAV, and shown from zoom 4.
    const std::string level = a.flightlevel.value_or("B");
    Feature f = line_feature(a.lon, a.lat, b.lon, b.lat);
    f.props = {
        {"ident", a.route_identifier},
        {"flight_level", airway_flight_level(level, a.minimum_altitude_ft, a.maximum_altitude_ft)},
        {"line-type", airway_line_type(a.route_identifier, level)},
        {"from", a.waypoint_identifier},
        {"to", b.waypoint_identifier}};
    // Without a restriction the property is left out, so its absence means that neither direction
    // is singled out.
    if (a.direction_restriction)
      f.props.push_back(
          {"direction", std::string(*a.direction_restriction == "B" ? "backward" : "forward")});
    if (a.minimum_altitude_ft)
      f.props.push_back({"min_alt_ft", std::int64_t{*a.minimum_altitude_ft}});
    if (a.maximum_altitude_ft)
      f.props.push_back({"max_alt_ft", std::int64_t{*a.maximum_altitude_ft}});
    f.min_zoom = level == "L" ? kLowAirwayZoom : kHighAirwayZoom;
    f.id = static_cast<std::uint64_t>(a.id);
    airways.push_back(std::move(f));
  }
  out.airways = LayerIndex(std::move(airways));
  return out;
}

}  // namespace crewdesk::tiles
