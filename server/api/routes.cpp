#include "api/groups.hpp"

namespace crewdesk::api {

RouteTable build_routes(const Settings& settings) {
  RouteTable routes;
  register_system_routes(routes);
  register_auth_routes(routes);
  register_user_routes(routes);
  register_weather_routes(routes);
  register_info_routes(routes);
  register_airport_routes(routes);
  register_search_routes(routes);
  register_map_search_routes(routes);
  register_map_routes(routes);
  if (settings.bench_ceiling) register_bench_routes(routes);
  return routes;
}

}  // namespace crewdesk::api
