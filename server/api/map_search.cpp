// "/map/search/by-location": everything around a position, nearest first.
#include <charconv>
#include <cmath>

#include "api/groups.hpp"
#include "api/navdata_records.hpp"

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

// The list as JSON text: each record's kept text with its distance added.
template <class T, class ToJson>
void append_near(std::string& out, const char* name, const std::vector<search::Near<T>>& list,
                 ToJson to_json) {
  out += '"';
  out += name;
  out += "\":[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& n = list[i];
    if (i > 0) out += ',';
    const std::string record =
        n.text != nullptr ? *n.text
                          : to_json(*n.item).dump(-1, ' ', false, json::error_handler_t::replace);
    // Every record is a non-empty object: replace its closing brace by the extra member.
    out.append(record, 0, record.size() - 1);
    out += ",\"distance_nm\":";
    out += json(std::round(n.distance_nm * 100.0) / 100.0).dump();
    out += '}';
  }
  out += "],";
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
  const json meta = {{"center", {{"lat", lat}, {"lon", lon}}}, {"range", range}};
  std::string text = "{";
  append_near(text, "airports", r.airports, airport_json);
  append_near(text, "vors", r.vors, vor_json);
  append_near(text, "ndbs", r.ndbs, ndb_json);
  append_near(text, "airways", r.airways, airway_point_json);
  append_near(text, "waypoints", r.waypoints, waypoint_json);
  text += meta.dump().substr(1);
  return ok_text(std::move(text));
}

}  // namespace

void register_map_search_routes(ApiRoutes& routes) {
  // Answered from the in-memory indexes alone (their watcher keeps them current).
  routes.add(Verb::get, "/map/search/by-location",
             {.access = Access::client, .run_on = RunOn::io_thread}, by_location);
}

}  // namespace crewdesk::api
