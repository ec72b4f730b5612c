// "/airport/{airport_icao}/runways" and "/airport/{airport_icao}/frequencies".
#include "api/groups.h"
#include "api/navdata_records.h"

namespace crewdesk::api {
namespace {

using nlohmann::json;

navdata::StoredAirport find_airport(Call& call) {
  const auto icao = require_identifier(call.request.param("airport_icao"), "airport_icao");
  auto a = navdata_of(call).store.airport_by_ident(icao);
  if (!a) throw not_found("no airport " + icao + " in the navigation data");
  return *std::move(a);
}

ApiResponse runways(Call& call) {
  const auto a = find_airport(call);
  json list = json::array();
  for (const auto& r : navdata_of(call).store.runways(a.id))
    list.push_back(runway_json(r, a.ident));
  return ok(std::move(list));
}

ApiResponse frequencies(Call& call) {
  const auto a = find_airport(call);
  json list = json::array();
  for (const auto& f : navdata_of(call).store.frequencies(a.id))
    list.push_back(frequency_json(f, a.ident));
  return ok(std::move(list));
}

}  // namespace

void register_airport_routes(RouteTable& routes) {
  routes.add(Verb::get, "/airport/{airport_icao}/runways", Access::client, runways);
  routes.add(Verb::get, "/airport/{airport_icao}/frequencies", Access::client, frequencies);
}

}  // namespace crewdesk::api
