#include "api/groups.hpp"
#include "core/clock.hpp"

#ifndef CREWDESK_VERSION
#define CREWDESK_VERSION "0.0.0"
#endif

namespace crewdesk::api {
namespace {

ApiResponse home(Call&) {
  return ok({{"name", "Altivo CrewDesk"},
             {"service", "crewdesk-server"},
             {"version", CREWDESK_VERSION},
             {"base_path", std::string(kApiBasePath)}});
}

ApiResponse health(Call& call) {
  bool db = call.services.store.ping();
  json data = {{"status", db ? "ok" : "degraded"},
               {"version", CREWDESK_VERSION},
               {"time", iso8601_utc(call.services.clock.now_s())},
               {"database", db ? "ok" : "unavailable"}};
  if (!db) return ApiResponse{503, "database unavailable", std::move(data), {}};
  return ok(std::move(data));
}

ApiResponse ceiling(Call&) {
  // Answered from memory without touching the store: the benchmarks' upper bound.
  static const json data = {{"ok", true}};
  return ok(data);
}

}  // namespace

void register_system_routes(RouteTable& routes) {
  routes.add(Verb::get, "/", Access::open, home);
  routes.add(Verb::get, "/health", Access::open, health);
}

void register_bench_routes(RouteTable& routes) {
  routes.add(Verb::get, "/bench/ceiling", Access::client, ceiling);
}

}  // namespace crewdesk::api
