// The weather group: decoded observations and forecasts by station, observations in a box,
// and AIRMET/SIGMET (none offline).
#include "api/weather.hpp"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "navdata/geo.hpp"
#include "weather/simulated.hpp"
#include "weather/weather_service.hpp"

namespace crewdesk::api {
namespace {

using weather::ReportKind;

// A station code as it appears in a bad `ids` is echoed back at most this long.
constexpr std::size_t kEchoedCodeChars = 12;
// Airports looked at per station wanted in a box: most airports are not reporting stations.
constexpr std::size_t kBoxCandidatesPerStation = 8;
// Added to the circle around a box so that stations right on its corners are inside it.
constexpr double kBoxMarginNm = 1.0;

// Lets the weather service find stations among the navigation data's airports, by code or by area.
// It holds only a reference, so the navigation data must outlive it.
class NavdataStationLocator final : public weather::StationLocator {
 public:
  explicit NavdataStationLocator(NavdataServices& navdata) : navdata_(navdata) {}

  std::optional<weather::StationInfo> find(std::string_view icao) const override {
    // The in-memory indexes answer: a request may name a hundred stations.
    const auto index = navdata_.search.index();
    const navdata::StoredAirport* a = index->airport_by_ident(icao);
    // StationInfo needs both coordinates, so an airport without a position is treated as unknown.
    if (a == nullptr || !a->lat || !a->lon) return std::nullopt;
    return weather::StationInfo{std::string(icao), a->name, *a->lat, *a->lon, a->elevation_ft};
  }

  // Searches a circle that covers the box, then keeps the airports that are really inside it and
  // have a usable code, until limit is reached.
  std::vector<weather::StationInfo> within(const weather::GeoBox& box,
                                           std::size_t limit) const override {
    // The position search answers a circle: the one around the box's centre through its corners.
    double centre_lon = (box.min_lon + box.max_lon) / 2;
    // A box whose min_lon is above its max_lon crosses the 180° meridian, and the plain mean lies
    // on the opposite side of the globe. For 170 to -170 the mean is 0 and becomes 180; for 170 to
    // -100 it is 35 and becomes -145.
    if (box.min_lon > box.max_lon)
      centre_lon = centre_lon > 0 ? centre_lon - 180 : centre_lon + 180;
    const navdata::LatLon centre{(box.min_lat + box.max_lat) / 2, centre_lon};
    double radius_m = 0;
    // Corners alone are not enough for wide boxes. On a sphere, with latitudes -60 to 60 and
    // longitudes -120 to 120, a corner is about 104.5° from the centre but the middle of a side is
    // 120° away, so the edge middles are measured too.
    for (double lat : {box.min_lat, box.max_lat, centre.lat})
      for (double lon : {box.min_lon, box.max_lon, centre_lon})
        radius_m = std::max(radius_m, navdata::distance_m(centre, navdata::LatLon{lat, lon}));
    const auto index = navdata_.search.index();
    // Asks for more airports than wanted because the filters below drop some: a limit of 50
    // requests up to 400. The result can still hold fewer stations than the limit.
    const auto near = index->near(centre, radius_m / navdata::kMetresPerNm + kBoxMarginNm,
                                  limit * kBoxCandidatesPerStation);
    std::vector<weather::StationInfo> out;
    for (const auto& n : near.airports) {
      if (out.size() >= limit) break;
      const auto& a = *n.item;
      // The circle reaches beyond the box, so each hit is tested against the box itself.
      if (!a.lat || !a.lon || !box.contains(*a.lat, *a.lon)) continue;
      const std::string& code = a.icao_code.empty() ? a.ident : a.icao_code;
      if (!weather::is_simulated_station_code(code)) continue;
      out.push_back(weather::StationInfo{code, a.name, *a.lat, *a.lon, a.elevation_ft});
    }
    return out;
  }

