// The operation groups. A new group is one handler file that defines its register function
// and one line in routes.cpp.
#pragma once

#include "api/api.hpp"

namespace crewdesk::api {

/// "/", "/health".
void register_system_routes(RouteTable& routes);
/// "/auth/...": sign-in, refresh, sign-out, and the disabled guest and OpenID Connect ones.
void register_auth_routes(RouteTable& routes);
/// "/user/...": history, favorites, pinboard, notes.
void register_user_routes(RouteTable& routes);
/// "/bench/ceiling", the fixed answer the benchmarks compare with (only when enabled).
void register_bench_routes(RouteTable& routes);

// Navigation data (api/info.cpp, api/airport.cpp, api/search.cpp, api/map_search.cpp).
void register_info_routes(RouteTable& routes);
void register_airport_routes(RouteTable& routes);
void register_search_routes(RouteTable& routes);
void register_map_search_routes(RouteTable& routes);

/// "/weather/...": decoded METAR and TAF by station, observations in a box, AIRMET/SIGMET.
void register_weather_routes(RouteTable& routes);

/// "/map/maplibre": the style document of the enroute map.
void register_map_routes(RouteTable& routes);

/// Every group, as the server offers them.
RouteTable build_routes(const Settings& settings);

}  // namespace crewdesk::api
