// The map group: the MapLibre style document of the enroute map.
#include "api/groups.hpp"
#include "api/messages.hpp"
#include "mapstyle/map_component.hpp"

namespace crewdesk::api {
namespace {

ApiResponse maplibre_style(Call& call) {
  if (!call.services.map) throw ApiError(503, message(call.request.language(), Message::map_unavailable));
  auto& map = *call.services.map;
  return ok(map.style(map.base_url(call.request.header("host"))));
}

}  // namespace

void register_map_routes(RouteTable& routes) {
  routes.add(Verb::get, "/map/maplibre", Access::client, maplibre_style);
}

}  // namespace crewdesk::api
