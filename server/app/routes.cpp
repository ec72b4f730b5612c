/*
 * Builds the route table by passing it to one registration function per family. The API groups get
 * the view made by under(), so their paths fall below kApiBasePath, while the later families
 * register on the table itself. Nothing is served from here; the caller receives the finished
 * table by value.
 */
#include "app/routes.hpp"

#include "api/groups.hpp"
#include "map/routes.hpp"
#include "web/routes.hpp"

namespace crewdesk {

api::Routes build_routes(const Settings& settings) {
  api::Routes routes;

  auto api = routes.under(kApiBasePath);
  api::register_system_routes(api);
  api::register_auth_routes(api);
  api::register_user_routes(api);
  api::register_weather_routes(api);
  api::register_info_routes(api);
  api::register_source_routes(api);
  api::register_airport_routes(api);
  api::register_procedure_routes(api);
  api::register_chart_routes(api);
  api::register_search_routes(api);
  api::register_map_search_routes(api);
  api::register_map_routes(api);
  api::register_chart_cache_routes(api);
  api::register_dispatch_route_parse_routes(api);
  api::register_dispatch_route_plan_routes(api);
  // With the setting off the bench group is not registered at all, rather than registered and
  // refused.
  if (settings.bench_ceiling) api::register_bench_routes(api);

  api::register_navdata_service_routes(routes);
  api::register_chart_file_routes(routes);
  map::register_tile_routes(routes);
  map::register_glyph_routes(routes);
  web::register_registration_routes(routes);
  web::register_update_routes(routes);
  // Last in the list, least specific in the table: every GET no other family takes.
  web::register_web_build_routes(routes);
  return routes;
}

}  // namespace crewdesk
