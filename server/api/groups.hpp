// The API's operation groups, each mounted below "/crewdesk-api", and the navigation-data
// service beside them. A new group is one handler file under api/ that defines its register
// function, declared here, and one line in app/routes.cpp.
#pragma once

#include "api/api.hpp"
#include "navdata/dataset.hpp"
#include "procedures/procedure_data.hpp"

namespace crewdesk::api {

/// "/", "/health", and the answer to any other path below the base path (404).
void register_system_routes(ApiRoutes& routes);
/// "/auth/...": sign-in, refresh, sign-out, and the disabled guest and OpenID Connect ones.
void register_auth_routes(ApiRoutes& routes);
/// "/user/...": history, favorites, pinboard, notes.
void register_user_routes(ApiRoutes& routes);
/// "/bench/ceiling", the fixed answer the benchmarks compare with (only when enabled).
void register_bench_routes(ApiRoutes& routes);

// Navigation data (api/info.cpp, api/airport.cpp, api/search.cpp, api/map_search.cpp).
void register_info_routes(ApiRoutes& routes);
/// "/info/sources": the data sources in use.
void register_source_routes(ApiRoutes& routes);
void register_airport_routes(ApiRoutes& routes);
/// "/airport/{airport_icao}/procedures": the procedure catalogue by runway (api/procedures.cpp).
void register_procedure_routes(ApiRoutes& routes);
/// "/charts/...": chart lists, file addresses, georeferences (api/charts.cpp), and the signed
/// chart file addresses outside the base path.
void register_chart_routes(ApiRoutes& routes);
void register_chart_file_routes(Routes& routes);

/// An airport's whole procedure catalogue, as the procedure route answers it.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept move throws only on a dead path
struct AirportCatalogue {
  nlohmann::json data;
  /// The procedures are generated samples.
  bool generated = false;
  /// The import the procedures come from (empty when generated).
  procedures::ProcedureSource source;
};
/// The catalogue of `airport` (imported procedures, else samples when they are offered);
/// nullopt without navigation data.
std::optional<AirportCatalogue> airport_catalogue(const Services& services,
                                                  const navdata::StoredAirport& airport);
void register_search_routes(ApiRoutes& routes);
void register_map_search_routes(ApiRoutes& routes);

/// "/weather/...": decoded METAR and TAF by station, observations in a box, AIRMET/SIGMET.
void register_weather_routes(ApiRoutes& routes);

/// "/charts/jeppesen/cache/...": the chart cache, its fetch tasks and the chart provider's
/// tokens, for operators (api/chart_cache.cpp).
void register_chart_cache_routes(ApiRoutes& routes);

/// "/dispatch/route/parse": a route text read against the navigation data.
void register_dispatch_route_parse_routes(ApiRoutes& routes);
/// "/dispatch/route/plan": candidate routes between two airports (api/dispatch_route_plan.cpp).
void register_dispatch_route_plan_routes(ApiRoutes& routes);

/// "/map/maplibre": the style document of the enroute map.
void register_map_routes(ApiRoutes& routes);

/// "/navdata/version.json", "/navdata/app.json" (outside the base path): the navigation-data
/// service's version record and ATC sector outlines.
void register_navdata_service_routes(Routes& routes);

}  // namespace crewdesk::api
