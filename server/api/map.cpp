// The map group: the MapLibre style document of the enroute map. Its tiles and glyphs are the
// map's own families outside the API (map/routes.hpp).
#include "api/groups.hpp"
#include "map/map_services.hpp"
#include "map/routes.hpp"

namespace crewdesk::api {
namespace {

ApiResponse maplibre_style(Call& call) {
  auto& map = map::map_of(call);
  return ok(map.style(map.base_url(call.request.header("host"))));
}

}  // namespace

void register_map_routes(ApiRoutes& routes) {
  routes.add(Verb::get, "/map/maplibre", Access::client, maplibre_style);
}

}  // namespace crewdesk::api
