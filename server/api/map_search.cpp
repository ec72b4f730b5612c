// "/map/search/by-location": everything around a position, nearest first.
#include <charconv>
#include <cmath>

#include "api/groups.h"
#include "api/navdata_records.h"

namespace crewdesk::api {
namespace {

using nlohmann::json;

constexpr double kDefaultRangeNm = 25.0;
constexpr double kMaxRangeNm = 250.0;
constexpr std::size_t kPerList = 50;

double query_number(const ApiRequest& req, std::string_view field, std::optional<double> fallback) {
  const auto raw = req.query(field);
  if (!raw) {
    if (fallback) return *fallback;
    throw invalid_field(field, "is required");
  }
  std::string_view text = *raw;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) {
    throw invalid_field(field, "must be a number");
  }
  return v;
}

template <class T, class ToJson>
json near_json(const std::vector<search::Near<T>>& list, ToJson to_json) {
  json out = json::array();
  for (const auto& n : list) {
    json j = to_json(*n.item);
    j["distance_nm"] = std::round(n.distance_nm * 100.0) / 100.0;
    out.push_back(std::move(j));
  }
  return out;
}

ApiResponse by_location(Call& call) {
  const ApiRequest& req = call.request;
  const double lat = query_number(req, "lat", std::nullopt);
  const double lon = query_number(req, "lon", std::nullopt);
  double range = query_number(req, "range", kDefaultRangeNm);
  if (lat < -90.0 || lat > 90.0) throw invalid_field("lat", "must be between -90 and 90");
  if (lon < -180.0 || lon > 180.0) throw invalid_field("lon", "must be between -180 and 180");
  if (!(range > 0)) throw invalid_field("range", "must be more than 0 nautical miles");
  range = std::min(range, kMaxRangeNm);

  const auto index = navdata_of(call).search.index();
  const auto r = index->near({lat, lon}, range, kPerList);
  json data = {{"airports", near_json(r.airports, airport_json)},
               {"vors", near_json(r.vors, vor_json)},
               {"ndbs", near_json(r.ndbs, ndb_json)},
               {"airways", near_json(r.airways, airway_point_json)},
               {"waypoints", near_json(r.waypoints, waypoint_json)},
               {"center", {{"lat", lat}, {"lon", lon}}},
               {"range", range}};
  return ok(std::move(data));
}

}  // namespace

void register_map_search_routes(RouteTable& routes) {
  routes.add(Verb::get, "/map/search/by-location", Access::client, by_location);
}

}  // namespace crewdesk::api