 private:
  NavdataServices& navdata_;
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string echo(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, kEchoedCodeChars)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  if (s.size() > kEchoedCodeChars) out += "...";
  return out;
}

// Handlers call this before parsing their query, so without a weather service even a malformed
// request gets the 503.
weather::WeatherService& service(Call& call) {
  if (!call.services.weather)
    throw ApiError(503, message(call.request.language(), Message::weather_unavailable));
  return *call.services.weather;
}

// `ids`: one or more ICAO codes separated by commas; trimmed, upper-cased, duplicates dropped.
std::vector<std::string> parse_ids(const ApiRequest& req, std::size_t max_ids) {
  const auto value = req.query("ids");
  if (!value || trim(*value).empty())
    throw invalid_field("ids", "is required: one or more station codes separated by commas");
  std::vector<std::string> ids;
  std::unordered_set<std::string> seen;
  std::string_view rest = *value;
  // Takes one piece per round and skips empty ones: "kjfk, EGLL,,KJFK" gives KJFK and EGLL, in
  // order of first appearance.
  while (true) {
    const auto comma = rest.find(',');
    const std::string_view piece = trim(rest.substr(0, comma));
    if (!piece.empty()) {
      std::string code(piece);
      bool valid = code.size() == 4;
      for (auto& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) valid = false;
      }
      // The first character must be a letter, so "1ABC" is refused although its length and
      // characters fit.
      if (!valid || code.front() < 'A' || code.front() > 'Z')
        throw invalid_field("ids", "has \"" + echo(piece) +
                                       "\", which is not a station code (4 letters or digits)");
      if (seen.insert(code).second) ids.push_back(std::move(code));
      // Checked after duplicates are dropped, so repeats do not use up the limit, and inside the
      // loop, so an overlong list stops at the first station too many.
      if (ids.size() > max_ids)
        throw invalid_field("ids", "lists more than " + std::to_string(max_ids) + " stations");
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // Reached by a value such as ",,", which is not blank but holds no code.
  if (ids.empty())
    throw invalid_field("ids", "is required: one or more station codes separated by commas");
  return ids;
}

// The answer's `data` from the records' cached JSON text, without rebuilding them.
ApiResponse records_answer(const std::vector<weather::CacheEntry>& records, bool single) {
  ApiResponse out;
  if (single) {
    out.data_json = records.empty() ? "null" : *records.front().text;
    return out;
  }
  // Two brackets, plus each text and a comma. This is one byte more than a non-empty list needs,
  // and it spares the string from growing while the records are appended.
  std::size_t size = 2;
  for (const auto& r : records) size += r.text->size() + 1;
  out.data_json.reserve(size);
  out.data_json.push_back('[');
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i) out.data_json.push_back(',');
    out.data_json += *records[i].text;
  }
  out.data_json.push_back(']');
  return out;
}

// The shape of the answer depends on the count after duplicates are dropped, so "KJFK,KJFK" is
// answered with a single record, not a list.
ApiResponse reports(Call& call, ReportKind kind) {
  auto& weather = service(call);
  const auto ids = parse_ids(call.request, weather.settings().max_ids);
  // One station asked: one record (or null); several: the list of those that have a report.
  return records_answer(weather.entries(kind, ids), ids.size() == 1);
}

ApiResponse metar(Call& call) {
  return reports(call, ReportKind::metar);
}
ApiResponse taf(Call& call) {
  return reports(call, ReportKind::taf);
}

// from_chars ignores the locale, so the decimal sign is always a point. It also accepts "inf" and
// "nan", which the isfinite() test refuses, and comparing ptr with the end refuses trailing
// characters as in "12x".
double parse_coordinate(std::string_view text) {
  text = trim(text);
  double v = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v))
    throw invalid_field(
        "bbox", "must be minLon,minLat,maxLon,maxLat (four numbers), not \"" + echo(text) + "\"");
  return v;
}

weather::GeoBox parse_bbox(const ApiRequest& req) {
  const auto value = req.query("bbox");
  if (!value || trim(*value).empty())
    throw invalid_field("bbox", "is required: minLon,minLat,maxLon,maxLat");
  std::vector<double> n;
  std::string_view rest = *value;
  while (true) {
    const auto comma = rest.find(',');
    // Tested before parsing, so a fifth piece is refused for the count, whatever it contains.
    if (n.size() == 4)
      throw invalid_field("bbox", "must be minLon,minLat,maxLon,maxLat (four numbers)");
    n.push_back(parse_coordinate(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (n.size() != 4)
    throw invalid_field("bbox", "must be minLon,minLat,maxLon,maxLat (four numbers)");
  const weather::GeoBox box{n[0], n[1], n[2], n[3]};
  if (box.min_lon < -180 || box.min_lon > 180 || box.max_lon < -180 || box.max_lon > 180)
    throw invalid_field("bbox", "longitudes must lie between -180 and 180");
  if (box.min_lat < -90 || box.min_lat > 90 || box.max_lat < -90 || box.max_lat > 90)
    throw invalid_field("bbox", "latitudes must lie between -90 and 90");
  // Only latitudes must be in order. A minLon above maxLon is accepted and means a box across the
  // 180° meridian, which the station locator handles.
  if (box.min_lat > box.max_lat) throw invalid_field("bbox", "minLat must not be above maxLat");
  return box;
}

// Passes false so that the answer is a list even when one station or none is found.
ApiResponse metar_around(Call& call) {
  auto& weather = service(call);
  const auto box = parse_bbox(call.request);
  return records_answer(weather.around(box, weather.settings().around_limit), false);
}

// Does not ask for the weather service, so it answers even when that is null.
ApiResponse airsegmet(Call&) {
  // No AIRMET/SIGMET source exists offline; an empty list says so rather than inventing one.
  return ok(json::array(), "no AIRMET/SIGMET source is configured");
}

}  // namespace

// The caller owns the locator, but navdata is only referenced and must live at least as long.
std::unique_ptr<weather::StationLocator> make_navdata_station_locator(NavdataServices& navdata) {
  return std::make_unique<NavdataStationLocator>(navdata);
}

void register_weather_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/weather/metar", Access::client, metar);
  routes.add(Verb::get, "/weather/taf", Access::client, taf);
  routes.add(Verb::get, "/weather/metarAround", Access::client, metar_around);
  routes.add(Verb::get, "/weather/airsegmet", Access::client, airsegmet);
}

}  // namespace crewdesk::api
